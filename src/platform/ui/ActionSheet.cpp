/*
 * Shows a sheet of buttons near a rectangle or centred over a view, and reports its life to a
 * delegate. Both show methods reduce their input to an anchor that present stores, and
 * layoutSubviews later sizes and places the sheet from it. A press goes from buttonPressed to the
 * delegate and then to dismissal. Delegate calls may delete the sheet, so code that continues
 * after one checks a QPointer first.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::ui {

// The order of adding fixes the button indexes: destructive first, then the others, cancel last.
// With "Delete", "Copy", "Move" and "Cancel" they are 0, 1, 2 and 3; an empty title adds no button
// and shifts the later ones down.
ActionSheet::ActionSheet(const QString& title, ActionSheetDelegate* delegate, QObject* guard,
                         const QString& cancelButtonTitle, const QString& destructiveButtonTitle,
                         const QStringList& otherButtonTitles)
    : OverlayPanel(title)
{
    setDelegate(delegate, guard);
    setBackgroundColor(QColor());
    if (!destructiveButtonTitle.isEmpty())
        m_destructiveIndex = addButtonWithTitle(destructiveButtonTitle);
    for (const QString& t : otherButtonTitles)
        addButtonWithTitle(t);
    if (!cancelButtonTitle.isEmpty())
        setCancelButtonIndex(addButtonWithTitle(cancelButtonTitle));
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::setDelegate(ActionSheetDelegate* delegate, QObject* guard)
{
    m_delegate.set(delegate, guard);
}

ActionSheetDelegate* ActionSheet::delegate() const
{
    return m_delegate.get();
}

// Gives -1 when the sheet has only cancel and destructive buttons. With a destructive button at 0
// and another at 1, the answer is 1.
int ActionSheet::firstOtherButtonIndex() const
{
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelButtonIndex() && i != m_destructiveIndex)
            return i;
    return -1;
}

// Without a view the sheet is centred on the screen.
void ActionSheet::showInView(View* view)
{
    const Rect r = view ? view->convertRectToView(view->bounds(), nullptr) : Screen::mainScreen()->bounds();
    present(r, true);
}

// Without a view the rectangle is used as it stands, in the same coordinates as the screen bounds.
// The last parameter is ignored: the sheet fades in either way.
void ActionSheet::showFromRect(const Rect& rect, View* inView, bool)
{
    const Rect r = inView ? inView->convertRectToView(rect, nullptr) : rect;
    present(r, false);
}

void ActionSheet::present(const Rect& anchor, bool centred)
{
    // A second call while the sheet is up changes nothing, not even the anchor.
    if (isVisible())
        return;
    m_anchor = anchor;
    m_centred = centred;
    QPointer<ActionSheet> self(this);
    if (ActionSheetDelegate* d = delegate())
        d->willPresentActionSheet(this);
    if (!self)
        return;
    // The label is made once and reused when the sheet is shown again; layoutSubviews gives it its
    // text.
    if (!m_titleLabel && !title().isEmpty()) {
        m_titleLabel = new Label();
        m_titleLabel->setBackgroundColor(QColor());
        m_titleLabel->setTextColor(QColor(90, 90, 90));
        m_titleLabel->setFont(fonts::systemFont(13));
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        m_titleLabel->setNumberOfLines(0);
        addSubview(m_titleLabel);
    }
    presentOverlay(false);
    // Starts from fully transparent at once, so that the animation below has something to fade
    // from.
    View::performWithoutAnimation([this] { setAlpha(0); });
    // The sheet may be gone before the 0.2 seconds are over, so the completion holds the guarded
    // pointer and not this.
    View::animate(0.2, [this] { setAlpha(1); }, [self](bool) {
        if (self)
            if (ActionSheetDelegate* d = self->delegate())
                d->didPresentActionSheet(self);
    });
}

void ActionSheet::layoutSubviews()
{
    const double pad = 8;
    double y = pad;
    if (m_titleLabel) {
        m_titleLabel->setText(title());
        const Size ts = layoutText(title(), m_titleLabel->font(), kWidth - 2 * pad, 0, 0, LineBreakMode::WordWrap).size;
        m_titleLabel->setFrame(Rect(pad, y, kWidth - 2 * pad, ts.height + 8));
        y += ts.height + 12;
    }
    const auto& buttons = buttonViews();
    // Hidden buttons take no space but keep their index, so the destructive colours still land on
    // the right one.
    for (size_t i = 0; i < buttons.size(); ++i) {
        Button* b = buttons[i];
        if (b->isHidden())
            continue;
        b->setFrame(Rect(pad, y, kWidth - 2 * pad, kRowHeight));
        b->setBackgroundColor(int(i) == m_destructiveIndex ? QColor(200, 40, 40) : QColor(245, 245, 245));
        b->setTitleColor(int(i) == m_destructiveIndex ? QColor(Qt::white) : QColor(30, 30, 30));
        b->setTitleShadowColor(QColor());
        b->setCornerRadius(6);
        y += kRowHeight + 6;
    }
    // The last row added a gap of 6 that nothing follows, so it is taken off again. Two buttons
    // without a title give 8 + 2 * (kRowHeight + 6) + 8 - 6, which is two rows plus 22.
    const double height = y + pad - 6;
    const Rect screen = Screen::mainScreen()->bounds();
    Rect frame;
    // Unless centred, the sheet goes 10 below the anchor if it fits above the screen's bottom
    // edge, otherwise 10 above the anchor.
    if (m_centred) {
        frame = Rect(m_anchor.midX() - kWidth / 2, m_anchor.midY() - height / 2, kWidth, height);
    } else if (m_anchor.maxY() + height + 10 <= screen.maxY()) {
        frame = Rect(m_anchor.midX() - kWidth / 2, m_anchor.maxY() + 10, kWidth, height);
    } else {
        frame = Rect(m_anchor.midX() - kWidth / 2, m_anchor.minY() - height - 10, kWidth, height);
    }
    frame.origin.x = std::clamp(frame.x(), 10.0, screen.maxX() - kWidth - 10);
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires. A sheet taller than the space left starts under the status bar and runs past the
    // bottom.
    frame.origin.y = std::clamp(frame.y(), Screen::kStatusBarHeight, std::max(Screen::kStatusBarHeight, screen.maxY() - height));
    if (!(View::frame() == frame))
        View::performWithoutAnimation([&] { setFrame(frame); });
}

void ActionSheet::drawRect(QPainter& painter, const Rect& rect)
{
    OverlayPanel::drawRect(painter, rect);
    QPainterPath path;
    // The half-pixel inset centres the outline, 1 wide, within the edge pixels, so it is not cut
    // off at the bounds.
    path.addRoundedRect(bounds().toQt().adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, QColor(225, 228, 235, 245));
    painter.setPen(QPen(QColor(60, 60, 60, 160), 1));
    painter.drawPath(path);
}

// A cancelling touch reaches the delegate twice, first as actionSheetCancel and then as a click on
// the cancel button's index, before the dismissal starts.
void ActionSheet::buttonPressed(int index)
{
    QPointer<ActionSheet> self(this);
    if (index < 0) {
        // A touch outside the sheet cancels it.
        index = cancelButtonIndex();
        if (ActionSheetDelegate* d = delegate())
            d->actionSheetCancel(this);
        if (!self)
            return;
    }
    // The delegate is fetched afresh, since the cancel call above may have replaced it.
    if (ActionSheetDelegate* d = delegate())
        d->actionSheetClickedButtonAtIndex(this, index);
    if (self)
        dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::willDismiss(int index)
{
    if (ActionSheetDelegate* d = delegate())
        d->actionSheetWillDismissWithButtonIndex(this, index);
}

void ActionSheet::didDismiss(int index)
{
    if (ActionSheetDelegate* d = delegate())
        d->actionSheetDidDismissWithButtonIndex(this, index);
}

} // namespace platform::ui
