/*
 * Shows a list of words as table rows and sizes itself for a popover. Replacing the words does not
 * refresh the table: the owner sets them and then calls reloadData on tableView(), after which the
 * rows are read from the stored list.
 */
#include "Class/Controller/Search/AssociationWordsTableViewController.h"

#include "platform/ui/Label.h"

using namespace platform::ui;

AssociationWordsTableViewController::AssociationWordsTableViewController()
{
    setContentSizeForViewInPopover(Size(300, 270));
}

void AssociationWordsTableViewController::loadView()
{
    auto* table = new TableView(Rect(0, 0, 300, 270), TableViewStyle::Grouped);
    table->setRowHeight(kRowHeight);
    table->setDataSource(this, this);
    setView(table);
}

TableView* AssociationWordsTableViewController::tableView()
{
    // The cast holds because loadView makes the view a TableView.
    return static_cast<TableView*>(view());
}

void AssociationWordsTableViewController::setTableDelegate(TableViewDelegate* delegate, QObject* guard)
{
    tableView()->setDelegate(delegate, guard);
}

int AssociationWordsTableViewController::numberOfRowsInSection(TableView*, int)
{
    return int(m_associationWords.size());
}

TableViewCell* AssociationWordsTableViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    static const QString identifier = QStringLiteral("Cell");
    TableViewCell* cell = table->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCellStyle::Subtitle, identifier);
    // A row past the end gives an empty text, not an invalid read.
    cell->textLabel()->setText(m_associationWords.value(indexPath.row));
    return cell;
}
