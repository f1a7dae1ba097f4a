/*
 * Builds, places and times a callout in the shared player's overlay. showFlag stores the data and
 * type, layout rebuilds the child views from them, and resetContent then positions the result
 * against the anchor, so the two run in that order. A one-second timer counts towards m_tickLimit
 * and ends in dismiss, which fades the view out and takes it off the overlay. Taps on the view or
 * its play button meet in playVideoAtTime, which runs the action handed in at construction.
 */
#include "Class/VideoPlayer/QMProgressFlag.h"

#include "Class/VideoPlayer/QMProgressTipLabel.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/ViewAdditions.h"
#include "modules/VideoPlayer/Controls/QMPlayerControlsSupport.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

#include <QPointer>

#include <cmath>
#include <limits>

using namespace platform::ui;

QMProgressFlag::QMProgressFlag(QObject* target, Action action) : m_target(target), m_action(std::move(action))
{
    setBackgroundColor(Qt::transparent);
}

QMProgressFlag::~QMProgressFlag() = default;

void QMProgressFlag::showFlag(const QVariantMap& data, int type, View* anchor)
{
    if (QMPlayerControls::isContestMode())
        return;
    // The countdown restarts before the data is looked at, so a call with empty data leaves the
    // content alone but still gives a visible flag its full number of ticks again.
    m_tickLimit = type == SkipPrompt ? 10 : 5;
    m_ticks = 0;
    if (data.isEmpty())
        return;
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMVideoPlayerShowOverlayNotification), this);
    m_flagData = data;
    m_flagType = type;
    // Calls off a fade that is still running: the completion in dismiss sees m_closing false and
    // leaves the view in the overlay.
    m_closing = false;
    setAlpha(1);
    if (superview()) {
        // Already on screen: the parts are rebuilt at once and the move to the new anchor is
        // animated.
        QPointer<QMProgressFlag> self(this);
        QPointer<View> anchorGuard(anchor);
        layout();
        View::animate(0.2, [self, anchorGuard] {
            if (self)
                self->resetContent(anchorGuard.data());
        });
        return;
    }
    QMVideoPlayerViewController* shared = QMPlayerControls::sharedPlayer();
    View* overlay = shared ? shared->overlay() : nullptr;
    if (!overlay)
        return;
    overlay->addSubview(this);
    layout();
    resetContent(anchor);
}

void QMProgressFlag::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (superview())
        registerTimer();
}

// The timer starts once and goes on while the flag is hidden; tick ignores it after the limit. A
// later showFlag resets m_ticks but not the timer's phase, so the next tick can come less than a
// second after it.
void QMProgressFlag::registerTimer()
{
    if (m_timer.isValid())
        return;
    m_timer.start(1.0, [this] { tick(); });
}

void QMProgressFlag::tick()
{
    if (m_ticks >= m_tickLimit)
        return;
    if (++m_ticks == m_tickLimit)
        dismiss();
}

void QMProgressFlag::dismiss()
{
    if (!superview() || m_closing)
        return;
    m_closing = true;
    QPointer<QMProgressFlag> self(this);
    View::animate(
        0.5, [self] { if (self) self->setAlpha(0); },
        [self](bool) {
            if (!self || !self->m_closing)
                return;
            self->m_closing = false;
            self->setAlpha(1);
            self->removeFromSuperview();
            if (self->m_deleteWhenDismissed)
                self->deleteLater();
        });
}

// A drag time has nothing to play. A skip prompt acts for event types 2 and 3, where it turns on
// the stored skip setting before the action runs; a view point goes straight to the action.
void QMProgressFlag::playVideoAtTime()
{
    if (m_flagType == DragTime)
        return;
    if (m_flagType == SkipPrompt) {
        if (m_skipVideoEventType != 2 && m_skipVideoEventType != 3)
            return;
        ConfigurationCenter::sharedCenter().setShouldSkipHeadAndTail(true);
    }
    if (m_action && m_target.alive())
        m_action(this);
}

