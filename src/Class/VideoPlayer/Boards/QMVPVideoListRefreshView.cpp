/*
 * Drives the strips through three states kept in the base class: normal, pulling and loading.
 * Scroll events switch between normal and pulling while a finger drags the list, and the end of a
 * drag opens the band, enters loading and calls the delegate. Loading ends when the owner calls
 * one of the finished methods, so an owner that never reports leaves the strip loading. The scroll
 * view's insets are shared by both strips, and each one changes its own edge and passes the
 * other's current value through.
 */
#include "Class/VideoPlayer/Boards/QMVPVideoListRefreshView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>

#include <algorithm>

using namespace platform::ui;

namespace {

// Replaces all four insets at once: left and right become 0, and the caller must pass the current
// value of the edge it doesn't mean to change.
void setInsets(ScrollView* scrollView, double top, double bottom)
{
    scrollView->setContentInset(EdgeInsets(top, 0, bottom, 0));
}

} // namespace

QMVPVideoListRefreshView::QMVPVideoListRefreshView(const Rect& frame, int refreshViewType)
    : View(frame), m_type(refreshViewType)
{
}

// Runs on each attachment, so the check for an existing label keeps a second one from being
// stacked on the first. The header measures from its bottom edge, next to the rows: a height of 60
// puts the label at y = 30.
void QMVPVideoListRefreshView::layoutStatusLabel()
{
    if (m_statusLabel)
        return;
    const double y = m_type == QMVPVideoListRefreshViewHeader ? bounds().height() - 30 : 10;
    m_statusLabel = new Label(Rect(0, y, bounds().width(), 20));
    m_statusLabel->setAutoresizingMask(AutoresizingFlexibleWidth);
    m_statusLabel->setFont(fonts::systemFont(14));
    m_statusLabel->setTextColor(QColor(126, 126, 126));
    m_statusLabel->setShadowColor(QColor::fromRgbF(0.9, 0.9, 0.9));
    m_statusLabel->setShadowOffset(Size(0, 1));
    m_statusLabel->setBackgroundColor(Qt::transparent);
    m_statusLabel->setTextAlignment(TextAlignment::Center);
    addSubview(m_statusLabel);
}

// Also called on removal, when there is no superview and nothing to do. Attaching resets the state
// to normal and picks the text by asking the delegate, so set the delegate first; without one the
// strip reads as having no further page.
void QMVPVideoListRefreshView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (!superview())
        return;
    layoutStatusLabel();
    refreshStateDidChange(QMVPVideoListRefreshNormal);
}

bool QMVPVideoListRefreshView::delegateIsLoading()
{
    auto* d = m_delegate.get();
    return d && d->videoListRefreshViewDataSourceIsLoading(this).value_or(false);
}

bool QMVPVideoListRefreshView::delegateHasMore()
{
    auto* d = m_delegate.get();
    return d && d->videoListRefreshViewDataSourceHaveMore(this).value_or(false);
}

// Records the state even before the label exists. The text for no further page overrides that of
// every state, and the delegate is asked only here, so a changed answer shows at the next call.
void QMVPVideoListRefreshView::refreshStateDidChange(int state)
{
    const bool header = m_type == QMVPVideoListRefreshViewHeader;
    QString text;
    switch (state) {
    case QMVPVideoListRefreshPulling:
        text = QStringLiteral("松开即可加载...");
        break;
    case QMVPVideoListRefreshLoading:
        text = QStringLiteral("加载中...");
        break;
    default:
        text = header ? QStringLiteral("下拉加载上一页...") : QStringLiteral("上拉加载下一页...");
        break;
    }
    if (!delegateHasMore())
        text = header ? QStringLiteral("已翻至首页") : QStringLiteral("已翻至末页");
    if (m_statusLabel)
        m_statusLabel->setText(text);
    m_refreshState = state;
}

void QMVPVideoListRefreshView::refreshScrollViewDataSourceDidFinishedLoading(ScrollView*, std::function<void()> animation,
                                                                             std::function<void()> completion)
{
    // Leaves loading before the insets animate; otherwise a scroll event during the animation
    // would take the loading branch and set the band again. The owner's answer about further pages
    // must be up to date by now, since the text is chosen here.
    refreshStateDidChange(QMVPVideoListRefreshNormal);
    View::animate(
        0.2, [animation] { if (animation) animation(); },
        [completion](bool) {
            if (completion)
                completion();
        });
}

// Resets state and text only; the insets stay as they are until a later drag clears them.
void QMVPVideoListRefreshView::refreshScrollViewDataSourceDidFinishedLoading(ScrollView* scrollView)
{
    refreshScrollViewDataSourceDidFinishedLoading(scrollView, nullptr, nullptr);
}

void QMVPVideoListRefreshView::animateInsets(ScrollView* scrollView, double top, double bottom,
                                             std::function<void()> then)
{
    // The list may be destroyed before the animation runs, so it is held weakly. `then` runs
    // whether or not the animation finished.
    QPointer<ScrollView> target(scrollView);
    View::animate(
        0.2, [target, top, bottom] { if (target) setInsets(target, top, bottom); },
        [then = std::move(then)](bool) {
            if (then)
                then();
        });
}

// ------------------------------------------------------------------ header

QMVPVideoListHeaderRefreshView::QMVPVideoListHeaderRefreshView(const Rect& frame)
    : QMVPVideoListRefreshView(frame, QMVPVideoListRefreshViewHeader)
{
}

