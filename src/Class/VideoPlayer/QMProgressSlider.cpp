/*
 * Draws marks on the slider's track and manages one callout that is reused for dragging and for
 * view points. Marks are found again by tag, and a view point's tag encodes its index in
 * m_viewPoints. Dragging, or touching a mark, leads through showProgressFlag to the flag, whose
 * tap comes back through touchViewPoint to the delegate. The duration must be set before the view
 * points.
 */
#include "Class/VideoPlayer/QMProgressSlider.h"

#include "Class/VideoPlayer/QMProgressFlag.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/VideoPlayer/Controls/QMPlayerControlsSupport.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

QMProgressSlider::QMProgressSlider(const Rect& frame) : QMSlider(frame) {}

// While hidden the flag has no superview to hold it, so it is deleted here; one on screen is left
// to its view tree.
QMProgressSlider::~QMProgressSlider()
{
    if (m_flag && !m_flag->superview())
        delete m_flag.data();
}

View* QMProgressSlider::insertFlag(const QString& imageName, float fraction)
{
    // Written as a negated range so that NaN is refused along with 0, 1 and the -9999 marker.
    if (!(fraction > 0 && fraction < 1))
        return nullptr;
    const Image image = Image::named(imageName);
    auto* flag = new ImageView(image);
    const double imageWidth = image.isNull() ? 0 : image.size().width;
    View* track = trackView();
    const double y = track ? track->center().y : bounds().size.height / 2;
    // With a track starting at 10 and 400 long, an image 8 wide and a fraction of 0.25, the centre
    // is 10 + 100 - 4 = 106.
    flag->setCenter(Point(trackOrigin() + fraction * trackLength() - imageWidth / 2, y));
    if (View* thumb = thumbView())
        insertSubviewBelow(flag, thumb);
    else
        insertSubview(flag, std::min<int>(3, int(subviews().size())));
    return flag;
}

void QMProgressSlider::showViewPointFlags(const QVariantList& points)
{
    if (m_videoDuration == -9999) {
        ImageNamed::QMGrowlLog(QStringLiteral("Video Duration未设置"));
        return;
    }
    if (points.isEmpty())
        return;
    m_viewPoints = points;
    for (int i = 0; i < points.size(); ++i) {
        const float t = points[i].toMap().value(QStringLiteral("k")).toFloat();
        // The tag uses the list index even when earlier points were skipped, so it leads back to
        // the right entry. A point at 0, or not before the end of the video, gets no mark.
        if (t > 0 && t < m_videoDuration)
            if (View* flag = insertFlag(QStringLiteral("PlayerFullScreen-ViewPiont.png"), t / m_videoDuration))
                flag->setTag(ViewPointFlagTag + i);
    }
}

// -9999 means unset, both as the stored value and as the request to clear. The old mark goes first
// because the new one takes the same tag. A fraction of 0 is stored although insertFlag draws
// nothing for it.
void QMProgressSlider::placePointFlag(float& stored, int tag, float fraction)
{
    if (stored != -9999)
        if (View* old = viewWithTag(tag)) {
            old->removeAndDelete();
        }
    stored = -9999;
    if (fraction == -9999)
        return;
    stored = fraction;
    if (View* flag = insertFlag(QStringLiteral("PlayerProgress-VideoPoint.png"), fraction))
        flag->setTag(tag);
}

void QMProgressSlider::setHeadPoint(float fraction)
{
    placePointFlag(m_headPoint, HeadFlagTag, fraction);
}

void QMProgressSlider::setTailPoint(float fraction)
{
    placePointFlag(m_tailPoint, TailFlagTag, fraction);
}

std::optional<int> QMProgressSlider::checkTouchedViewPoint(Point point) const
{
    for (int i = 0; i < m_viewPoints.size(); ++i) {
        View* flag = viewWithTag(ViewPointFlagTag + i);
        // A mark 8 by 8 at (100, 10) answers in a 48 by 48 area from (80, -10); where two areas
        // overlap, the lower index wins.
        if (flag && flag->frame().insetBy(-20, -20).contains(point))
            return i;
    }
    return std::nullopt;
}

void QMProgressSlider::showViewPoint(int index)
{
    const QVariantMap point = m_viewPoints.value(index).toMap();
    m_flagAnchor = viewWithTag(ViewPointFlagTag + index);
    showProgressFlag(QMProgressFlag::ViewPoint, {{kProgressSliderViewPointDataKeyTime, point.value("k").toFloat()},
                                                 {kProgressSliderViewPointDataKeyDesc, point.value("v").toString()}});
}

void QMProgressSlider::showProgressFlag(int type, const QVariantMap& content)
{
    if (!m_flag) {
        QPointer<QMProgressSlider> self(this);
        m_flag = new QMProgressFlag(this, [self](QMProgressFlag* flag) {
            if (self)
                self->touchViewPoint(flag);
        });
    }
    QVariantMap data = content;
    View* anchor = m_flagAnchor.data();
    // The passed content is replaced: the time comes from the player's duration, so a value of
    // 0.25 in 2400 s shows 600 s, and without a player it is 0.
    if (type == QMProgressFlag::DragTime) {
        anchor = thumbView();
        QMVideoPlayerViewController* shared = QMPlayerControls::sharedPlayer();
        const double duration = shared && shared->videoPlayer() ? shared->videoPlayer()->duration() : 0;
        data = {{kProgressSliderViewPointDataKeyTime, double(value()) * duration}};
    }
    m_flag->showFlag(data, type, anchor);
}

void QMProgressSlider::touchViewPoint(QMProgressFlag* flag)
{
    if (!flag)
        return;
    flag->dismiss();
    const float t = flag->flagData().value(kProgressSliderViewPointDataKeyTime).toFloat();
    if (QMProgressSliderDelegate* d = m_delegate.get())
        d->progressSliderPlayVideoAtTime(this, t);
}

bool QMProgressSlider::beginTrackingWithTouch(Touch* touch, const Event* event)
{
    const bool tracking = QMSlider::beginTrackingWithTouch(touch, event);
    // The base class has the first say; a touch it does not track may still land on a mark.
    if (!tracking && isEnabled() && touch)
        if (auto index = checkTouchedViewPoint(touch->locationInView(this)))
            showViewPoint(*index);
    return tracking;
}

void QMProgressSlider::sliderDidMove()
{
    View* thumb = thumbView();
    if (!thumb)
        return;
    // Each move shows the flag again, which restarts its countdown.
    if (auto index = checkTouchedViewPoint(thumb->center())) {
        showViewPoint(*index);
        return;
    }
    showProgressFlag(QMProgressFlag::DragTime,
                     {{kProgressSliderViewPointDataKeyTime, QString::asprintf("%f", double(value()))}});
}

void QMProgressSlider::dismissFlag()
{
    if (isEnabled() && m_flag)
        m_flag->dismiss();
}

void QMProgressSlider::endTrackingWithTouch(Touch* touch, const Event* event)
{
    QMSlider::endTrackingWithTouch(touch, event);
    dismissFlag();
}

void QMProgressSlider::cancelTrackingWithEvent(const Event* event)
{
    QMSlider::cancelTrackingWithEvent(event);
    dismissFlag();
}
