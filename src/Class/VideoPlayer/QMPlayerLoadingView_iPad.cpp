/*
 * Builds the waiting screens out of small parts, such as logo, tip, spinner and guide picture. A
 * call to showLoadingView stores what to show, throws away the old parts, puts the view into the
 * player's picture and forces a layout pass. That pass picks a screen by kind and contest mode,
 * and the screen asks for its parts, which are made on first use and found by tag afterwards.
 * Later passes, after a resize for instance, therefore only move what is there. The controller is
 * held by a guarded pointer and checked before use, since it may be gone when a pass runs.
 */
#include "Class/VideoPlayer/QMPlayerLoadingView_iPad.h"

#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "modules/VideoPlayer/Controls/QMPlayerControlsSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
// With all four margins flexible, a part keeps its size and its relative place when the view is
// resized.
constexpr unsigned kAllMargins = AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                                 AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin;

double roundUp(double v)
{
    return std::ceil(v);
}

// The contest screen's tip line: at 380 points, or, in a player not that
// tall (the contest page's), above the control panel's place at its foot,
// so that the words can be read.
constexpr double kContestTipLine = 380;
constexpr double kContestTipRoomBelow = 90;

// The line stays at 380 from a height of 470 up. A height of 400 gives 310, and one of 60 gives 0
// instead of -30, so the tip's centre never goes above the top edge.
double contestTipLine(double height)
{
    return std::max(0.0, std::min(kContestTipLine, height - kContestTipRoomBelow));
}
} // namespace

QMPlayerLoadingView_iPad::QMPlayerLoadingView_iPad(QMVideoPlayerViewController* controller)
    : m_controller(controller)
{
    setBackgroundColor(Qt::transparent);
    // The view is there to be looked at only, so it takes no touches.
    setUserInteractionEnabled(false);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    if (controller && controller->view())
        setFrame(controller->view()->bounds());
}

// The contest mode is one bit of the player type, so it is tested with a mask and can be set along
// with other bits. Without a controller the answer is false.
bool QMPlayerLoadingView_iPad::isContestMode() const
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    return vc && (vc->videoPlayerType() & QMPlayerControls::kContestModeType);
}

// Picks the host in order of preference: the movie's view, then the background view, then the
// player's own view. It returns null once the controller is gone, and showLoadingView then stops.
View* QMPlayerLoadingView_iPad::parentView() const
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!vc)
        return nullptr;
    // The movie's view while it shows in the player's area: the movie of an
    // earlier video, left off screen when its player closed, takes no tip of
    // a video that failed before its own movie came.
    if (vc->videoPlayer() && vc->videoPlayer()->view() && vc->videoPlayer()->view()->superview())
        return vc->videoPlayer()->view();
    if (vc->backgrounddView())
        return vc->backgrounddView();
    return vc->videoPlayerView();
}

void QMPlayerLoadingView_iPad::showLoadingView(QMPlayerLoadingKind kind, bool activityIndicator, const QString& tip)
{
    // Parts are rebuilt for each showing, because the logo's picture is chosen when it is made and
    // a spinner or label of the last kind must not linger. The loop walks a copy, as removing a
    // view changes the list of subviews.
    for (View* v : std::vector<View*>(subviews())) {
        v->removeAndDelete();
    }
    m_activityIndicator = activityIndicator;
    m_loadingViewType = kind;
    m_tipText = tip;
    View* parent = parentView();
    if (!parent)
        return;
    // The size has to be set before the layout below, because the screens place their parts by
    // bounds().
    setFrame(parent->bounds());
    // The loading view covers the player's picture, never its controls: in
    // the view that also holds the overlay (no movie player yet) it goes
    // under the overlay, so that the gesture picture stays below the bar.
    View* overlay = videoPlayerVC()->overlay();
    if (overlay && overlay->superview() == parent)
        parent->insertSubviewBelow(this, overlay);
    else
        parent->addSubview(this);
    // Marking the layout as needed first makes layoutIfNeeded run it at once, so the new screen is
    // complete when this call returns.
    setNeedsLayout();
    layoutIfNeeded();
}

// Puts the state back to Idle and takes the view off its parent. The parts are left in place until
// the next showLoadingView clears them.
void QMPlayerLoadingView_iPad::dismissLoadingView()
{
    m_loadingViewType = QMPlayerLoadingKind::Idle;
    m_activityIndicator = false;
    m_tipText = QString();
    removeFromSuperview();
}

// Runs on each layout pass, so each screen method must bear being repeated. Waiting and tip kinds
// have a contest variant, buffering looks the same in both modes, and waiting for a replay draws
// something in contest mode only.
void QMPlayerLoadingView_iPad::layoutSubviews()
{
    View::layoutSubviews();
    const bool contest = isContestMode();
    switch (m_loadingViewType) {
    case QMPlayerLoadingKind::Idle:
        layoutLogoTip();
        break;
    case QMPlayerLoadingKind::WaitingForVideo:
        contest ? layoutRurodAvuvuLoading() : layoutWaitLoadingView();
        break;
    case QMPlayerLoadingKind::Buffering:
        layoutCacheLoadingView();
        break;
    case QMPlayerLoadingKind::Tip:
        contest ? layoutRurodAvuvuLoading() : layoutLoadingTip();
        break;
    case QMPlayerLoadingKind::WaitingForReplay:
        if (contest)
            layoutReplayLoadingView();
        break;
    }
}

