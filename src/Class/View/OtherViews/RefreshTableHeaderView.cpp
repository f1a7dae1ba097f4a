/*
 * Runs a pull-to-refresh header as a small state machine. The scroll calls switch it between
 * Normal and Pulling. A far enough release makes it Loading, opens the list's top inset and tells
 * the delegate. The finished call closes the inset and goes back to Normal. Until that last call
 * comes the state stays Loading and scrolling is ignored, so the owner must make it after each
 * refresh.
 */
#include "Class/View/OtherViews/RefreshTableHeaderView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>

using namespace platform::ui;

namespace {

const QColor kTextColour(117, 118, 123);

// Sizes above 13 come out bold, so the 14 point status line is bold and the 11 point time line is
// not.
Label* headerLabel(const Rect& frame, double size)
{
    auto* label = new Label(frame);
    label->setAutoresizingMask(AutoresizingFlexibleWidth);
    label->setFont(size > 13 ? fonts::boldSystemFont(size) : fonts::systemFont(size));
    label->setTextColor(kTextColour);
    label->setShadowColor(QColor(255, 255, 255, 230));
    label->setShadowOffset(Size(0, 1));
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

// Moves the list's top inset to `top` in an animation of `duration`.
void animateTopInset(ScrollView* scrollView, double top, double duration)
{
    // The block keeps the list in a QPointer and does nothing if the list is gone when it runs.
    QPointer<ScrollView> list = scrollView;
    View::animate(duration, [list, top] {
        if (list) {
            // The inset is read back and only its top replaced, so the other three sides keep
            // their values.
            EdgeInsets inset = list->contentInset();
            inset.top = top;
            list->setContentInset(inset);
        }
    });
}

} // namespace

RefreshTableHeaderView::RefreshTableHeaderView(const Rect& frame, int viewType) : View(frame)
{
    Q_UNUSED(viewType);
    setBackgroundColor(Qt::transparent);
    setAutoresizingMask(AutoresizingFlexibleWidth);
    // The texts sit in the header's upper part, which the pulled list
    // uncovers first, below anything the list shows above it.
    const double w = frame.width();
    m_statusLabel = headerLabel(Rect(0, 10, w, 18), 14);
    addSubview(m_statusLabel);
    m_lastUpdatedLabel = headerLabel(Rect(0, 28, w, 12), 11);
    addSubview(m_lastUpdatedLabel);
    const Image arrow = arrowImage();
    const Size a = arrow.isNull() ? Size(20, 30) : arrow.size();
    // The arrow's foot stands at y 40 whatever its height: with a width of 320 and the fallback
    // size of 20 by 30 it sits at (50, 10).
    m_arrow = new ImageView(Rect(std::trunc(w / 2) - 110, 40 - a.height, a.width, a.height));
    m_arrow->setImage(arrow);
    m_arrow->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(m_arrow);
    // Has to come last, because setState writes to both labels and the arrow.
    setState(State::Normal);
}

Image RefreshTableHeaderView::arrowImage()
{
    return Image::named(QStringLiteral("blueArrow.png"));
}

QString RefreshTableHeaderView::stateText() const
{
    return m_statusLabel->text();
}

void RefreshTableHeaderView::setState(State state)
{
    // Pulling turns the arrow and Loading hides it; Normal undoes both.
    m_state = state;
    switch (state) {
    case State::Normal:
        m_statusLabel->setText(QStringLiteral("下拉可以刷新"));
        m_arrow->setHidden(false);
        m_arrow->setTransform(Transform());
        refreshLastUpdatedDate();
        break;
    case State::Pulling:
        m_statusLabel->setText(QStringLiteral("松开即可刷新"));
        m_arrow->setTransform(Transform().rotate(180));
        break;
    case State::Loading:
        m_statusLabel->setText(QStringLiteral("正在载入..."));
        m_arrow->setHidden(true);
        break;
    }
}

void RefreshTableHeaderView::refreshLastUpdatedDate()
{
    RefreshTableHeaderViewDelegate* d = m_delegate.get();
    // Without a delegate the date is invalid, which blanks the line.
    const QDateTime date = d ? d->refreshTableHeaderDataSourceLastUpdated() : QDateTime();
    m_lastUpdatedLabel->setText(date.isValid()
                                    ? QStringLiteral("最后更新: %1").arg(date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                                    : QString());
}

void RefreshTableHeaderView::refreshScrollViewDidScroll(ScrollView* scrollView)
{
    if (m_state == State::Loading || !scrollView)
        return;
    const double y = scrollView->contentOffset().y;
    // At exactly -65 neither test holds and the state stays: -66 turns Normal into Pulling, -40
    // turns it back.
    if (m_state == State::Pulling && y > -kTriggerDistance && y < 0)
        setState(State::Normal);
    else if (m_state == State::Normal && y < -kTriggerDistance)
        setState(State::Pulling);
}

void RefreshTableHeaderView::refreshScrollViewDidEndDragging(ScrollView* scrollView)
{
    RefreshTableHeaderViewDelegate* d = m_delegate.get();
    if (!scrollView || !d || d->refreshTableHeaderDataSourceIsLoading())
        return;
    if (scrollView->contentOffset().y > -kTriggerDistance)
        return;
    // Loading is set before the delegate is called, so a delegate that finishes within that call
    // still gets the inset closed.
    setState(State::Loading);
    // The header stays in view while the list loads.
    animateTopInset(scrollView, 60, 0.2);
    d->refreshTableHeaderDidTriggerRefresh();
}

void RefreshTableHeaderView::refreshScrollViewDataSourceDidFinishedLoading(ScrollView* scrollView)
{
    // A load that was not started by a pull leaves the inset alone, but the texts and the date are
    // still renewed below.
    if (scrollView && m_state == State::Loading)
        animateTopInset(scrollView, 0, 0.3);
    setState(State::Normal);
}