void QMVPVideoListHeaderRefreshView::refreshScrollViewDidScroll(ScrollView* scrollView)
{
    const double y = scrollView->contentOffset().y;
    const EdgeInsets insets = scrollView->contentInset();
    if (refreshState() == QMVPVideoListRefreshLoading) {
        // The top inset follows the offset up to the band: y = -20 gives 20, y = -80 gives 45, and
        // y = 10 gives 0, so no gap stays above the rows once the list scrolls down.
        const double pull = y < 0 ? -y : 0;
        setInsets(scrollView, std::min(kRefreshLoadingBand, pull), insets.bottom);
        return;
    }
    if (!scrollView->isDragging())
        return;
    // An offset of -51 turns normal into pulling and -49 turns it back; exactly -50 keeps the
    // current state.
    if (!delegateIsLoading()) {
        if (refreshState() == QMVPVideoListRefreshPulling && y > -kRefreshTriggerDistance && y < 0)
            refreshStateDidChange(QMVPVideoListRefreshNormal);
        else if (refreshState() == QMVPVideoListRefreshNormal)
            refreshStateDidChange(y < -kRefreshTriggerDistance ? QMVPVideoListRefreshPulling
                                                               : QMVPVideoListRefreshNormal);
    }
    if (insets.top != 0)
        setInsets(scrollView, 0, insets.bottom);
}

void QMVPVideoListHeaderRefreshView::refreshScrollViewDidEndDragging(ScrollView* scrollView)
{
    // Decides by the offset at release, not by the pulling state; exactly -50 is enough.
    if (!delegateHasMore() || delegateIsLoading() || scrollView->contentOffset().y > -kRefreshTriggerDistance)
        return;
    QPointer<QMVPVideoListHeaderRefreshView> self(this);
    animateInsets(scrollView, kRefreshLoadingBand, scrollView->contentInset().bottom, [self] {
        if (!self)
            return;
        // Enters loading before calling the delegate, so that a delegate reporting completion at
        // once ends in normal and isn't overwritten.
        self->refreshStateDidChange(QMVPVideoListRefreshLoading);
        if (auto* d = self->delegate())
            d->videoListRefreshViewDidTriggerRefresh(self);
    });
}

void QMVPVideoListHeaderRefreshView::refreshScrollViewDataSourceDidFinishedLoadingCompletion(
    ScrollView* scrollView, std::function<void()> completion)
{
    QPointer<ScrollView> target(scrollView);
    // Reads the bottom inset when the animation block runs, which keeps the footer's value
    // current.
    refreshScrollViewDataSourceDidFinishedLoading(
        scrollView, [target] { if (target) setInsets(target, 0, target->contentInset().bottom); },
        std::move(completion));
}

// ------------------------------------------------------------------ footer

QMVPVideoListFooterRefreshView::QMVPVideoListFooterRefreshView(const Rect& frame)
    : QMVPVideoListRefreshView(frame, QMVPVideoListRefreshViewFooter)
{
}

void QMVPVideoListFooterRefreshView::refreshScrollViewDidScroll(ScrollView* scrollView)
{
    // The strip must follow the end of the content as rows come and go, so this precedes the early
    // returns.
    setOrigin(Point(0, scrollView->contentSize().height));
    const EdgeInsets insets = scrollView->contentInset();
    if (refreshState() == QMVPVideoListRefreshLoading) {
        setInsets(scrollView, insets.top, kRefreshLoadingBand);
        return;
    }
    if (!scrollView->isDragging())
        return;
    if (!delegateIsLoading()) {
        const double y = scrollView->contentOffset().y;
        const double limit = scrollView->contentSize().height - scrollView->bounds().height() + kRefreshLoadingBand;
        if (refreshState() == QMVPVideoListRefreshPulling && y <= limit)
            refreshStateDidChange(QMVPVideoListRefreshNormal);
        else if (refreshState() == QMVPVideoListRefreshNormal)
            refreshStateDidChange(y > limit ? QMVPVideoListRefreshPulling : QMVPVideoListRefreshNormal);
    }
    if (insets.bottom != 0)
        setInsets(scrollView, insets.top, 0);
}

void QMVPVideoListFooterRefreshView::refreshScrollViewDidEndDragging(ScrollView* scrollView)
{
    // With content 1000 high in a view of 600, the last row rests at offset 400 and a release from
    // 450 on loads the next page.
    const double trigger = scrollView->contentSize().height - scrollView->bounds().height() + kRefreshTriggerDistance;
    if (!delegateHasMore() || delegateIsLoading() || scrollView->contentOffset().y < trigger)
        return;
    QPointer<QMVPVideoListFooterRefreshView> self(this);
    animateInsets(scrollView, scrollView->contentInset().top, kRefreshLoadingBand, [self] {
        if (!self)
            return;
        self->refreshStateDidChange(QMVPVideoListRefreshLoading);
        if (auto* d = self->delegate())
            d->videoListRefreshViewDidTriggerRefresh(self);
    });
}

void QMVPVideoListFooterRefreshView::refreshScrollViewDataSourceDidFinishedLoadingCompletion(
    ScrollView* scrollView, std::function<void()> completion)
{
    // A new page may have moved the end of the content, so the strip is placed there before its
    // band closes.
    setOrigin(Point(0, scrollView->contentSize().height));
    QPointer<ScrollView> target(scrollView);
    refreshScrollViewDataSourceDidFinishedLoading(
        scrollView, [target] { if (target) setInsets(target, target->contentInset().top, 0); },
        std::move(completion));
}
