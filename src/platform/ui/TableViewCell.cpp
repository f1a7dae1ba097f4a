/*
 * Builds and arranges one table row. The constructor makes only the content view; the labels,
 * image view and default selection background are created when first needed, and layoutSubviews()
 * places the parts from the cell's bounds, the style and whichever accessory is in use. Selection
 * and highlight are separate flags that meet in updateSelectionLook(), which shows or hides a
 * background and passes the state on to the labels and the image view. Accessory and background
 * views handed to the setters belong to the cell, which deletes the old one on replacement. The
 * separator is painted as an overlay, not held as a subview.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPainter>

namespace platform::ui {

TableViewCell::TableViewCell(TableViewCellStyle style, const QString& reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), m_style(style), m_reuseIdentifier(reuseIdentifier)
{
    setBackgroundColor(Qt::white);
    // Must exist before any accessor runs: the labels and the image view are added to it without a
    // null check.
    m_contentView = new View(bounds());
    m_contentView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_contentView);
}

TableViewCell::~TableViewCell() = default;

// Both setters return early when their flag is already off, so a plain cell costs no redraw here.
// An override that does not call this one carries the old row's selection over to the next.
void TableViewCell::prepareForReuse()
{
    setSelected(false);
    setHighlighted(false);
}

// The label is made by the first call, so even a call that only reads it adds one to the row.
// Until then the member is null, which layout and the selection look check for.
Label* TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new Label();
        m_textLabel->setBackgroundColor(QColor());
        m_textLabel->setFont(fonts::boldSystemFont(m_style == TableViewCellStyle::Value2 ? 12 : 18));
        if (m_style == TableViewCellStyle::Value2) {
            m_textLabel->setTextColor(QColor(82, 102, 145));
            m_textLabel->setTextAlignment(TextAlignment::Right);
        }
        m_textLabel->setHighlightedTextColor(Qt::white);
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

// Null for the Default style, which has no place for a second label; callers that do not know the
// style must check.
Label* TableViewCell::detailTextLabel()
{
    if (m_style == TableViewCellStyle::Default)
        return nullptr;
    if (!m_detailTextLabel) {
        m_detailTextLabel = new Label();
        m_detailTextLabel->setBackgroundColor(QColor());
        m_detailTextLabel->setFont(fonts::systemFont(m_style == TableViewCellStyle::Subtitle ? 14 : 16));
        m_detailTextLabel->setTextColor(m_style == TableViewCellStyle::Value1 ? QColor(56, 84, 135) : Qt::gray);
        if (m_style == TableViewCellStyle::Value1)
            m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        m_detailTextLabel->setHighlightedTextColor(Qt::white);
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

ImageView* TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = new ImageView();
        m_imageView->setContentMode(ContentMode::Center);
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

// Rebuilds the mark on every call, even for the same type. The draw hook holds its own copy of the
// type, so a mark never changes its shape; it is replaced instead.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessoryType = type;
    if (m_builtinAccessory) {
        delete m_builtinAccessory;
        m_builtinAccessory = nullptr;
    }
    if (type != TableViewCellAccessoryType::None) {
        // A small drawn mark: a chevron, a check mark or a round button.
        auto* mark = new View(Rect(0, 0, 20, 20));
        mark->setUserInteractionEnabled(false);
        mark->setDrawHook([type](QPainter& p, const Rect& r) {
            p.setRenderHint(QPainter::Antialiasing);
            // The shapes are offsets from the centre. In the 20 by 20 mark the centre is (10, 10),
            // so the check mark runs (4, 10), (8, 15), (17, 4).
            const QPointF c = r.center().toQt();
            if (type == TableViewCellAccessoryType::Checkmark) {
                p.setPen(QPen(QColor(50, 79, 133), 2.5));
                p.drawPolyline(QPolygonF({c + QPointF(-6, 0), c + QPointF(-2, 5), c + QPointF(7, -6)}));
            } else if (type == TableViewCellAccessoryType::DisclosureIndicator) {
                p.setPen(QPen(QColor(128, 128, 128), 2.5));
                p.drawPolyline(QPolygonF({c + QPointF(-3, -6), c + QPointF(3, 0), c + QPointF(-3, 6)}));
            } else {
                p.setBrush(QColor(40, 110, 230));
                p.setPen(Qt::NoPen);
                p.drawEllipse(c, 9, 9);
                p.setPen(QPen(Qt::white, 2.5));
                p.drawPolyline(QPolygonF({c + QPointF(-2, -5), c + QPointF(3, 0), c + QPointF(-2, 5)}));
            }
        });
        m_builtinAccessory = mark;
        // A custom accessory view takes precedence. The mark then only gets the cell as its
        // parent, so it stays owned while off the row and setAccessoryView(nullptr) can bring it
        // back.
        if (!m_accessoryView)
            addSubview(mark);
        else
            mark->setParent(this);
    }
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(View* view)
{
    // Without this test, setting the current view again would delete it and then add the deleted
    // view.
    if (m_accessoryView == view)
        return;
    if (m_accessoryView)
        delete m_accessoryView;
    m_accessoryView = view;
    if (view)
        addSubview(view);
    // Only one accessory is on the row at a time. The parent is set after the removal, so the cell
    // remains the owner of the mark while it is not shown.
    if (m_builtinAccessory) {
        if (view)
            m_builtinAccessory->removeFromSuperview(), m_builtinAccessory->setParent(this);
        else
            addSubview(m_builtinAccessory);
    }
    setNeedsLayout();
}

// Takes ownership of the view and deletes the previous one; null just removes it. Index 0 puts it
// behind all other subviews, including a selection background that is already there.
void TableViewCell::setBackgroundView(View* view)
{
    if (m_backgroundView == view)
        return;
    delete m_backgroundView;
    m_backgroundView = view;
    if (view) {
        view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        insertSubview(view, 0);
    }
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(View* view)
{
    if (m_selectedBackgroundView == view)
        return;
    delete m_selectedBackgroundView;
    m_selectedBackgroundView = view;
    if (view) {
        view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // Above the normal background if there is one, and in both cases below the content view.
        insertSubview(view, m_backgroundView ? 1 : 0);
    }
    // Gives the new view its frame and hides it if the row is not selected. After a null view, a
    // selected row falls back to the default colour here.
    updateSelectionLook();
}

void TableViewCell::setSelected(bool selected, bool)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    updateSelectionLook();
}

// Works out the whole look from the current flags, so it can be called after any change. A row
// that is both selected and highlighted keeps its look when just one of the two ends. With
// selection style None nothing lights up, though the flags are still kept.
void TableViewCell::updateSelectionLook()
{
    const bool on = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    View* selectedBg = m_selectedBackgroundView;
    if (!selectedBg && on) {
        if (!m_defaultSelectedBackground) {
            m_defaultSelectedBackground = new View(bounds());
            m_defaultSelectedBackground->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
            insertSubview(m_defaultSelectedBackground, m_backgroundView ? 1 : 0);
        }
        // Set on every pass, because setSelectionStyle() only stores the style and the view may
        // have been made under another one.
        m_defaultSelectedBackground->setBackgroundColor(
            m_selectionStyle == TableViewCellSelectionStyle::Gray ? QColor(200, 200, 200) : QColor(5, 140, 245));
        selectedBg = m_defaultSelectedBackground;
    }
    // Covers two cases: the row is no longer lit, or a custom background has taken over from the
    // default one.
    if (m_defaultSelectedBackground && m_defaultSelectedBackground != selectedBg)
        m_defaultSelectedBackground->setHidden(true);
    if (selectedBg) {
        selectedBg->setFrame(bounds());
        selectedBg->setHidden(!on);
    }
    for (Label* l : {m_textLabel, m_detailTextLabel})
        if (l)
            l->setHighlighted(on);
    if (m_imageView)
        m_imageView->setHighlighted(on);
    setNeedsDisplay();
}

void TableViewCell::setSeparator(TableViewCellSeparatorStyle style, const QColor& color)
{
    m_separatorStyle = style;
    // An invalid colour keeps the one used so far, so the style can be changed alone.
    if (color.isValid())
        m_separatorColor = color;
    setNeedsDisplay();
}

void TableViewCell::layoutSubviews()
{
    const Rect b = bounds();
    View* accessory = m_accessoryView ? m_accessoryView : m_builtinAccessory;
    double contentWidth = b.width();
    if (accessory) {
        const Rect f = accessory->frame();
        // Right-aligned with a margin of 10 and centred in height. In a 320 by 44 cell a 20 by 20
        // mark lands at (290, 12), and the content view gets 320 - 20 - 20 = 280.
        accessory->setFrame(Rect(b.width() - f.width() - 10, (b.height() - f.height()) / 2, f.width(), f.height()));
        contentWidth = b.width() - f.width() - 20;
    }
    m_contentView->setFrame(Rect(0, 0, contentWidth, b.height()));
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    double x = 10;
    // An image view without an image takes no room. With one 30 wide, the text starts at 10 + 30 +
    // 10 = 50 instead of 10.
    if (m_imageView && !m_imageView->image().isNull()) {
        const Size s = m_imageView->image().size();
        m_imageView->setFrame(Rect(x, (b.height() - s.height) / 2, s.width, s.height));
        x += s.width + 10;
    }
    // Clamped because a wide image or accessory can leave less than nothing. With content 280 wide
    // and no image, w is 260: Value1 gives each label 130, and Value2 gives the title 70 and the
    // detail 180, starting at 90.
    const double w = std::max(0.0, contentWidth - x - 10);
    const double h = b.height();
    switch (m_style) {
    case TableViewCellStyle::Default:
        if (m_textLabel)
            m_textLabel->setFrame(Rect(x, 0, w, h));
        break;
    case TableViewCellStyle::Subtitle:
        if (m_textLabel)
            m_textLabel->setFrame(Rect(x, 2, w, h / 2));
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame(Rect(x, h / 2, w, h / 2 - 2));
        break;
    case TableViewCellStyle::Value1:
        if (m_textLabel)
            m_textLabel->setFrame(Rect(x, 0, w / 2, h));
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame(Rect(x + w / 2, 0, w / 2, h));
        break;
    case TableViewCellStyle::Value2:
        if (m_textLabel)
            m_textLabel->setFrame(Rect(x, 0, 70, h));
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame(Rect(x + 80, 0, std::max(0.0, w - 80), h));
        break;
    }
}

void TableViewCell::drawOverlay(QPainter& painter, const Rect& rect)
{
    if (m_separatorStyle == TableViewCellSeparatorStyle::None)
        return;
    painter.fillRect(separatorArea(rect).toQt(), m_separatorColor);
}

// Must agree with drawOverlay() on where the line is and when there is none; both use
// separatorArea() and the same style test.
std::vector<Rect> TableViewCell::overlayAreas() const
{
    if (m_separatorStyle == TableViewCellSeparatorStyle::None)
        return {};
    return {separatorArea(presentationBounds())};
}

// The last unit of the height: for a cell 44 high, the strip from 43 to 44.
Rect TableViewCell::separatorArea(const Rect& bounds)
{
    return Rect(bounds.x(), bounds.maxY() - 1, bounds.width(), 1);
}

} // namespace platform::ui