Size QMProgressFlag::calculateStringSize(const QString& text)
{
    return textSize(text, fonts::systemFont(16), Size(std::numeric_limits<double>::max() / 4, 50));
}

namespace {
// Takes the member by reference so that it becomes null: the layout methods test these pointers to
// find the part to their left.
template <class T>
void dropPart(T*& part)
{
    if (part) {
        part->removeAndDelete();
        part = nullptr;
    }
}
} // namespace

void QMProgressFlag::removeParts()
{
    dropPart(m_timeLabel);
    dropPart(m_descriptionLabel);
    dropPart(m_playButton);
    dropPart(m_background);
    dropPart(m_pointerArrow);
}

// Parts go in from left to right because each takes its x from the one before, and the background
// comes last because it needs the final width. m_offset.y ends at -15 for a skip prompt (-8 - 7)
// and at -7 otherwise.
void QMProgressFlag::layout()
{
    removeParts();
    m_boxHeight = m_flagType == SkipPrompt ? 49 : 52;
    m_offset = m_flagType == SkipPrompt ? Point(0, -8) : Point(0, 0);
    if (m_flagType != SkipPrompt)
        layoutFlagTimeLabel();
    if (m_flagType != DragTime)
        layoutFlagDescriptionLabel();
    if (m_flagType == ViewPoint || (m_flagType == SkipPrompt && (m_skipVideoEventType == 2 || m_skipVideoEventType == 3)))
        layoutFlagPlayButton();
    layoutFlagBackgroundImage();
    m_offset.y -= 7;
}

void QMProgressFlag::layoutFlagTimeLabel()
{
    const QString text = QMPlayerControls::stringFromTime(m_flagData.value(kProgressSliderViewPointDataKeyTime).toDouble());
    const Size s = calculateStringSize(text);
    m_timeLabel = new Label(Rect(20, (m_boxHeight - s.height) / 2, s.width, s.height));
    m_timeLabel->setTextAlignment(TextAlignment::Right);
    m_timeLabel->setNumberOfLines(1);
    m_timeLabel->setFont(fonts::systemFont(16));
    m_timeLabel->setTextColor(Qt::white);
    m_timeLabel->setBackgroundColor(Qt::transparent);
    m_timeLabel->setText(text);
    addSubview(m_timeLabel);
}

void QMProgressFlag::layoutFlagDescriptionLabel()
{
    const QString text = m_flagData.value(kProgressSliderViewPointDataKeyDesc).toString();
    Size s = calculateStringSize(text);
    s.width = std::min(s.width, 500.0);
    const double x = m_timeLabel ? m_timeLabel->frame().maxX() + 20 : 20;
    m_descriptionLabel = new QMProgressTipLabel(Rect(x, (m_boxHeight - s.height) / 2, s.width, s.height));
    m_descriptionLabel->setTextAlignment(TextAlignment::Right);
    m_descriptionLabel->setNumberOfLines(1);
    m_descriptionLabel->setFont(fonts::systemFont(16));
    m_descriptionLabel->setTextColor(Qt::white);
    m_descriptionLabel->setLineBreakMode(LineBreakMode::TailTruncation);
    m_descriptionLabel->setBackgroundColor(Qt::transparent);
    m_descriptionLabel->setProgressTip(text);
    addSubview(m_descriptionLabel);
    ViewAdditions::makeTextClear(m_descriptionLabel);
}

void QMProgressFlag::layoutFlagPlayButton()
{
    const Image arrow = Image::named(QStringLiteral("PlayerFullScreen-ViewPiont-Arrow.png"));
    const Size s = arrow.isNull() ? Size() : arrow.size();
    const double x = m_descriptionLabel ? m_descriptionLabel->frame().maxX() + 20 : 20;
    m_playButton = new Button(Rect(x, (m_boxHeight - s.height) / 2, s.width, s.height));
    m_playButton->setImage(arrow);
    QPointer<QMProgressFlag> self(this);
    m_playButton->addTarget(
        this, [self](Control*, const Event*) { if (self) self->playVideoAtTime(); }, ControlEventTouchUpInside);
    addSubview(m_playButton);
}