// ---------------------------------------------------------------- parts

View* QMPlayerLoadingView_iPad::layoutLogoImage()
{
    // A logo already made is returned as it is, even if the contest mode has changed since. The
    // other picture comes with the next showLoadingView.
    if (View* logo = viewWithTag(LogoTag))
        return logo;
    const Image image = isContestMode()
                            ? ImageNamed::ImageWithResourceName(QStringLiteral("CVVideoPlayerViewController_bg_loading.png"))
                            : Image::named(QStringLiteral("QMPlayerLoadingView_bg_iPad.png"));
    auto* logo = new ImageView(image);
    logo->setBackgroundColor(Qt::transparent);
    logo->setAutoresizingMask(kAllMargins);
    logo->setTag(LogoTag);
    addSubview(logo);
    return logo;
}

Label* QMPlayerLoadingView_iPad::layoutTipLabel()
{
    if (auto* label = qobject_cast<Label*>(viewWithTag(TipLabelTag)))
        return label;
    auto* label = new Label();
    label->setTextColor(Qt::white);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(fonts::systemFont(18));
    label->setBackgroundColor(Qt::transparent);
    label->setTag(TipLabelTag);
    addSubview(label);
    // This text is only a start value: the screens call setTip again with their own text before
    // placing the label.
    setTip(label, QStringLiteral("正在加载 ..."));
    return label;
}

// Sizes the label to its text, at most 500 points wide, and rounds both sides up to even numbers.
// A text of 101.3 by 21 becomes 102 by 22, so half of it is whole and a centre on whole points
// puts the edges on whole points too.
void QMPlayerLoadingView_iPad::setTip(Label* label, const QString& text)
{
    label->setText(text);
    label->sizeToFit();
    Size s = label->frame().size;
    if (s.width >= 500)
        s.width = 500;
    s.width = 2 * std::ceil(s.width / 2);
    s.height = 2 * std::ceil(s.height / 2);
    label->setSize(s);
}

View* QMPlayerLoadingView_iPad::layoutGuideTipImage()
{
    if (View* guide = viewWithTag(GuideTag))
        return guide;
    auto* guide = new ImageView(Image::named(QStringLiteral("Guide-PlayerGesture.png")));
    guide->setTag(GuideTag);
    addSubview(guide);
    return guide;
}

View* QMPlayerLoadingView_iPad::layoutActivityIndicator()
{
    if (View* spinner = viewWithTag(SpinnerTag))
        return spinner;
    ImageView* spinner = ImageViewAdditions::activityIndicatorView();
    spinner->setFrame(Rect(0, 0, 30, 30));
    spinner->setAutoresizingMask(kAllMargins);
    // The middle is a provisional place, as the screens that use the spinner move it afterwards.
    spinner->setCenter(bounds().center());
    spinner->setTag(SpinnerTag);
    spinner->startAnimating();
    addSubview(spinner);
    return spinner;
}

View* QMPlayerLoadingView_iPad::layoutReplayButton()
{
    if (View* button = viewWithTag(ReplayButtonTag))
        return button;
    auto* button = new Button();
    button->setImage(ImageNamed::ImageWithResourceName(QStringLiteral("CVRurodAvuvuViewController_btn_replay_a.png")));
    button->setImage(ImageNamed::ImageWithResourceName(QStringLiteral("CVRurodAvuvuViewController_btn_replay_b.png")),
                     ControlStateSelected);
    button->sizeToFit();
    button->setExclusiveTouch(true);
    button->setCenter(bounds().center());
    button->setTag(ReplayButtonTag);
    button->addTarget(this, &QMPlayerLoadingView_iPad::onReplayVideo, ControlEventTouchUpInside);
    addSubview(button);
    return button;
}

View* QMPlayerLoadingView_iPad::layoutCacheLoadingBackgroundView()
{
    if (View* background = viewWithTag(CacheBackgroundTag))
        return background;
    auto* background = new ImageView(Rect(0, 0, 150, 136));
    background->setImage(
        Image::named(QStringLiteral("PlayerFullScreen-loanding-Bg.png")).resizable(EdgeInsets(22, 23, 22, 23)));
    background->setTag(CacheBackgroundTag);
    background->setCenter(bounds().center());
    addSubview(background);
    return background;
}

// ---------------------------------------------------------------- screens

