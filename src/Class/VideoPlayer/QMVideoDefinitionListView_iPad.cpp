/*
 * Draws the definition menu as a table inside the base class's content view. attachToView works
 * out the frame from the anchor and then lets the base class attach; layoutDefinitionListView
 * sizes the content view and background first and centres the table in it afterwards. Row count,
 * cell creation and taps each read the item's list through definitions(), so a row number means
 * the same definition in all three. The chosen type is kept through the base class, while
 * m_selectedIndex remembers the marked row so that the next choice can unmark it.
 */
#include "Class/VideoPlayer/QMVideoDefinitionListView_iPad.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

// ---------------------------------------------------------------- cell

QMVideoDefinitionCell::QMVideoDefinitionCell(int definitionType)
    : TableViewCell(TableViewCellStyle::Default, QStringLiteral("QMVideoDefinitionCell")),
      m_definitionType(definitionType)
{
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // Runs after the initialiser list has stored the definition type, because the label's text is
    // made from it.
    layoutTitleLabel();
}

void QMVideoDefinitionCell::layoutTitleLabel()
{
    // Repeated calls keep the first label, so a cell has a single title.
    if (m_titleLabel)
        return;
    m_titleLabel = new Label(Rect(0, 0, 108, 52));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setFont(fonts::systemFont(16));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setText(DefinitionStr(m_definitionType));
    contentView()->addSubview(m_titleLabel);
    refreshColour();
}

// The mark wins over the touch: a marked row stays red while pressed, and an unmarked one turns
// dark red and goes back to grey on release.
void QMVideoDefinitionCell::refreshColour()
{
    if (!m_titleLabel)
        return;
    if (m_marked)
        m_titleLabel->setTextColor(Qt::red);
    else if (m_touched)
        m_titleLabel->setTextColor(QColor(165, 35, 35));
    else
        m_titleLabel->setTextColor(QColor(172, 174, 182));
}

void QMVideoDefinitionCell::selectedDefinition(bool marked)
{
    m_marked = marked;
    refreshColour();
}

void QMVideoDefinitionCell::setHighlighted(bool highlighted, bool animated)
{
    TableViewCell::setHighlighted(highlighted, animated);
    m_touched = highlighted;
    refreshColour();
}

// ---------------------------------------------------------------- list

QMVideoDefinitionListView_iPad::QMVideoDefinitionListView_iPad(const QMPlayerVideoItemPtr& item)
    : QMVideoDefinitionListView(item)
{
}

QList<int> QMVideoDefinitionListView_iPad::definitions() const
{
    // Without an item the list is empty, and the menu's height becomes 0.
    return videoItem() ? videoItem()->playableDefinitionsList() : QList<int>();
}

void QMVideoDefinitionListView_iPad::attachToView(View* container, View* anchor)
{
    if (!container || !anchor)
        return;
    // The menu ends 10 points below the anchor's top edge and is centred on it. With three
    // definitions and an anchor 60 wide, the height is 180, x starts at -27 and y at -170, both
    // relative to the anchor.
    const double height = 60.0 * definitions().size();
    setFrame(Rect(0, 0, 114, height));
    double x = (anchor->frame().size.width - 114) / 2;
    double y = 10 - height;
    // Adds up the origins from the anchor to just below the container, which turns the offset into
    // container coordinates.
    for (View* v = anchor; v && v != container; v = v->superview()) {
        x += v->frame().origin.x;
        y += v->frame().origin.y;
    }
    setOrigin(Point(x, y));
    QMVideoDefinitionListView::attachToView(container, anchor);
}

void QMVideoDefinitionListView_iPad::layoutDefinitionListView()
{
    layoutBG();
    layoutDefinitionsList();
}

void QMVideoDefinitionListView_iPad::layoutBG()
{
    const int count = int(definitions().size());
    // Each definition counts 60 points here but its row is 52 high. Three definitions give 180
    // against 156, which leaves the table 12 points above and below, and 3 at each side.
    setSize(Size(114, 60.0 * count));
    contentView()->setFrame(bounds());
    // Tag 1 identifies the background, so a second call only resizes it through its autoresizing
    // mask.
    if (!contentView()->viewWithTag(1)) {
        auto* background = new ImageView(contentView()->bounds());
        background->setImage(Image::named(QStringLiteral("PlayerFullScreen-ClaritySettingBg.png"))
                                 .resizable(EdgeInsets(20, 20, 20, 20)));
        background->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        background->setTag(1);
        contentView()->insertSubview(background, 0);
    }
}

void QMVideoDefinitionListView_iPad::layoutDefinitionsList()
{
    // The table is built once with the row count of that moment; later calls leave its frame
    // alone.
    if (m_table)
        return;
    const int count = int(definitions().size());
    const Rect b = contentView()->bounds();
    m_table = new TableView(Rect((b.size.width - 108) / 2, (b.size.height - 52.0 * count) / 2, 108, 52.0 * count));
    m_table->setRowHeight(52);
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    m_table->setSeparatorColor(QColor(90, 90, 90));
    m_table->setScrollEnabled(false);
    m_table->setCornerRadius(10);
    m_table->setDataSource(this, this);
    m_table->setDelegate(this, this);
    contentView()->addSubview(m_table);
    m_table->reloadData();
}

int QMVideoDefinitionListView_iPad::numberOfRowsInSection(TableView*, int)
{
    return int(definitions().size());
}

double QMVideoDefinitionListView_iPad::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return 52;
}

TableViewCell* QMVideoDefinitionListView_iPad::cellForRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    // QList::value gives 0 for a row outside the list instead of failing.
    const int definition = definitions().value(indexPath.row);
    auto* cell = new QMVideoDefinitionCell(definition);
    // A fresh cell carries no mark, so the mark is set here, and the row is noted for the later
    // unmarking.
    if (definition == selectedVideoDefinitionType()) {
        cell->selectedDefinition(true);
        m_selectedIndex = indexPath;
    }
    return cell;
}

void QMVideoDefinitionListView_iPad::didSelectRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    const int definition = definitions().value(indexPath.row);
    if (definition == selectedVideoDefinitionType())
        return;
    // Stored before the cells are touched, so a cell created from here on compares against the new
    // type.
    setSelectedVideoDefinitionType(definition);
    if (auto* cell = qobject_cast<QMVideoDefinitionCell*>(table->cellForRowAtIndexPath(indexPath)))
        cell->selectedDefinition(true);
    // Still the previous row at this point; it is empty when no cell matched the earlier type.
    // Going from row 0 to row 2 marks 2, unmarks 0 and then stores 2.
    if (m_selectedIndex) {
        table->deselectRowAtIndexPath(*m_selectedIndex, false);
        if (auto* old = qobject_cast<QMVideoDefinitionCell*>(table->cellForRowAtIndexPath(*m_selectedIndex)))
            old->selectedDefinition(false);
    }
    m_selectedIndex = indexPath;
    // Comes last, when type, marks and index already agree.
    didSlectedVideoDefinition();
}
