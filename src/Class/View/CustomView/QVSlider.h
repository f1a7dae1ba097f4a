#pragma once
// A continuous slider for playback progress or volume: a background track,
// a filled track left of the thumb and a thumb, with a value between a
// minimum and a maximum. Touches that begin within 30 points of the thumb
// move it and report TouchDown, ValueChanged and TouchUpInside; setValue
// reports nothing. Horizontal unless made vertical. Main thread only.
#include "platform/ui/Control.h"

namespace platform::ui {
class ImageView;
}

class QVSlider : public platform::ui::Control {
    Q_OBJECT
public:
    // type 0: the progress look; any other: the volume look.
    QVSlider(const platform::ui::Rect& frame, int sliderType);

    double value() const { return m_value; }
    void setValue(double value);
    double minimumValue() const { return m_min; }
    void setMinValue(double v) { m_min = v; }
    double maximumValue() const { return m_max; }
    void setMaxValue(double v) { m_max = v; }
    bool isVertical() const { return m_vertical; }
    void setIsVertical(bool on) { m_vertical = on; }
    // Fades the slider out (alpha 0) or in instead of hiding it.
    void setHidden(bool hidden);
    bool isHiddenState() const { return m_isHidden; }
    void setSliderEnabled(bool enabled) { setEnabled(enabled); }
    int eType() const { return m_type; }

    // Position of the value within its range, 0 to 1.
    double getValueInternal() const;
    double getValueByPoint(platform::ui::Point p) const;
    double getSliderRealWidth() const;
    double getSliderHeadTailWidth() const;
    void setLeftTrackImageForNormalState(const QString& file);
    void updateSliderFrame();

    platform::ui::ImageView* thumbView() const { return m_thumb; }
    platform::ui::ImageView* minTrackView() const { return m_minTrack; }
    platform::ui::ImageView* maxTrackView() const { return m_maxTrack; }
    platform::ui::ImageView* sliderProgressBgImageView() const { return m_background; }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void addSliderBtns();
    void setBackgroundImageForSlider();
    void setThumbViewImage(bool highlighted);
    void setLeftRightTrackForSlider();
    // Sets the value a touch at p asks for (the ends snap to the limits).
    void takeValueFromTouch(platform::ui::Point p);

    int m_type = 0;
    platform::ui::ImageView* m_background = nullptr;
    platform::ui::ImageView* m_minTrack = nullptr;
    platform::ui::ImageView* m_maxTrack = nullptr;
    platform::ui::ImageView* m_thumb = nullptr;
    double m_value = 0;
    double m_min = 0;
    double m_max = 0;
    bool m_isTouchValid = false;
    bool m_vertical = false;
    bool m_isHidden = false;
};
