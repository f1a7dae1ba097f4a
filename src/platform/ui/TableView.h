/*
 * Declares the table together with the data source that supplies counts and cells, the delegate
 * that adjusts heights, views and selection, and the index paths that address rows. The table
 * pulls what it needs: counts and heights when geometry is computed, cells during layout.
 * Geometry, cells in view, pooled cells and selection are kept apart, so one can be renewed
 * without losing the others. Data must be changed before the table is told to reload or update,
 * since it reads the new state from the data source.
 */
#pragma once
// A table: rows in sections, each row a cell handed out by the data source,
// with section headers and footers, a table header and footer view, and
// selection. Only the rows in view have cells; rows that scroll away give
// their cells back to a pool from which the data source takes them again by
// reuse identifier, so the number of live cells stays bounded however long
// the table is.
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <map>
#include <optional>
#include <vector>

namespace platform::ui {

class TableView;

// Address of a row, also used as the key of ordered maps and sets. Both numbers count from zero.
struct IndexPath {
    int section = 0;
    int row = 0;
    // Takes the row first, the reverse of the member order: forRow(3, 1) is section 1, row 3.
    static IndexPath forRow(int row, int section) { return IndexPath{section, row}; }
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend bool operator<(const IndexPath& a, const IndexPath& b)
    {
        // Sections compare first, so {0, 9} comes before {1, 0}. Iterating m_visible therefore
        // follows the table from top to bottom.
        return a.section != b.section ? a.section < b.section : a.row < b.row;
    }
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView* table) { Q_UNUSED(table); return 1; }
    // Asked whenever geometry is computed, not just on a reload; a negative count is taken as
    // zero.
    virtual int numberOfRowsInSection(TableView* table, int section) = 0;
    // Called during layout for a row that comes into view without a cell. An implementation
    // normally tries dequeueReusableCellWithIdentifier() first and makes a new cell when that
    // returns null. Returning null leaves the row blank.
    virtual TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath) = 0;
    // The title also decides the height: in a plain table an empty one gives the header no room
    // unless the delegate returns a height.
    virtual QString titleForHeaderInSection(TableView* table, int section)
    {
        Q_UNUSED(table); Q_UNUSED(section); return QString();
    }
    virtual QString titleForFooterInSection(TableView* table, int section)
    {
        Q_UNUSED(table); Q_UNUSED(section); return QString();
    }
};

// Heights: a negative answer means the delegate leaves the height to the
// table's own setting (rowHeight, sectionHeaderHeight, sectionFooterHeight).
class TableViewDelegate : public ScrollViewDelegate {
public:
    // Asked for rows out of view too, each time geometry is computed, so a slow answer costs time
    // in proportion to the length of the table.
    virtual double heightForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
    {
        Q_UNUSED(table); Q_UNUSED(indexPath); return -1;
    }
    // Zero removes the header: a view is not requested for a header without height.
    virtual double heightForHeaderInSection(TableView* table, int section)
    {
        Q_UNUSED(table); Q_UNUSED(section); return -1;
    }
    virtual double heightForFooterInSection(TableView* table, int section)
    {
        Q_UNUSED(table); Q_UNUSED(section); return -1;
    }
    // The views are owned by the table once handed over.
    virtual View* viewForHeaderInSection(TableView* table, int section)
    {
        Q_UNUSED(table); Q_UNUSED(section); return nullptr;
    }
    // Null falls back to the data source's title. The view is requested anew whenever the footer
    // comes back into view.
    virtual View* viewForFooterInSection(TableView* table, int section)
    {
        Q_UNUSED(table); Q_UNUSED(section); return nullptr;
    }
    // Called when a cell is given to a row, not on later layouts that merely move it.
    virtual void willDisplayCell(TableView* table, TableViewCell* cell, const IndexPath& indexPath)
    {
        Q_UNUSED(table); Q_UNUSED(cell); Q_UNUSED(indexPath);
    }
    // The row to select instead, or nothing to refuse the selection.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView* table, const IndexPath& indexPath)
    {
        Q_UNUSED(table); return indexPath;
    }
    // Reports selections made by touch; selectRowAtIndexPath() does not call it.
    virtual void didSelectRowAtIndexPath(TableView* table, const IndexPath& indexPath)
    {
        Q_UNUSED(table); Q_UNUSED(indexPath);
    }
    // Sent before the new row is selected when a touch moves the selection, and not for
    // deselection in code.
    virtual void didDeselectRowAtIndexPath(TableView* table, const IndexPath& indexPath)
    {
        Q_UNUSED(table); Q_UNUSED(indexPath);
    }
};

// Plain pins the header of the section in view to the top; Grouped lets headers scroll with their
// rows.
enum class TableViewStyle { Plain, Grouped };
// None scrolls no further than needed to show the row, but passed to selectRowAtIndexPath() it
// means no scrolling.
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle };

// A cell known to the table is either in m_visible, shown for one row, or in m_pool, waiting.
// Between dequeuing and being returned for a row it is in neither.
class TableView : public ScrollView {
    Q_OBJECT
public:
    explicit TableView(const Rect& frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }
    // Not owned; with a guard, one whose guard is gone is not asked.
    void setDataSource(TableViewDataSource* dataSource, QObject* guard = nullptr);
    TableViewDataSource* dataSource() const;
    // Also becomes the scroll view's delegate, so one object receives both kinds of call.
    void setDelegate(TableViewDelegate* delegate, QObject* guard = nullptr);
    TableViewDelegate* tableDelegate() const;

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h) { m_rowHeight = h; m_geometryValid = false; setNeedsLayout(); }
    double sectionHeaderHeight() const { return m_headerHeight; }
    void setSectionHeaderHeight(double h) { m_headerHeight = h; m_geometryValid = false; setNeedsLayout(); }
    double sectionFooterHeight() const { return m_footerHeight; }
    void setSectionFooterHeight(double h) { m_footerHeight = h; m_geometryValid = false; setNeedsLayout(); }
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { m_separatorStyle = s; setNeedsLayout(); }
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& c) { m_separatorColor = c; }
    bool allowsSelection() const { return m_allowsSelection; }
    // Checked when a touch begins; selection in code works regardless.
    void setAllowsSelection(bool on) { m_allowsSelection = on; }

    // Owned by the table.
    View* tableHeaderView() const { return m_tableHeader; }
    // The view keeps its height but is given the table's width. Setting another view, or null,
    // deletes the previous one.
    void setTableHeaderView(View* view);
    View* tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(View* view);
    View* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View* view);

    // Asks the data source again for everything; cells in view go back to the pool.
    void reloadData();
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation = TableViewRowAnimation::None);
    // Renews the cells of the named rows and recomputes heights, keeping the selection and the
    // other cells.
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation animation = TableViewRowAnimation::None);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation animation = TableViewRowAnimation::None);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation animation = TableViewRowAnimation::None);
    // Until the matching endUpdates(), the reload, insert and delete calls for rows and sections
    // do nothing; the outermost endUpdates() reloads the table and keeps the selection.
    void beginUpdates();
    void endUpdates();

    // A pooled cell of the identifier, prepared for reuse; null when none waits.
    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);
    int reusableCellCount() const;

    // The queries from here on that are not const may reload data or lay out cells before they
    // answer.
    int numberOfSections();
    int numberOfRowsInSection(int section);
    std::vector<TableViewCell*> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // Null when the row is out of view, even if it exists.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    // Null when the header is out of view, since such views are deleted.
    View* headerViewForSection(int section) const;
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated,
                              TableViewScrollPosition position = TableViewScrollPosition::None);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

protected:
    void didScroll() override;
    void boundsSizeChanged(Size oldSize) override;

private:
    // Cached positions of one section in content coordinates. From top to bottom come the header,
    // the rows and the footer, so bottom - footerHeight is where the footer starts.
    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        // Runs parallel to rowHeights, one entry a row, and must ascend for the binary searches.
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        double bottom = 0;
    };
    void ensureGeometry();
    void computeGeometry();
    void enqueue(TableViewCell* cell);
    View* makeSupplementaryView(int section, bool header);
    void layoutSupplementary(bool header, const Rect& visible);
    void clearVisible();

    TableViewStyle m_style;
    WeakRef<TableViewDataSource> m_dataSource;
    WeakRef<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = 44;
    // Used where the delegate gives no height; the constructor lowers both this and the footer
    // height to 10 for grouped tables.
    double m_headerHeight = 22;
    double m_footerHeight = 22;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    QColor m_separatorColor{224, 224, 224};
    bool m_allowsSelection = true;
    View* m_tableHeader = nullptr;
    View* m_tableFooter = nullptr;
    View* m_backgroundView = nullptr;
    // False means positions must be recomputed while cells and selection remain good.
    bool m_geometryValid = false;
    // The stronger of the two flags: everything is fetched again. It starts true so that the first
    // query or layout loads the table.
    bool m_reloadPending = true;
    int m_updateDepth = 0;
    std::vector<Section> m_sections;
    std::map<IndexPath, TableViewCell*> m_visible;
    // Keyed by section, holding just the views now in sight; the footers work the same way.
    std::map<int, View*> m_headers;
    std::map<int, View*> m_footers;
    // Waiting cells by reuse identifier, taken from the back. A list may be empty once its cells
    // are handed out.
    std::map<QString, std::vector<TableViewCell*>> m_pool;
    // Kept by row rather than by cell, so it survives the row scrolling out of view.
    std::optional<IndexPath> m_selected;
    // Set from the start of a touch on a row until it ends or is cancelled, or until a reload.
    std::optional<IndexPath> m_touchedRow;
    bool m_inLayout = false;
};

} // namespace platform::ui
