#pragma once
// The player's horizontal slider, drawn from pictures: a track, a buffer
// track showing how much is loaded, a progress fill (a highlight bar when no
// progress picture is given) and a thumb that can only be grabbed near
// itself. Owners listen for value-changed (moving) and drag-exit (finished).
//
// Owned by the main thread.
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace platform::ui {
class ImageView;
}

class QMSlider : public platform::ui::Control {
    Q_OBJECT
public:
    enum Tag { TrackTag = 10010, BufferTag = 10011, ProgressTag = 10012, ThumbTag = 10014 };

    explicit QMSlider(const platform::ui::Rect& frame = {});

    float value() const { return m_value; }
    // Ignored when negative or while the thumb is dragged.
    void setValue(float value);
    float bufferVolume() const { return m_bufferVolume; }
    void setBufferVolume(float volume);
    bool isSliderTracking() const { return m_tracking; }

    // Pictures and offsets; set them before the slider is attached.
    void setBackgroundImage(const platform::ui::Image& image) { m_backgroundImage = image; }
    void setBufferImage(const platform::ui::Image& image) { m_bufferImage = image; }
    void setProgressImage(const platform::ui::Image& image) { m_progressImage = image; }
    void setNormalThumbImage(const platform::ui::Image& image) { m_normalThumbImage = image; }
    void setHighlightThumbImage(const platform::ui::Image& image) { m_highlightThumbImage = image; }
    void setThumbOffset(platform::ui::Point offset) { m_thumbOffset = offset; }
    platform::ui::Point thumbOffset() const { return m_thumbOffset; }
    void setProgreeOffset(platform::ui::Point offset) { m_progressOffset = offset; }
    platform::ui::Point progreeOffset() const { return m_progressOffset; }
    void setBufferOffset(platform::ui::Point offset) { m_bufferOffset = offset; }
    void setProgressInset(platform::ui::Size inset) { m_progressInset = inset; }

    // The track's left end and its length, known once the slider is attached.
    double trackOrigin() const { return m_originX; }
    double trackLength() const { return m_length; }

    void slideToPoint(double x);
    void setSlideValue(float value);
    bool touchInThumb(const platform::ui::Touch* touch) const;
    void willTrackingSlider();
    void beTrackingSlider(const platform::ui::Touch* touch);
    void cancelTrackingSlider();

    bool beginTrackingWithTouch(platform::ui::Touch* touch, const platform::ui::Event* event) override;
    bool continueTrackingWithTouch(platform::ui::Touch* touch, const platform::ui::Event* event) override;
    void endTrackingWithTouch(platform::ui::Touch* touch, const platform::ui::Event* event) override;
    void cancelTrackingWithEvent(const platform::ui::Event* event) override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

    void didMoveToSuperview() override;

protected:
    platform::ui::ImageView* thumbView() const;
    platform::ui::View* progressView() const;
    platform::ui::View* trackView() const;
    // Runs after a move of a drag (the thumb is in place).
    virtual void sliderDidMove() {}

private:
    void buildParts();

    float m_value = 0;
    float m_bufferVolume = 0;
    platform::ui::Image m_backgroundImage;
    platform::ui::Image m_bufferImage;
    platform::ui::Image m_progressImage;
    platform::ui::Image m_normalThumbImage;
    platform::ui::Image m_highlightThumbImage;
    platform::ui::Point m_thumbOffset;
    platform::ui::Point m_progressOffset;
    platform::ui::Point m_bufferOffset;
    platform::ui::Size m_progressInset;
    double m_originX = 0;
    double m_length = 0;
    bool m_tracking = false;
};