void QMPlayerLoadingView_iPad::layoutLogoTip()
{
    // This screen covers the picture with black, and the waiting and tip screens build on it. In a
    // view of 1024 by 768 the logo's centre is at 512, 372, which is 12 points above the middle.
    setBackgroundColor(Qt::black);
    const Size s = bounds().size;
    View* logo = layoutLogoImage();
    logo->setCenter(Point(s.width / 2, s.height / 2 - 12));
    QMVideoPlayerViewController* vc = videoPlayerVC();
    // The gesture picture belongs to view mode 0 with bit 4 of the player type clear.
    const bool inlineOnDemand = vc && vc->viewMode() == 0 && !(vc->videoPlayerType() & 4);
    if (inlineOnDemand) {
        View* guide = layoutGuideTipImage();
        // Half the guide's height is taken off so that its foot meets the bottom edge: a guide 100
        // high in a view 400 high is centred at 350.
        guide->setCenter(Point(s.width / 2, s.height - guide->frame().size.height / 2));
        // Where the two overlap, the guide must lie over the logo.
        insertSubviewBelow(logo, guide);
    } else if (View* guide = viewWithTag(GuideTag)) {
        // The view mode may change while the view is showing, so a guide from an earlier pass is
        // taken away.
        guide->removeAndDelete();
    }
}

// Moves the label right to make room and hangs the spinner on its left edge, so the label must
// have its final size before the call. With a width of 600, a spinner of 30 and a label of 100,
// the label's centre is at 332, its left edge at 282 and the spinner's centre at 250.
void QMPlayerLoadingView_iPad::placeTipWithSpinner(Label* label, double y)
{
    View* spinner = layoutActivityIndicator();
    const double spinnerWidth = spinner->frame().size.width;
    label->setCenter(Point(roundUp(bounds().size.width / 2 + spinnerWidth + 2), roundUp(y)));
    spinner->setCenter(Point(label->frame().minX() - spinnerWidth - 2, label->center().y));
}

void QMPlayerLoadingView_iPad::layoutWaitLoadingView()
{
    layoutLogoTip();
    View* logo = layoutLogoImage();
    View* spinner = layoutActivityIndicator();
    spinner->setCenter(Point(bounds().size.width / 2, logo->frame().maxY() + 20));
    if (!m_tipText.isEmpty()) {
        Label* label = layoutTipLabel();
        setTip(label, m_tipText);
        placeTipWithSpinner(label, logo->frame().maxY() + 30);
    }
}

void QMPlayerLoadingView_iPad::layoutLoadingTip()
{
    layoutLogoTip();
    View* logo = layoutLogoImage();
    Label* label = layoutTipLabel();
    setTip(label, m_tipText);
    label->setCenter(Point(roundUp(bounds().size.width / 2), roundUp(logo->frame().maxY() + 30)));
    // With a spinner the label's centred place is given up, and both are set side by side on the
    // same line.
    if (m_activityIndicator)
        placeTipWithSpinner(label, logo->frame().maxY() + 30);
}

// Leaves the picture visible and shows a fixed text, whatever tip was stored. Spinner, a gap of 15
// and label are centred as one group: with widths 30 and 100 in a view of 600, the group starts at
// 227.5, the spinner's centre is at 242.5 and the label's at 322.5.
void QMPlayerLoadingView_iPad::layoutCacheLoadingView()
{
    setBackgroundColor(Qt::transparent);
    View* spinner = layoutActivityIndicator();
    Label* label = layoutTipLabel();
    setTip(label, QStringLiteral("正在加载 ..."));
    const double sw = spinner->frame().size.width;
    const double lw = label->frame().size.width;
    const double h = bounds().size.height;
    const double left = bounds().size.width / 2 - (sw + lw + 15) / 2;
    spinner->setCenter(Point(left + sw / 2, h / 2));
    label->setCenter(Point(left + sw + 15 + lw / 2, h / 2));
}

void QMPlayerLoadingView_iPad::layoutRurodAvuvuLoading()
{
    setBackgroundColor(Qt::transparent);
    View* logo = layoutLogoImage();
    logo->setOrigin(Point(0, 0));
    Label* label = layoutTipLabel();
    setTip(label, m_tipText);
    // The tip's height depends on the view's height alone, not on the logo, which sits in the top
    // left corner here.
    const double line = contestTipLine(bounds().size.height);
    label->setCenter(Point(roundUp(bounds().size.width / 2), line));
    if (m_activityIndicator)
        placeTipWithSpinner(label, line);
}

void QMPlayerLoadingView_iPad::layoutReplayLoadingView()
{
    // The backdrop stays at the origin, so later passes have nothing to move.
    if (viewWithTag(ContestBackdropTag))
        return;
    auto* backdrop = new ImageView(Image::named(QStringLiteral("CVRurodAvuvuViewController_bg_playerView.png")));
    backdrop->setOrigin(Point(0, 0));
    backdrop->setContentMode(ContentMode::Center);
    backdrop->setTag(ContestBackdropTag);
    addSubview(backdrop);
}

void QMPlayerLoadingView_iPad::onReplayVideo()
{
    if (QMVideoPlayerViewController* vc = videoPlayerVC())
        vc->replay();
}