void QMProgressFlag::layoutFlagBackgroundImage()
{
    View* last = m_playButton ? static_cast<View*>(m_playButton)
                 : m_descriptionLabel ? static_cast<View*>(m_descriptionLabel)
                                      : static_cast<View*>(m_timeLabel);
    // The rightmost part sets the width: a description ending at 180 with no button gives a box
    // 200 wide. The size must be set before resetContent, which reads it from the frame.
    const Size box = last ? Size(last->frame().maxX() + 20, m_boxHeight) : Size();
    setSize(box);
    m_background = new ImageView(Rect(0, 0, box.width, box.height));
    m_background->setImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-ViewPiontBg.png")).stretchable(25, 25));
    insertSubview(m_background, 0);
}

// Needs a fresh layout before each call, since that removes the previous pointer arrow. Without an
// anchor that has a superview the flag keeps its position.
void QMProgressFlag::resetContent(View* anchor)
{
    View* overlay = superview();
    if (!overlay || !anchor || !anchor->superview())
        return;
    const Size size = frame().size;
    if (m_flagType == SkipPrompt) {
        const Rect inOverlay = anchor->convertRectToView(anchor->bounds(), overlay);
        // Centred in the overlay, with its bottom edge 15 points above the anchor's top.
        setOrigin(Point((overlay->bounds().size.width - size.width) / 2, inOverlay.minY() - size.height + m_offset.y));
        setAlpha(0);
        QPointer<QMProgressFlag> self(this);
        View::animate(0.3, [self] { if (self) self->setAlpha(1); });
        return;
    }
    const Image arrowImage = Image::named(QStringLiteral("Player-WatchingFocus-Arrow.png"));
    m_pointerArrow = new ImageView(arrowImage);
    addSubview(m_pointerArrow);

    View* slider = anchor->superview();
    View* bar = slider->superview() ? slider->superview() : slider;
    // In the bar's coordinates Rx + X is the anchor's centre, and the flag is kept 10 points
    // inside both ends. With a bar 500 wide (W 490) and a flag 200 wide, an anchor at 70 gives
    // centreX 110 and arrowX 60: the flag starts at 10 and the arrow still points at 70. An anchor
    // at 450 gives centreX 390 and arrowX 160, and 290 + 160 is 450 again.
    const double X = anchor->center().x;
    const double Rx = slider == bar ? 0 : slider->frame().origin.x;
    const double W = bar->bounds().size.width - 10;
    const double half = size.width / 2;
    double centreX = 0;
    double arrowX = 0;
    if (half < Rx + X - 10 && half + X + Rx < W) {
        centreX = Rx + X;
        arrowX = half;
    } else if (half + X + Rx > W) {
        centreX = W - half;
        arrowX = half + (half - W + Rx + X);
    } else {
        centreX = 10 + half;
        arrowX = half - (half - (Rx + X - 10));
    }
    const double arrowH = arrowImage.isNull() ? 0 : arrowImage.size().height;
    m_pointerArrow->setCenter(Point(arrowX, size.height + arrowH / 2 - 1));
    // Close to either end of the flag the arrow is dropped: an anchor at 25 would put it at 15.
    if (arrowX < 20 || arrowX > size.width - 20) {
        m_pointerArrow->removeAndDelete();
        m_pointerArrow = nullptr;
    }
    const Point anchorCentre = anchor->superview()->convertPointToView(anchor->center(), overlay);
    const double x = bar->convertPointToView(Point(centreX, 0), overlay).x;
    setCenter(Point(x + m_offset.x, anchorCentre.y - size.height + m_offset.y + 15));
}

void QMProgressFlag::touchesBegan(const TouchSet&, const Event*) {}
void QMProgressFlag::touchesMoved(const TouchSet&, const Event*) {}
void QMProgressFlag::touchesEnded(const TouchSet&, const Event*)
{
    playVideoAtTime();
}
