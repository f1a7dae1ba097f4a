/*
 * Lays out a scrolling table from cached positions and keeps cells for the rows that cross the
 * visible bounds. Setters mark the geometry or the data as stale, and the next query or layout
 * goes through ensureGeometry(), which reloads or recomputes before positions are read.
 * layoutSubviews() then returns cells that left the bounds to the pool, asks the data source for
 * missing ones and places section headers and footers above them. Touches find their row through
 * the same cached positions, and the delegate may redirect or refuse the selection that follows.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <set>

namespace platform::ui {

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), m_style(style)
{
    setBackgroundColor(style == TableViewStyle::Grouped ? QColor(214, 217, 223) : QColor(Qt::white));
    // Grouped tables start with 10 point header and footer gaps in place of the 22 set in the
    // class, and computeGeometry() applies them even to sections without a title.
    if (style == TableViewStyle::Grouped) {
        m_headerHeight = 10;
        m_footerHeight = 10;
    }
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource* dataSource, QObject* guard)
{
    m_dataSource.set(dataSource, guard);
    // The data source is not asked from inside the setter: the flag makes the next
    // ensureGeometry() run reloadData(), which also drops the selection made with the old data.
    m_reloadPending = true;
    setNeedsLayout();
}

TableViewDataSource* TableView::dataSource() const
{
    return m_dataSource.get();
}

void TableView::setDelegate(TableViewDelegate* delegate, QObject* guard)
{
    m_tableDelegate.set(delegate, guard);
    // The base class keeps its own reference for scroll events, so both must be set together, with
    // the same guard.
    ScrollView::setDelegate(delegate, guard);
    // Heights may come from the delegate, so those computed with the previous one no longer hold.
    m_geometryValid = false;
    setNeedsLayout();
}

TableViewDelegate* TableView::tableDelegate() const
{
    return m_tableDelegate.get();
}

namespace {
// Puts a view into one of the owned slots and deletes the one it replaces. A negative index adds
// the view on top, zero puts it behind the other subviews, and a null view just empties the slot.
void replaceOwned(View* self, View*& slot, View* view, int index)
{
    // Setting the same view again must stop here, or the delete below would destroy the view that
    // is being set.
    if (slot == view)
        return;
    delete slot;
    slot = view;
    if (view) {
        if (index < 0)
            self->addSubview(view);
        else
            self->insertSubview(view, index);
    }
}
} // namespace

void TableView::setTableHeaderView(View* view)
{
    replaceOwned(this, m_tableHeader, view, -1);
    // The height of this view shifts the sections below it, so their cached tops are stale.
    m_geometryValid = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(View* view)
{
    replaceOwned(this, m_tableFooter, view, -1);
    m_geometryValid = false;
    setNeedsLayout();
}

void TableView::setBackgroundView(View* view)
{
    // Index 0 keeps the background behind the cells. It takes no room in the content, so the
    // geometry stays valid.
    replaceOwned(this, m_backgroundView, view, 0);
    setNeedsLayout();
}

// ---------------------------------------------------------------- data

void TableView::clearVisible()
{
    // Works on a copy with the member already emptied, so m_visible never lists a cell that has
    // gone back to the pool.
    const auto visible = m_visible;
    m_visible.clear();
    for (auto& [ip, cell] : visible)
        enqueue(cell);
    // Section views are not pooled: they are deleted here and made again by the next layout.
    for (auto* map : {&m_headers, &m_footers}) {
        for (auto& [s, v] : *map)
            delete v;
        map->clear();
    }
}

void TableView::reloadData()
{
    clearVisible();
    m_selected.reset();
    m_touchedRow.reset();
    // Cleared before the geometry is computed, because the data source may query the table while
    // it is being asked for counts. With the flag still set, such a query would enter reloadData()
    // again through ensureGeometry().
    m_reloadPending = false;
    computeGeometry();
    setNeedsLayout();
}

void TableView::reloadSections(const std::vector<int>&, TableViewRowAnimation)
{
    // Reloads the whole table whatever sections are named, which also clears the selection. Inside
    // a batch it does nothing, since endUpdates() reloads once at the end.
    if (m_updateDepth == 0)
        reloadData();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation)
{
    if (m_updateDepth > 0)
        return;
    // Heights may change with the rows: recompute, then give the rows new cells.
    for (const IndexPath& ip : paths) {
        // Rows out of view have no cell to give back and just take part in the new geometry.
        // Unlike reloadData(), this path keeps the selection, and the next layout marks the new
        // cell as selected.
        auto it = m_visible.find(ip);
        if (it != m_visible.end()) {
            TableViewCell* cell = it->second;
            m_visible.erase(it);
            enqueue(cell);
        }
    }
    computeGeometry();
    setNeedsLayout();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation)
{
    // The paths are not read: the new rows appear because the data source is asked for its counts
    // again, so it must already contain them when this is called.
    if (m_updateDepth == 0)
        reloadData();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation)
{
    // As with insertion, the data source must have dropped the rows before the call.
    if (m_updateDepth == 0)
        reloadData();
}

void TableView::beginUpdates()
{
    // Batches nest by counting: after two beginUpdates() calls the first endUpdates() only lowers
    // the depth from 2 to 1, and the second one reloads.
    ++m_updateDepth;
}

void TableView::endUpdates()
{
    // A call without a matching beginUpdates() is ignored, so the depth cannot become negative.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        // Keep the selection across the update.
        const auto selected = m_selected;
        reloadData();
        // reloadData() has just reset the selection, so it is put back afterwards. The layout
        // requested by the reload reads it when it hands out cells.
        m_selected = selected;
    }
}

void TableView::ensureGeometry()
{
    // A pending reload comes first because it includes computeGeometry(); stale geometry alone
    // keeps the cells and the selection.
    if (m_reloadPending)
        reloadData();
    else if (!m_geometryValid)
        computeGeometry();
}

void TableView::computeGeometry()
{
    // Set before the data source and delegate are called, so that a query they make on the table
    // does not start this computation again. Such a query sees just the sections finished so far.
    m_geometryValid = true;
    m_sections.clear();
    const double width = bounds().width();
    // Running content offset. For a plain section with a header title, no footer title and three
    // rows at the default sizes, the header takes 0 to 22, the rows start at 22, 66 and 110, the
    // footer has height 0 and the section ends at 154.
    double y = 0;
    if (m_tableHeader) {
        const double h = m_tableHeader->frame().height();
        m_tableHeader->setFrame(Rect(0, 0, width, h));
        y += h;
    }
    TableViewDataSource* ds = dataSource();
    TableViewDelegate* dg = tableDelegate();
    // Without a data source there are no sections, which is why ds needs no null check inside the
    // loop. A negative count is taken as zero.
    const int sections = ds ? std::max(0, ds->numberOfSectionsInTableView(this)) : 0;
    for (int s = 0; s < sections; ++s) {
        Section sec;
        sec.top = y;
        double hh = dg ? dg->heightForHeaderInSection(this, s) : -1;
        // A negative height falls back to the table's setting, but a plain section without a title
        // gets 0. A plain table whose delegate supplies a header view but no title must therefore
        // also return a height, or the view is not shown.
        if (hh < 0)
            hh = (m_style == TableViewStyle::Grouped || !ds->titleForHeaderInSection(this, s).isEmpty())
                ? m_headerHeight : 0;
        sec.headerHeight = hh;
        y += hh;
        const int rows = std::max(0, ds->numberOfRowsInSection(this, s));
        sec.rowTops.reserve(size_t(rows));
        sec.rowHeights.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            double h = dg ? dg->heightForRowAtIndexPath(this, IndexPath{s, r}) : -1;
            if (h < 0)
                h = m_rowHeight;
            // Tops are pushed in running order, so they ascend as long as heights are not
            // negative. The binary searches in this class rely on that.
            sec.rowTops.push_back(y);
            sec.rowHeights.push_back(h);
            y += h;
        }
        double fh = dg ? dg->heightForFooterInSection(this, s) : -1;
        if (fh < 0)
            fh = (m_style == TableViewStyle::Grouped || !ds->titleForFooterInSection(this, s).isEmpty())
                ? m_footerHeight : 0;
        sec.footerHeight = fh;
        y += fh;
        sec.bottom = y;
        m_sections.push_back(std::move(sec));
    }
    if (m_tableFooter) {
        const double h = m_tableFooter->frame().height();
        m_tableFooter->setFrame(Rect(0, y, width, h));
        y += h;
    }
    setContentSize(Size(width, y));
}

int TableView::numberOfSections()
{
    ensureGeometry();
    return int(m_sections.size());
}

int TableView::numberOfRowsInSection(int section)
{
    ensureGeometry();
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return int(m_sections[size_t(section)].rowTops.size());
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip)
{
    ensureGeometry();
    // An unknown section or row gives an empty rectangle rather than an error;
    // scrollToRowAtIndexPath() uses that to ignore such paths.
    if (ip.section < 0 || ip.section >= int(m_sections.size()))
        return Rect();
    const Section& s = m_sections[size_t(ip.section)];
    if (ip.row < 0 || ip.row >= int(s.rowTops.size()))
        return Rect();
    return Rect(0, s.rowTops[size_t(ip.row)], bounds().width(), s.rowHeights[size_t(ip.row)]);
}

Rect TableView::rectForSection(int section)
{
    ensureGeometry();
    if (section < 0 || section >= int(m_sections.size()))
        return Rect();
    const Section& s = m_sections[size_t(section)];
    return Rect(0, s.top, bounds().width(), s.bottom - s.top);
}

Rect TableView::rectForHeaderInSection(int section)
{
    ensureGeometry();
    if (section < 0 || section >= int(m_sections.size()))
        return Rect();
    const Section& s = m_sections[size_t(section)];
    return Rect(0, s.top, bounds().width(), s.headerHeight);
}

Rect TableView::rectForFooterInSection(int section)
{
    ensureGeometry();
    if (section < 0 || section >= int(m_sections.size()))
        return Rect();
    const Section& s = m_sections[size_t(section)];
    return Rect(0, s.bottom - s.footerHeight, bounds().width(), s.footerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p)
{
    ensureGeometry();
    for (size_t si = 0; si < m_sections.size(); ++si) {
        const Section& s = m_sections[si];
        if (p.y < s.top || p.y >= s.bottom)
            continue;
        // Finds the first row that starts below the point; the row before it is the candidate.
        // With tops 22, 66 and 110, y = 70 stops at 110, so row 1 is tested and matches because 70
        // < 66 + 44. A point in the section header stops at the first row and gives no row.
        auto it = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), p.y);
        if (it == s.rowTops.begin())
            return std::nullopt;
        const size_t r = size_t(it - s.rowTops.begin()) - 1;
        // Fails for a point in the section footer, which lies past the end of the last row.
        if (p.y < s.rowTops[r] + s.rowHeights[r])
            return IndexPath{int(si), int(r)};
        return std::nullopt;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- cells

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->second.empty())
        return nullptr;
    // Takes the cell pooled last. It is out of the pool from here on, so a second request in the
    // same pass cannot receive it too.
    TableViewCell* cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

int TableView::reusableCellCount() const
{
    int n = 0;
    for (auto& [id, cells] : m_pool)
        n += int(cells.size());
    return n;
}

void TableView::enqueue(TableViewCell* cell)
{
    if (!cell)
        return;
    // A cell may leave the view while a touch holds it, and it must not return highlighted for
    // another row.
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    // Without an identifier no request could ask for the cell by kind, so it is not pooled.
    // deleteLater() keeps it alive until control returns to the event loop, in case a caller up
    // the stack still uses it.
    if (cell->reuseIdentifier().isEmpty()) {
        cell->deleteLater();
        return;
    }
    // The pool holds plain pointers; having the table as QObject parent is what deletes waiting
    // cells along with it.
    cell->setParent(this);
    auto& list = m_pool[cell->reuseIdentifier()];
    // A cell listed twice could be handed out for two rows at once.
    if (std::find(list.begin(), list.end(), cell) == list.end())
        list.push_back(cell);
}

std::vector<TableViewCell*> TableView::visibleCells()
{
    // Lays out first so that the answer matches the current offset and data. The map order makes
    // the result run by section, then by row.
    layoutIfNeeded();
    std::vector<TableViewCell*> out;
    for (auto& [ip, cell] : m_visible)
        out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : m_visible)
        out.push_back(ip);
    return out;
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& ip)
{
    layoutIfNeeded();
    auto it = m_visible.find(ip);
    return it == m_visible.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const
{
    // Searches the cells in view without laying out, so a pooled cell gives no path.
    for (auto& [ip, c] : m_visible)
        if (c == cell)
            return ip;
    return std::nullopt;
}

View* TableView::headerViewForSection(int section) const
{
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second;
}

void TableView::layoutSubviews()
{
    // The data source and delegate called below may query the table, and those queries ask for
    // layout again. The nested call returns here and the outer pass finishes the work.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // Callbacks may delete the table; this pointer then reads null and the pass returns without
    // touching members.
    QPointer<TableView> self(this);
    ensureGeometry();
    const Rect visible = bounds();
    if (m_backgroundView)
        m_backgroundView->setFrame(visible);
    std::set<IndexPath> needed;
    for (size_t si = 0; si < m_sections.size(); ++si) {
        const Section& s = m_sections[si];
        if (s.bottom <= visible.minY() || s.top >= visible.maxY())
            continue;
        // Starts at the last row whose top is at or above the upper edge instead of walking from
        // row 0. With tops 22, 66 and 110 and an upper edge of 70, the loop starts at row 1, which
        // is partly in view.
        auto it = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), visible.minY());
        size_t r = it == s.rowTops.begin() ? 0 : size_t(it - s.rowTops.begin()) - 1;
        for (; r < s.rowTops.size() && s.rowTops[r] < visible.maxY(); ++r)
            if (s.rowTops[r] + s.rowHeights[r] > visible.minY() && s.rowHeights[r] > 0)
                needed.insert(IndexPath{int(si), int(r)});
    }
    // Cells that left the view are pooled before new ones are requested, so the data source can
    // reuse them in this same pass.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!needed.count(it->first)) {
            TableViewCell* cell = it->second;
            it = m_visible.erase(it);
            enqueue(cell);
        } else {
            ++it;
        }
    }
    TableViewDataSource* ds = dataSource();
    // New cells go in at the bottom of the stack, just above the background if there is one, so
    // they do not cover headers and footers.
    const int cellIndex = m_backgroundView ? 1 : 0;
    for (const IndexPath& ip : needed) {
        const Rect rowRect = rectForRowAtIndexPath(ip);
        auto found = m_visible.find(ip);
        if (found != m_visible.end()) {
            found->second->setFrame(rowRect);
            continue;
        }
        // The data source can vanish with its guard after the geometry was computed. Leaving the
        // loop rather than the method still lays out the section views and clears m_inLayout.
        if (!ds)
            break;
        TableViewCell* cell = ds->cellForRowAtIndexPath(this, ip);
        if (!self)
            return;
        // A null cell leaves the row blank, and the next layout asks for it again.
        if (!cell)
            continue;
        // A pooled cell handed out directly leaves the pool.
        auto& pool = m_pool[cell->reuseIdentifier()];
        pool.erase(std::remove(pool.begin(), pool.end(), cell), pool.end());
        m_visible[ip] = cell;
        cell->setFrame(rowRect);
        cell->setSeparator(m_separatorStyle, m_separatorColor);
        // Selection belongs to the row, not the cell, so a reused cell gets its state set in both
        // directions.
        cell->setSelected(m_selected && *m_selected == ip);
        if (cell->superview() != this)
            insertSubview(cell, cellIndex);
        // Called once the frame, separator and selection are set, so changes the delegate makes to
        // the cell are not overwritten by this pass.
        if (TableViewDelegate* dg = tableDelegate())
            dg->willDisplayCell(this, cell, ip);
        if (!self)
            return;
    }
    layoutSupplementary(true, visible);
    layoutSupplementary(false, visible);
    // Section views were raised during their own layout, so the table header is raised last to
    // stay above a pinned one.
    if (m_tableHeader)
        bringSubviewToFront(m_tableHeader);
    m_inLayout = false;
}

// Tries the delegate's view first, then builds a label from the data source's title. Null means
// neither exists, and the section keeps its header or footer height as an empty gap.
View* TableView::makeSupplementaryView(int section, bool header)
{
    TableViewDelegate* dg = tableDelegate();
    View* v = dg ? (header ? dg->viewForHeaderInSection(this, section) : dg->viewForFooterInSection(this, section))
                 : nullptr;
    if (v)
        return v;
    TableViewDataSource* ds = dataSource();
    const QString title = ds ? (header ? ds->titleForHeaderInSection(this, section)
                                       : ds->titleForFooterInSection(this, section))
                             : QString();
    if (title.isEmpty())
        return nullptr;
    const Section& sec = m_sections[size_t(section)];
    const double height = header ? sec.headerHeight : sec.footerHeight;
    auto* box = new View(Rect(0, 0, bounds().width(), height));
    // Leaves 12 points on both sides: in a table 320 wide the label is 296 wide.
    auto* label = new Label(Rect(12, 0, bounds().width() - 24, height));
    label->setText(title);
    label->setBackgroundColor(QColor());
    if (m_style == TableViewStyle::Plain) {
        // Slightly translucent, so rows passing under a pinned header show through.
        box->setBackgroundColor(QColor(160, 170, 182, 230));
        label->setTextColor(Qt::white);
        label->setFont(fonts::boldSystemFont(17));
        label->setShadowColor(QColor(0, 0, 0, 90));
    } else {
        label->setTextColor(QColor(76, 86, 108));
        label->setFont(fonts::boldSystemFont(header ? 17 : 15));
    }
    label->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    box->addSubview(label);
    return box;
}

void TableView::layoutSupplementary(bool header, const Rect& visible)
{
    auto& views = header ? m_headers : m_footers;
    for (size_t si = 0; si < m_sections.size(); ++si) {
        const int s = int(si);
        const Section& sec = m_sections[si];
        const double h = header ? sec.headerHeight : sec.footerHeight;
        Rect r = header ? Rect(0, sec.top, bounds().width(), h)
                        : Rect(0, sec.bottom - h, bounds().width(), h);
        if (header && m_style == TableViewStyle::Plain && h > 0) {
            // Plain tables keep the header of the section in view at the top.
            const double pinned = visible.minY() + contentInset().top;
            // For a section from 100 to 500 with a 22 point header and no footer, a pinned line at
            // 300 puts the header at 300. At 490 it stops at 478, so the end of the section pushes
            // it out instead of letting it cover the next one.
            r.origin.y = std::min(std::max(sec.top, pinned), sec.bottom - sec.footerHeight - h);
            r.origin.y = std::max(r.origin.y, sec.top);
        }
        const bool show = h > 0 && r.maxY() > visible.minY() && r.minY() < visible.maxY();
        auto it = views.find(s);
        if (!show) {
            if (it != views.end()) {
                // Views out of sight are deleted, not pooled, so the delegate or the title is
                // asked again when the section returns.
                delete it->second;
                views.erase(it);
            }
            continue;
        }
        View* v = it != views.end() ? it->second : nullptr;
        if (!v) {
            v = makeSupplementaryView(s, header);
            if (!v)
                continue;
            views[s] = v;
            addSubview(v);
        }
        v->setFrame(r);
        bringSubviewToFront(v);
    }
}

void TableView::didScroll()
{
    // Cells are laid out before the base class handles the scroll, so the rows already match the
    // new offset when it runs.
    setNeedsLayoutAfterScroll();
    layoutIfNeeded();
    ScrollView::didScroll();
}

void TableView::boundsSizeChanged(Size oldSize)
{
    // Row tops do not depend on the table's height, so a change of width alone makes them stale.
    // The delegate is then asked again and may answer with heights that suit the new width.
    if (oldSize.width != bounds().width())
        m_geometryValid = false;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated)
{
    const Rect r = rectForRowAtIndexPath(ip);
    if (r.isEmpty() && r.height() == 0)
        return;
    const double h = bounds().height();
    Point off = contentOffset();
    switch (position) {
    case TableViewScrollPosition::Top:
        off.y = r.minY();
        break;
    case TableViewScrollPosition::Middle:
        // Puts the row's middle at the middle of the view: a row from 440 to 484 in a view 400
        // high gives 462 - 200 = 262.
        off.y = r.midY() - h / 2;
        break;
    case TableViewScrollPosition::Bottom:
        off.y = r.maxY() - h;
        break;
    case TableViewScrollPosition::None:
        scrollRectToVisible(r, animated);
        return;
    }
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    // Rows near either end cannot reach the requested position, so the offset stops at the scroll
    // limits.
    off.y = std::clamp(off.y, lo.y, hi.y);
    setContentOffset(off, animated);
}

// ---------------------------------------------------------------- selection

void TableView::selectRowAtIndexPath(const IndexPath& ip, bool animated, TableViewScrollPosition position)
{
    if (m_selected && !(*m_selected == ip))
        if (TableViewCell* old = cellForRowAtIndexPath(*m_selected))
            old->setSelected(false, animated);
    // Stored before the cell is looked up, because that lookup may run a layout that creates the
    // cell and reads m_selected. A row out of view gets its selected look when it scrolls in. The
    // delegate is not told.
    m_selected = ip;
    if (TableViewCell* cell = cellForRowAtIndexPath(ip))
        cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated)
{
    // A path other than the selected one is ignored, so a late call cannot clear a newer
    // selection.
    if (!m_selected || !(*m_selected == ip))
        return;
    m_selected.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(ip))
        cell->setSelected(false, animated);
}

void TableView::touchesBegan(const TouchSet& touches, const Event*)
{
    Touch* t = touches.anyObject();
    if (!t || !m_allowsSelection)
        return;
    // Remembers the row for touchesEnded(); a touch on a header, a footer or empty space leaves it
    // unset.
    m_touchedRow = indexPathForRowAtPoint(t->locationInView(this));
    if (m_touchedRow)
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_touchedRow))
            cell->setHighlighted(true);
}

// Moving does not change the highlight; touchesEnded() compares the rows at the start and the end.
void TableView::touchesMoved(const TouchSet&, const Event*) {}

void TableView::touchesEnded(const TouchSet& touches, const Event*)
{
    Touch* t = touches.anyObject();
    if (!t || !m_touchedRow)
        return;
    const IndexPath touched = *m_touchedRow;
    // The row is copied and the member cleared before the delegate is called, so the touch is over
    // whatever the callbacks do.
    m_touchedRow.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(touched))
        cell->setHighlighted(false);
    const auto now = indexPathForRowAtPoint(t->locationInView(this));
    // Lifting the finger over another row, or over none, selects nothing.
    if (!now || !(*now == touched))
        return;
    QPointer<TableView> self(this);
    std::optional<IndexPath> target = touched;
    if (TableViewDelegate* dg = tableDelegate())
        target = dg->willSelectRowAtIndexPath(this, touched);
    if (!self || !target)
        return;
    // The old row is deselected and reported before the new one is selected. Tapping the selected
    // row again skips this block but still reports a selection below.
    if (m_selected && !(*m_selected == *target)) {
        const IndexPath old = *m_selected;
        deselectRowAtIndexPath(old, false);
        if (TableViewDelegate* dg = tableDelegate())
            dg->didDeselectRowAtIndexPath(this, old);
        if (!self)
            return;
    }
    selectRowAtIndexPath(*target, false);
    // Comes last because the delegate may delete the table here; no member is read afterwards.
    if (TableViewDelegate* dg = tableDelegate())
        dg->didSelectRowAtIndexPath(this, *target);
}

void TableView::touchesCancelled(const TouchSet&, const Event*)
{
    if (!m_touchedRow)
        return;
    if (TableViewCell* cell = cellForRowAtIndexPath(*m_touchedRow))
        cell->setHighlighted(false);
    m_touchedRow.reset();
}

} // namespace platform::ui
