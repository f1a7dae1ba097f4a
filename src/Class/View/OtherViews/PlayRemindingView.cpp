/*
 * Builds the banner from a three-piece background, measures its title to size it, and runs its
 * fades and touches. A showing passes from presentWithDuration to fadeAfter through animation
 * callbacks, each of which compares the showing number it captured with m_showing. Closing,
 * tapping or presenting again raises that number, which turns the callbacks still pending into
 * no-ops. A tap goes to the delegate first, then to the log, and then removes the banner.
 */
#include "Class/View/OtherViews/PlayRemindingView.h"

#include "Class/View/VideoViews/VideoPosterView.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

const char* const kPlayRemindingText = "继续观看：";

Image playRemindingPiece(const char* state, const char* side)
{
    // The state and side pick the picture, for example "PlayReminding-Bg-Selected-Left.png".
    const QString name = QStringLiteral("PlayReminding-Bg-%1-%2.png").arg(QLatin1String(state), QLatin1String(side));
    if (QLatin1String(side) == QLatin1String("Middle"))
        return Image::named(name);
    // The left piece keeps its rounded left end, the right piece its right end.
    const bool left = QLatin1String(side) == QLatin1String("Left");
    return ImageAdditions::stretchImage(name, left ? EdgeInsets(15, 10, 15, 5) : EdgeInsets(15, 5, 15, 10));
}

} // namespace

// Starts transparent, so nothing shows until presentWithDuration fades it in. The layout call
// comes last because it places the title from the text label's frame and needs every subview to
// exist.
PlayRemindingView::PlayRemindingView(const PRPlayRecordingItemPtr& item) : View(Rect()), m_item(item)
{
    setBackgroundColor(Qt::transparent);
    setAlpha(0);
    m_bgLeft = new ImageView(Rect());
    m_bgMiddle = new ImageView(Rect());
    m_bgRight = new ImageView(Rect());
    setBackGroundViewState(false);
    addSubview(m_bgLeft);
    addSubview(m_bgMiddle);
    addSubview(m_bgRight);

    const Image play = Image::named(QStringLiteral("PlayReminding-Play.png"));
    m_playIcon = new ImageView(Rect(Point(16, 18), play.size()));
    m_playIcon->setImage(play);
    addSubview(m_playIcon);

    m_textLabel = new Label(Rect(m_playIcon->frame().maxX() + 12, 16, 76, 22));
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setTextColor(QColor(241, 72, 72));
    m_textLabel->setFont(fonts::systemFont(15));
    m_textLabel->setTextAlignment(TextAlignment::Left);
    m_textLabel->setText(QString::fromUtf8(kPlayRemindingText));
    addSubview(m_textLabel);

    m_titleLabel = new Label(Rect());
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setTextColor(QColor(222, 221, 221));
    m_titleLabel->setFont(fonts::systemFont(16));
    m_titleLabel->setTextAlignment(TextAlignment::Left);
    m_titleLabel->setText(m_item ? m_item->videoTitle : QString());
    addSubview(m_titleLabel);

    m_closeBtn = new Button(Rect(), ButtonType::Custom);
    m_closeBtn->setBackgroundColor(Qt::transparent);
    m_closeBtn->setImage(Image::named(QStringLiteral("PlayReminding-Close-Normal.png")));
    m_closeBtn->setImage(Image::named(QStringLiteral("PlayReminding-Close-Selected.png")), ControlStateHighlighted);
    m_closeBtn->addTarget(this, &PlayRemindingView::closePlayRemindingView, ControlEventTouchUpInside);
    addSubview(m_closeBtn);

    reLayoutSubViews();
}

PlayRemindingView::~PlayRemindingView() = default;

double PlayRemindingView::calculateTitleWidth() const
{
    const QString title = m_item ? m_item->videoTitle : QString();
    // Must measure in the same font as m_titleLabel, or the label's width would not fit its text.
    // A width of 180.7 gives 180, 90 is raised to 136 and 300 is lowered to 240; a null item
    // measures an empty title.
    const double width = std::trunc(VideoPosterView::getProperStringSize(title, fonts::systemFont(16)).width);
    return std::clamp(width, kMinTitleWidth, kMaxTitleWidth);
}

// Resizes the banner around its present origin and does not touch the title label's text.
void PlayRemindingView::reLayoutSubViews()
{
    const double titleWidth = calculateTitleWidth();
    const double width = kChromeWidth + titleWidth;
    Rect f = frame();
    f.size = Size(width, kHeight);
    setFrame(f);
    // The middle piece is always 11 points wide and the right piece takes the remainder, so
    // cutting to whole points leaves no gap. A title of 201 gives a width of 376: left 182, middle
    // 11, right 183.
    const double leftWidth = std::trunc((width - 11) * 0.5);
    m_bgLeft->setFrame(Rect(0, 0, leftWidth, kHeight));
    m_bgMiddle->setFrame(Rect(leftWidth, 0, 11, kHeight));
    m_bgRight->setFrame(Rect(leftWidth + 11, 0, width - leftWidth - 11, kHeight));
    const Rect text = m_textLabel->frame();
    m_titleLabel->setFrame(Rect(text.maxX(), text.y(), titleWidth, 22));
    m_closeBtn->setFrame(Rect(width - 40, 18, 20, 20));
}

