/*
 * Lays a transparent view over its host and paints a rounded box in it, around a spinner or custom
 * view and two optional texts. Setters only mark layout or drawing as due; layoutSubviews()
 * measures the contents, stores the box size and places them, and drawRect() fills the box from
 * that same size. Showing and hiding change the alpha of the whole view. Delayed hides are
 * scheduled with the overlay as owner, so a later show or hide cancels those still waiting.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform::ui {

ProgressHUD::ProgressHUD(View* host)
    : View(host ? host->bounds() : Rect())
{
    setUp();
}

ProgressHUD::ProgressHUD(const Rect& frame)
    : View(frame)
{
    setUp();
}

ProgressHUD::~ProgressHUD()
{
    Scheduler::shared().cancelOwner(this);
}

void ProgressHUD::setUp()
{
    setOpaque(false);
    setBackgroundColor(QColor(0, 0, 0, 0));
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Invisible until show(), even if already added to a host.
    setAlpha(0);
    m_label = new Label();
    m_label->setFont(fonts::boldSystemFont(16));
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setBackgroundColor(QColor(0, 0, 0, 0));
    m_label->setOpaque(false);
    addSubview(m_label);
    m_detailsLabel = new Label();
    m_detailsLabel->setFont(fonts::boldSystemFont(12));
    m_detailsLabel->setTextColor(Qt::white);
    m_detailsLabel->setTextAlignment(TextAlignment::Center);
    m_detailsLabel->setBackgroundColor(QColor(0, 0, 0, 0));
    m_detailsLabel->setOpaque(false);
    m_detailsLabel->setNumberOfLines(0);
    addSubview(m_detailsLabel);
    m_indicator = new ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge);
    addSubview(m_indicator);
    // Started once here; setMode() only hides or shows it.
    m_indicator->startAnimating();
}

QString ProgressHUD::labelText() const { return m_label->text(); }
void ProgressHUD::setLabelText(const QString& text) { m_label->setText(text); setNeedsLayout(); }
QString ProgressHUD::detailsLabelText() const { return m_detailsLabel->text(); }
void ProgressHUD::setDetailsLabelText(const QString& text) { m_detailsLabel->setText(text); setNeedsLayout(); }
void ProgressHUD::setLabelFont(const QFont& font) { m_label->setFont(font); setNeedsLayout(); }

void ProgressHUD::setMode(ProgressHUDMode mode)
{
    m_mode = mode;
    m_indicator->setHidden(mode != ProgressHUDMode::Indeterminate);
    if (m_customView)
        m_customView->setHidden(mode != ProgressHUDMode::CustomView);
    setNeedsLayout();
}

void ProgressHUD::setCustomView(View* view)
{
    // Setting the same view again must stop here, or the code below would delete the view it is
    // about to show.
    if (m_customView == view)
        return;
    // A custom view may swap itself from inside its own handler: the old one
    // goes once that call is over.
    if (m_customView) {
        View* old = m_customView.data();
        old->removeFromSuperview();
        old->deleteLater();
    }
    m_customView = view;
    if (view) {
        addSubview(view);
        // A view given in the spinner mode stays hidden until setMode() turns to the custom one.
        view->setHidden(m_mode != ProgressHUDMode::CustomView);
    }
    setNeedsLayout();
}

Rect ProgressHUD::boxRect() const
{
    const Rect b = bounds();
    // Rounded before the offset is added, so whole offsets keep the box on whole points: a box 101
    // wide in 320 starts at 110, not 109.5.
    return Rect(std::round((b.width() - m_boxSize.width) / 2) + m_offset.x,
                std::round((b.height() - m_boxSize.height) / 2) + m_offset.y, m_boxSize.width, m_boxSize.height);
}

void ProgressHUD::layoutSubviews()
{
    const Rect b = bounds();
    // Limit for the texts: a host 320 wide allows 240, so with its margins the box takes 280 and
    // leaves 20 at either side.
    const double maxWidth = b.width() - 4 * kMargin;
    // Null in the custom mode while no view is set; the box then keeps its margins around the
    // texts alone.
    View* top = m_mode == ProgressHUDMode::CustomView ? m_customView.data() : m_indicator;
    const Size topSize = top ? top->bounds().size : Size();
    double width = topSize.width + 2 * kMargin;
    double height = topSize.height + 2 * kMargin;

    const bool hasLabel = !m_label->text().isEmpty();
    const bool hasDetails = !m_detailsLabel->text().isEmpty();
    Size labelSize = hasLabel ? textSize(m_label->text(), m_label->font()) : Size();
    labelSize.width = std::min(labelSize.width, maxWidth);
    // The main text is cut to one line's limit, while this one wraps, its height practically
    // unbounded.
    Size detailsSize = hasDetails ? textSize(m_detailsLabel->text(), m_detailsLabel->font(), Size(maxWidth, 1e6))
                                  : Size();
    if (hasLabel) {
        width = std::max(width, labelSize.width + 2 * kMargin);
        height += labelSize.height + kPadding;
    }
    if (hasDetails) {
        width = std::max(width, detailsSize.width + 2 * kMargin);
        height += detailsSize.height + kPadding;
    }
    // Stored before boxRect() is called, which reads it.
    m_boxSize = Size(std::max(width, m_minSize.width), std::max(height, m_minSize.height));

    const Rect box = boxRect();
    // A minimum size can make the box taller than its contents, which are then centred: contents
    // of 80 in a box of 120 start 20 lower, plus the margin.
    double y = box.y() + (box.height() - height) / 2 + kMargin;
    if (top) {
        top->setFrame(Rect(std::round(box.x() + (box.width() - topSize.width) / 2), std::round(y), topSize.width,
                           topSize.height));
        y += topSize.height;
    }
    m_label->setHidden(!hasLabel);
    if (hasLabel) {
        y += kPadding;
        m_label->setFrame(Rect(std::round(box.x() + (box.width() - labelSize.width) / 2), std::round(y),
                               labelSize.width, labelSize.height));
        y += labelSize.height;
    }
    m_detailsLabel->setHidden(!hasDetails);
    if (hasDetails) {
        y += kPadding;
        m_detailsLabel->setFrame(Rect(std::round(box.x() + (box.width() - detailsSize.width) / 2), std::round(y),
                                      detailsSize.width, detailsSize.height));
    }
}

void ProgressHUD::drawRect(QPainter& painter, const Rect& rect)
{
    Q_UNUSED(rect);
    // The box size comes from layout, so one still due has to run before the fill.
    layoutIfNeeded();
    QColor fill = m_color;
    fill.setAlphaF(float(m_opacity));
    QPainterPath path;
    path.addRoundedRect(boxRect().toQt(), kCornerRadius, kCornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.restore();
}

void ProgressHUD::show(bool animated)
{
    // Drops a hide still waiting from an earlier call, which would otherwise take this showing
    // away.
    Scheduler::shared().cancelOwner(this);
    setNeedsLayout();
    layoutIfNeeded();
    // The minimum show time counts from here, with the fade-in included.
    m_shownAt = Scheduler::shared().now();
    if (animated) {
        QPointer<ProgressHUD> self(this);
        View::animate(kFadeSeconds, [self] { if (self) self->setAlpha(1.0); });
    } else {
        setAlpha(1.0);
    }
}

void ProgressHUD::hide(bool animated)
{
    Scheduler::shared().cancelOwner(this);
    if (animated && m_minShowTime > 0 && m_shownAt >= 0) {
        const double shown = Scheduler::shared().now() - m_shownAt;
        // Too early: the hide is put off by what remains. With a minimum of 1 second and 0.4
        // shown, it runs again 0.6 later. That second call is virtual too, so a subclass's
        // override is entered twice.
        if (shown < m_minShowTime) {
            QPointer<ProgressHUD> self(this);
            Scheduler::shared().schedule(m_minShowTime - shown, [self] { if (self) self->hide(true); }, this);
            return;
        }
    }
    // Marks the overlay as not shown, so another hide does not wait for the minimum time.
    m_shownAt = -1;
    if (animated) {
        QPointer<ProgressHUD> self(this);
        View::animate(kFadeSeconds, [self] { if (self) self->setAlpha(0.0); },
                      [self](bool) { if (self) self->finishHide(); });
    } else {
        setAlpha(0.0);
        finishHide();
    }
}

void ProgressHUD::hide(bool animated, double afterDelay)
{
    QPointer<ProgressHUD> self(this);
    // Several delayed hides can wait together; the first to run cancels the rest.
    Scheduler::shared().schedule(afterDelay, [self, animated] { if (self) self->hide(animated); }, this);
}

void ProgressHUD::finishHide()
{
    // Copied first, since removal may lead to code that replaces the callback or deletes the
    // overlay; nothing of the overlay is touched after it.
    auto callback = m_hiddenCallback;
    if (m_removeOnHide && superview()) {
        removeFromSuperview();
        removedOnHide();
    }
    if (callback)
        callback();
}

} // namespace platform::ui
