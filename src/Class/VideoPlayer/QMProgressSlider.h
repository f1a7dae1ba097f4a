#pragma once
// The playback slider of the progress bar: the video's head and tail points
// and its view points as small flags on the track, a callout with the time
// under the thumb while dragging or with a view point's time and
// description, and a tap on a view point's callout as a wish to play there.
//
// Owned by the main thread.
#include "modules/VideoPlayer/Controls/QMSlider.h"

#include <QPointer>
#include <QVariantList>

#include <optional>

#include "Class/VideoPlayer/QMProgressFlag.h"
class QMProgressSlider;

class QMProgressSliderDelegate {
public:
    virtual ~QMProgressSliderDelegate() = default;
    virtual void progressSliderPlayVideoAtTime(QMProgressSlider* slider, float seconds) = 0;
};

class QMProgressSlider : public QMSlider {
    Q_OBJECT
public:
    enum FlagTag { HeadFlagTag = 11014, TailFlagTag = 11015, ViewPointFlagTag = 112030 };

    explicit QMProgressSlider(const platform::ui::Rect& frame = {});
    ~QMProgressSlider() override;

    void setDelegate(QMProgressSliderDelegate* delegate, QObject* guard) { m_delegate.set(delegate, guard); }
    void showViewPointFlags(const QVariantList& points);
    const QVariantList& viewPointsList() const { return m_viewPoints; }
    void setHeadPoint(float fraction);
    void setTailPoint(float fraction);
    float headPoint() const { return m_headPoint; }
    float tailPoint() const { return m_tailPoint; }
    platform::ui::View* getHeadFlag() const { return viewWithTag(HeadFlagTag); }
    platform::ui::View* getTailFlag() const { return viewWithTag(TailFlagTag); }
    platform::ui::View* insertFlag(const QString& imageName, float fraction);
    void setVideoDuration(float seconds) { m_videoDuration = seconds; }
    float videoDuration() const { return m_videoDuration; }

    // The first view point whose flag, grown by 20 points, holds the point.
    std::optional<int> checkTouchedViewPoint(platform::ui::Point point) const;
    void showProgressFlag(int type, const QVariantMap& content);
    void touchViewPoint(QMProgressFlag* flag);
    QMProgressFlag* progressFlag() const { return m_flag.data(); }

    bool beginTrackingWithTouch(platform::ui::Touch* touch, const platform::ui::Event* event) override;
    void endTrackingWithTouch(platform::ui::Touch* touch, const platform::ui::Event* event) override;
    void cancelTrackingWithEvent(const platform::ui::Event* event) override;

protected:
    void sliderDidMove() override;

private:
    void showViewPoint(int index);
    // Replaces the head or tail flag.
    void placePointFlag(float& stored, int tag, float fraction);
    void dismissFlag();

    QVariantList m_viewPoints;
    QPointer<QMProgressFlag> m_flag;
    QPointer<platform::ui::View> m_flagAnchor;
    float m_headPoint = -9999;
    float m_tailPoint = -9999;
    float m_videoDuration = -9999;
    platform::ui::WeakRef<QMProgressSliderDelegate> m_delegate;
};
