#pragma once
// A table row: a content view that subclasses fill, a text label, a detail
// label and an image view made on first use, an accessory, a background for
// the normal and the selected state, and a reuse identifier under which the
// table keeps it for reuse once it scrolls away.
#include "platform/ui/View.h"

namespace platform::ui {

class Label;
class ImageView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellSeparatorStyle { None, SingleLine };

class TableViewCell : public View {
    Q_OBJECT
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           const QString& reuseIdentifier = QString());
    ~TableViewCell() override;

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    TableViewCellStyle style() const { return m_style; }
    // Called when the table hands the cell out again; subclasses clear their content here.
    virtual void prepareForReuse();

    View* contentView() const { return m_contentView; }
    Label* textLabel();
    Label* detailTextLabel();
    ImageView* imageView();

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    View* accessoryView() const { return m_accessoryView; }
    void setAccessoryView(View* view);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { m_selectionStyle = style; }
    View* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View* view);
    View* selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(View* view);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Set by the table that shows the cell.
    void setSeparator(TableViewCellSeparatorStyle style, const QColor& color);

    void layoutSubviews() override;
    void drawOverlay(QPainter& painter, const Rect& rect) override;
    std::vector<Rect> overlayAreas() const override;

private:
    // The line along the bottom of the bounds that the separator fills.
    static Rect separatorArea(const Rect& bounds);
    void updateSelectionLook();

    TableViewCellStyle m_style;
    QString m_reuseIdentifier;
    View* m_contentView = nullptr;
    Label* m_textLabel = nullptr;
    Label* m_detailTextLabel = nullptr;
    ImageView* m_imageView = nullptr;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    View* m_accessoryView = nullptr;
    View* m_builtinAccessory = nullptr;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Blue;
    View* m_backgroundView = nullptr;
    View* m_selectedBackgroundView = nullptr;
    View* m_defaultSelectedBackground = nullptr;
    bool m_selected = false;
    bool m_highlighted = false;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::None;
    QColor m_separatorColor{224, 224, 224};
};

} // namespace platform::ui