void PlayRemindingView::setBackGroundViewState(bool pressed)
{
    const char* state = pressed ? "Selected" : "Normal";
    m_bgLeft->setImage(playRemindingPiece(state, "Left"));
    m_bgMiddle->setImage(playRemindingPiece(state, "Middle"));
    m_bgRight->setImage(playRemindingPiece(state, "Right"));
}

void PlayRemindingView::setCenter(Point center)
{
    View::setCenter(center);
    Rect f = frame();
    // A banner 375 wide centred at x 512 would start at 324.5; it is moved to 324.
    f.origin = Point(std::trunc(f.x()), std::trunc(f.y()));
    setFrame(f);
}

bool PlayRemindingView::isValidTouch(Point location) const
{
    // The strip left out begins at width - 40, where the close button's frame starts.
    return Rect(0, 0, bounds().width() - kCloseStripWidth, bounds().height()).contains(location);
}

// With a speed of 0.5 and a duration of 5, the fade-out starts at about 5.5 seconds and the
// completion runs at about 6. The completion is dropped if the showing is closed, tapped or
// replaced first.
void PlayRemindingView::presentWithDuration(double duration, double speed, View*, std::function<void()> completion)
{
    m_isAnimating = true;
    const int showing = ++m_showing;
    QPointer<PlayRemindingView> self(this);
    View::animate(speed, [self] {
        if (self)
            self->setAlpha(1);
    }, [self, showing, duration, speed, completion](bool) {
        // Clearing the flag through setIsAnimating during the fade-in also stops the fade-out from
        // being scheduled.
        if (self && self->m_showing == showing && self->m_isAnimating)
            self->fadeAfter(duration, speed, completion);
    });
}

void PlayRemindingView::fadeAfter(double delay, double speed, std::function<void()> completion)
{
    // Read without raising it, since the fade belongs to the showing already running.
    const int showing = m_showing;
    QPointer<PlayRemindingView> self(this);
    platform::performAfterDelay(m_guard, delay, [self, showing, speed, completion] {
        if (!self || self->m_showing != showing)
            return;
        View::animate(speed, [self] {
            if (self)
                self->setAlpha(0);
        }, [self, showing, completion](bool) {
            // Checked again because a close or a new showing may come during the fade itself. At
            // the end the banner is transparent but still in its superview; removing it is left to
            // the completion.
            if (!self || self->m_showing != showing)
                return;
            self->m_isAnimating = false;
            if (completion)
                completion();
        });
    });
}

void PlayRemindingView::logWith(void (*logging)(const QString&, const QString&)) const
{
    if (m_item)
        logging(QString::number(m_item->categoryID), QString::number(m_item->videoID));
}

void PlayRemindingView::closePlayRemindingView()
{
    logWith(&LogCenterPlayingHistory::loggingPlayingHistoryCloseLastPlayWithAid);
    // Raising the number cancels the pending automatic fade. On a second press during this fade
    // the first callback finds its number outdated, and the second one removes the banner.
    const int showing = ++m_showing;
    QPointer<PlayRemindingView> self(this);
    View::animate(0.3, [self] {
        if (self)
            self->setAlpha(0);
    }, [self, showing](bool) {
        if (!self || self->m_showing != showing)
            return;
        self->m_isAnimating = false;
        self->removeFromSuperview();
    });
}

void PlayRemindingView::stopAndRemove()
{
    // Raised before removal so that callbacks still waiting neither fade the banner nor run their
    // completion.
    ++m_showing;
    m_isAnimating = false;
    setAlpha(0);
    removeFromSuperview();
}

void PlayRemindingView::touchesBegan(const TouchSet& touches, const Event*)
{
    const Touch* touch = touches.anyObject();
    if (touch && isValidTouch(touch->locationInView(this)))
        setBackGroundViewState(true);
}

// The place where the finger lifts decides: inside the close strip the highlight is cleared and
// nothing is reported.
void PlayRemindingView::touchesEnded(const TouchSet& touches, const Event*)
{
    const Touch* touch = touches.anyObject();
    if (!touch || !isValidTouch(touch->locationInView(this))) {
        setBackGroundViewState(false);
        return;
    }
    setBackGroundViewState(false);
    // Holds the record for the length of the delegate call, even if the delegate replaces m_item
    // or destroys the banner.
    const PRPlayRecordingItemPtr item = m_item;
    QPointer<PlayRemindingView> self(this);
    if (PlayRemindingViewDelegate* receiver = m_delegate.get(); receiver && receiver->conformsToPlayRemindingViewDelegate())
        receiver->playRemindingViewTouched(this, item);
    // The delegate may have destroyed the banner, and the steps below use its members.
    if (!self)
        return;
    logWith(&LogCenterPlayingHistory::loggingPlayingHistoryTapLastPlayWithAid);
    stopAndRemove();
}

void PlayRemindingView::touchesCancelled(const TouchSet&, const Event*)
{
    // A cancelled touch only drops the highlight; the showing runs on.
    setBackGroundViewState(false);
}
