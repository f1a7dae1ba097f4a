/*
 * Shows an alert panel and reports its life to a delegate. The constructor stores the texts and
 * adds the buttons; show makes the fields and labels on first need, presents the overlay and
 * scales it in, while layoutSubviews stacks the contents and sizes the panel to them. A press is
 * told to the delegate first and then starts the dismissal, whose two hooks pass the index on. The
 * style must be chosen before the fields are made, since they are made only once.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Logging.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::ui {

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate, QObject* guard,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : OverlayPanel(title), m_message(message)
{
    // Inside a constructor this virtual call runs AlertView's own version, so a subclass override
    // is not reached here.
    setDelegate(delegate, guard);
    setBackgroundColor(QColor());
    // The cancel button is added before the others, so it comes first; an empty title adds none.
    if (!cancelButtonTitle.isEmpty())
        setCancelButtonIndex(addButtonWithTitle(cancelButtonTitle));
    for (const QString& t : otherButtonTitles)
        addButtonWithTitle(t);
}

AlertView::~AlertView() = default;

void AlertView::setDelegate(AlertViewDelegate* delegate, QObject* guard)
{
    m_delegate.set(delegate, guard);
}

AlertViewDelegate* AlertView::delegate() const
{
    return m_delegate.get();
}

TextField* AlertView::textFieldAtIndex(int index)
{
    if (m_style == AlertViewStyle::Default)
        return nullptr;
    // Lets a caller reach the fields before show has run.
    makeFields();
    if (index < 0 || index >= int(m_fields.size()))
        return nullptr;
    return m_fields[size_t(index)];
}

void AlertView::makeFields()
{
    if (!m_fields.empty() || m_style == AlertViewStyle::Default)
        return;
    const int count = m_style == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        auto* f = new TextField(Rect(0, 0, kWidth - 24, 29));
        f->setBorderStyle(TextBorderStyle::RoundedRect);
        // i is 1 only for the login style, so this hides its password and leaves the login name
        // readable.
        f->setSecureTextEntry(m_style == AlertViewStyle::SecureTextInput || i == 1);
        f->setFont(fonts::systemFont(16));
        addSubview(f);
        m_fields.push_back(f);
    }
}

void AlertView::show()
{
    if (isVisible())
        return;
    // The delegate may delete the alert during its call; this pointer then turns null and show
    // stops before touching a member.
    QPointer<AlertView> self(this);
    if (AlertViewDelegate* d = delegate())
        d->willPresentAlertView(this);
    if (!self)
        return;
    makeFields();
    // m_titleLabel stands for both labels: they are made together, and layoutSubviews relies on
    // that when it uses m_messageLabel unchecked.
    if (!m_titleLabel) {
        m_titleLabel = new Label();
        m_titleLabel->setBackgroundColor(QColor());
        m_titleLabel->setTextColor(Qt::white);
        m_titleLabel->setFont(fonts::boldSystemFont(18));
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        m_titleLabel->setNumberOfLines(0);
        addSubview(m_titleLabel);
        m_messageLabel = new Label();
        m_messageLabel->setBackgroundColor(QColor());
        m_messageLabel->setTextColor(Qt::white);
        m_messageLabel->setFont(fonts::systemFont(16));
        m_messageLabel->setTextAlignment(TextAlignment::Center);
        m_messageLabel->setNumberOfLines(0);
        addSubview(m_messageLabel);
    }
    presentOverlay(true);
    qCDebug(lcUi).noquote() << "alert shown:" << title();
    if (!m_fields.empty())
        m_fields.front()->becomeFirstResponder();
    // A small bounce in, as the tablet's alerts do.
    View::performWithoutAnimation([this] { setTransform(makeScale(0.8, 0.8)); });
    // Runs from the 0.8 scale, set with animations off, to full size. The completion ignores its
    // flag, so the delegate also hears of an animation cut short, unless the alert is gone.
    View::animate(0.2, [this] { setTransform(Transform()); }, [self](bool) {
        if (self)
            if (AlertViewDelegate* d = self->delegate())
                d->didPresentAlertView(self);
    });
}

void AlertView::layoutSubviews()
{
    const double pad = 12;
    const double inner = kWidth - 2 * pad;
    // y is the running top edge. With a title 22 high, a message 20 high, no fields and two
    // buttons it goes 16, 46, 76, 82, then 137, which becomes the panel's height.
    double y = 16;
    if (m_titleLabel) {
        m_titleLabel->setText(title());
        const Size ts = layoutText(title(), m_titleLabel->font(), inner, 0, 0, LineBreakMode::WordWrap).size;
        m_titleLabel->setFrame(Rect(pad, y, inner, ts.height));
        y += ts.height + (title().isEmpty() ? 0 : 8);
        m_messageLabel->setText(m_message);
        const Size ms = layoutText(m_message, m_messageLabel->font(), inner, 0, 0, LineBreakMode::WordWrap).size;
        m_messageLabel->setFrame(Rect(pad, y, inner, ms.height));
        y += ms.height + (m_message.isEmpty() ? 0 : 10);
    }
    for (TextField* f : m_fields) {
        f->setFrame(Rect(pad, y, inner, 29));
        y += 29 + 6;
    }
    y += 6;
    const auto& buttons = buttonViews();
    const double h = 43;
    if (buttons.size() == 2) {
        // Two buttons side by side, the cancel button on the left.
        const double w = (inner - 8) / 2;
        // Without a cancel button, button 0 goes left.
        int left = cancelButtonIndex() == 1 ? 1 : 0;
        buttons[size_t(left)]->setFrame(Rect(pad, y, w, h));
        buttons[size_t(1 - left)]->setFrame(Rect(pad + w + 8, y, w, h));
        y += h + pad;
    } else {
        // Otherwise one under another, the cancel button last.
        std::vector<Button*> order;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (int(i) != cancelButtonIndex())
                order.push_back(buttons[i]);
        if (cancelButtonIndex() >= 0 && cancelButtonIndex() < int(buttons.size()))
            order.push_back(buttons[size_t(cancelButtonIndex())]);
        for (Button* b : order) {
            b->setFrame(Rect(pad, y, inner, h));
            y += h + 8;
        }
        // The loop left a gap of 8 under the last button; this widens it to the pad of 12.
        y += pad - 8;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        Button* b = buttons[i];
        b->setBackgroundColor(int(i) == cancelButtonIndex() ? QColor(60, 70, 95) : QColor(95, 110, 150));
        b->setCornerRadius(6);
        b->setBorder(1, QColor(255, 255, 255, 90));
    }
    const Rect screen = Screen::mainScreen()->bounds();
    const double height = std::max(y, 60.0);
    // Centred on the screen, above the keyboard while a field edits.
    const double centreY = m_fields.empty() ? screen.midY() : std::min(screen.midY(), (768 - 352) / 2.0 + 10);
    const Rect frame(screen.midX() - kWidth / 2, centreY - height / 2, kWidth, height);
    // Animations are off so that a layout inside an open animation block does not make the panel
    // glide to its new frame.
    if (!(View::frame() == frame))
        View::performWithoutAnimation([&] { setFrame(frame); });
}

namespace {
QPainterPath panelPath(const QRectF& bounds)
{
    QPainterPath path;
    // The inset of 1 is half the border pen's width of 2, so the stroke's outer edge falls on the
    // bounds. Fill and border share this path and so line up.
    path.addRoundedRect(bounds.adjusted(1, 1, -1, -1), 10, 10);
    return path;
}
} // namespace

void AlertView::drawRect(QPainter& painter, const Rect& rect)
{
    OverlayPanel::drawRect(painter, rect);
    // The panel: a rounded rectangle filled top to bottom from a lighter to
    // a darker blue, under a light border. Both stay the same while the
    // page under the alert moves, so they are kept as pixels (apart, so
    // that the border blends onto the fill as it does in place).
    const QRectF area = bounds().toQt();
    m_panelFill.draw(painter, area, [area](QPainter& p) {
        QLinearGradient g(0, 0, 0, area.height());
        g.setColorAt(0, QColor(40, 55, 95, 240));
        g.setColorAt(1, QColor(15, 25, 55, 240));
        p.fillPath(panelPath(area), g);
    });
    // A pixel around for the border's smoothed edge.
    m_panelBorder.draw(painter, area.adjusted(-1, -1, 1, 1), [area](QPainter& p) {
        p.setPen(QPen(QColor(255, 255, 255, 200), 2));
        p.drawPath(panelPath(area));
    });
}

void AlertView::buttonPressed(int index)
{
    if (index < 0)
        return;  // the backdrop of an alert takes touches without acting
    // The delegate may delete the alert in its click call, so the dismissal runs only if it still
    // exists.
    QPointer<AlertView> self(this);
    if (AlertViewDelegate* d = delegate())
        d->alertViewClickedButtonAtIndex(this, index);
    if (self)
        dismissWithClickedButtonIndex(index, true);
}

void AlertView::willDismiss(int index)
{
    // Editing ends before the delegate hears of the dismissal.
    for (TextField* f : m_fields)
        if (f->isFirstResponder())
            f->resignFirstResponder();
    if (AlertViewDelegate* d = delegate())
        d->alertViewWillDismissWithButtonIndex(this, index);
}

void AlertView::didDismiss(int index)
{
    if (AlertViewDelegate* d = delegate())
        d->alertViewDidDismissWithButtonIndex(this, index);
}

} // namespace platform::ui
