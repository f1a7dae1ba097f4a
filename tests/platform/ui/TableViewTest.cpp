/*
 * Drives a real table view inside the fixture's window and checks which rows it shows, how many
 * cells it keeps and what it tells its delegate. Small classes written here act as data source and
 * delegate at once; some also record the callbacks, so a test can compare the table's state with
 * what the source saw. The tests attach both roles, add the table to the window and then bring on
 * layout by a forced pass, a scroll or a tap. Positions are worked out by hand from the row,
 * header and footer heights, so a change to a height changes the expected numbers too.
 */
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Testing.h"

#include <set>

using namespace platform::ui;

namespace {
// A data source of numbered rows that counts the cells it had to make.
class Rows : public QObject, public TableViewDataSource, public TableViewDelegate {
public:
    explicit Rows(int count) : rows(count) {}
    // Read from the field at the time of the call, so a test resizes the list by setting rows and
    // then calling reloadData().
    int numberOfRowsInSection(TableView*, int) override { return rows; }
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& ip) override
    {
        // The identifier asked for here must match the one given to the new cell below. With
        // different ones no cell would come back for reuse, and made would climb with the rows
        // scrolled into view.
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = new TableViewCell(TableViewCellStyle::Default, "row");
            ++made;
        }
        // Set on reused cells as well as new ones, since a reused cell may still carry the text of
        // its former row.
        cell->textLabel()->setText(QString::number(ip.row));
        return cell;
    }
    // A negative height leaves the choice to the table, which takes 44 here. Row 0 is 100 high, so
    // row n after it starts at 100 + (n - 1) * 44; row 4, for example, starts at 232.
    double heightForRowAtIndexPath(TableView*, const IndexPath& ip) override { return ip.row == 0 ? 100 : -1; }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView*, const IndexPath& ip) override
    {
        // An empty result refuses the selection. The initial refusedRow of -1 matches no row, so
        // nothing is refused until a test sets it.
        if (ip.row == refusedRow)
            return std::nullopt;
        return ip;
    }
    void didSelectRowAtIndexPath(TableView*, const IndexPath& ip) override { selected.push_back(ip.row); }
    void didDeselectRowAtIndexPath(TableView*, const IndexPath& ip) override { deselected.push_back(ip.row); }
    void scrollViewWillBeginDragging(ScrollView*) override { ++dragging; }

    int rows;
    int made = 0;
    int dragging = 0;
    int refusedRow = -1;
    std::vector<int> selected;
    std::vector<int> deselected;
};

// Counts cells by parentage rather than visibility: a cell kept out of sight but still a direct
// child of the table is counted, which visibleCells() might not show.
int liveCells(TableView* table)
{
    return int(table->findChildren<TableViewCell*>(Qt::FindDirectChildrenOnly).size());
}

// Drops the section number, so it suits tables with a single section. The set is ordered, which
// lets callers take begin() as the topmost row.
std::set<int> visibleRows(TableView* table)
{
    std::set<int> out;
    for (const IndexPath& ip : table->indexPathsForVisibleRows())
        out.insert(ip.row);
    return out;
}
} // namespace

using TableViewTest = UiTest;

TEST_F(TableViewTest, ScrollingAThousandRowsReusesABoundedNumberOfCells)
{
    Rows rows(1000);
    auto* table = new TableView(Rect(0, 20, 1024, 748));
    table->setDataSource(&rows, &rows);
    table->setDelegate(&rows, &rows);
    window->addSubview(table);
    table->layoutIfNeeded();

    // Row 0 adds 100 and the other 999 rows 44 apiece, 44056 in all.
    EXPECT_EQ(table->contentSize().height, 100 + 999 * 44);
    // 748 / 44 is 17 full rows; the 2 added allow for rows cut at the top and bottom edges, giving
    // a bound of 19.
    const int perScreen = int(748 / 44) + 2;
    EXPECT_LE(int(table->visibleCells().size()), perScreen);
    EXPECT_EQ(*visibleRows(table).begin(), 0);

    int most = 0;
    for (int step = 0; step < 60; ++step) {
        // A drag of 700 is less than the 748 in view, so neighbouring stops overlap. Sixty of them
        // come to 42000, still short of the largest offset, 44056 - 748 = 43308, so the end does
        // not hold any drag back.
        uitest::dragScrollView(table, Point(0, 700));
        most = std::max(most, liveCells(table));
        // The rows in view are exactly those the offset shows.
        const auto shown = visibleRows(table);
        ASSERT_FALSE(shown.empty());
        const double top = table->contentOffset().y;
        // The point is in content coordinates: adding nothing but the offset names the row at the
        // table's top edge.
        const auto first = table->indexPathForRowAtPoint(Point(10, top));
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*shown.begin(), first->row);
        for (TableViewCell* cell : table->visibleCells())
            EXPECT_EQ(cell->textLabel()->text(),
                      QString::number(table->indexPathForCell(cell)->row));
    }
    EXPECT_EQ(rows.dragging, 60);
    EXPECT_GT(table->contentOffset().y, 40000);
    // Never more than about two screens of cells were alive, however far it scrolled.
    EXPECT_LE(most, 2 * perScreen);
    // Checked beside the live count because that alone would also pass if cells were steadily
    // deleted and made anew.
    EXPECT_LE(rows.made, 2 * perScreen);

    // The end: the last row shows and nothing scrolls past it once settled.
    table->scrollToRowAtIndexPath(IndexPath{0, 999}, TableViewScrollPosition::Bottom, false);
    EXPECT_TRUE(visibleRows(table).count(999));
    EXPECT_EQ(table->contentOffset().y, table->maximumContentOffset().y);
}

// A list emptied or reloaded shorter while it stood far down shows its rows,
// not the empty space past its new end.
TEST_F(TableViewTest, AListReloadedShorterThanItsOffsetRestsAtItsNewEnd)
{
    Rows rows(1000);
    auto* table = new TableView(Rect(0, 20, 1024, 748));
    table->setDataSource(&rows, &rows);
    table->setDelegate(&rows, &rows);
    window->addSubview(table);
    table->scrollToRowAtIndexPath(IndexPath{0, 999}, TableViewScrollPosition::Bottom, false);
    ASSERT_GT(table->contentOffset().y, 40000);

    rows.rows = 30;
    table->reloadData();
    // The reload alone does not place the rows; this pass does. With 30 rows the content is 100 +
    // 29 * 44 = 1376 high, so the offset must come down to 1376 - 748 = 628. Row 20 covers 936 to
    // 980 and is therefore in view with the last row.
    table->layoutIfNeeded();
    EXPECT_EQ(table->contentOffset().y, table->maximumContentOffset().y);
    EXPECT_TRUE(visibleRows(table).count(29));
    EXPECT_TRUE(visibleRows(table).count(20));

    rows.rows = 3;
    table->reloadData();
    table->layoutIfNeeded();
    // Three rows take 188, less than the table's height, so there is nothing to scroll and the
    // offset has to be 0, not negative.
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(visibleRows(table), (std::set<int>{0, 1, 2}));
}

TEST_F(TableViewTest, ATapSelectsTheRowUnderItAndADragDoesNot)
{
    Rows rows(50);
    auto* table = new TableView(Rect(0, 0, 600, 400));
    table->setDataSource(&rows, &rows);
    table->setDelegate(&rows, &rows);
    window->addSubview(table);
    table->layoutIfNeeded();

    TableViewCell* third = table->cellForRowAtIndexPath(IndexPath{0, 2});
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(uitest::tap(third));
    EXPECT_EQ(rows.selected, std::vector<int>{2});
    EXPECT_TRUE(third->isSelected());
    ASSERT_TRUE(table->indexPathForSelectedRow().has_value());
    EXPECT_EQ(table->indexPathForSelectedRow()->row, 2);

    // A drag that starts on a row scrolls instead of selecting.
    uitest::dragScrollView(table, Point(0, 100));
    EXPECT_EQ(rows.selected, std::vector<int>{2});
    // The list is 2256 high, so the drag is not cut short at the end. Row 2, from 144 to 188,
    // stays in view at this offset, which is why its cell pointer can still be checked below.
    EXPECT_EQ(table->contentOffset().y, 100);

    // Another row takes over the selection; a refused row changes nothing.
    ASSERT_TRUE(uitest::tap(table->cellForRowAtIndexPath(IndexPath{0, 4})));
    EXPECT_EQ(rows.deselected, std::vector<int>{2});
    EXPECT_EQ(rows.selected, (std::vector<int>{2, 4}));
    EXPECT_FALSE(third->isSelected());
    rows.refusedRow = 5;
    // The tap itself still succeeds, as it reaches the cell; the refusal shows in the unchanged
    // selection and callback lists.
    ASSERT_TRUE(uitest::tap(table->cellForRowAtIndexPath(IndexPath{0, 5})));
    EXPECT_EQ(rows.selected, (std::vector<int>{2, 4}));
    EXPECT_EQ(table->indexPathForSelectedRow()->row, 4);

    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
}

TEST_F(TableViewTest, SectionsHeadersAndFootersTakeTheirPlaceInTheLayout)
{
    class Sections : public QObject, public TableViewDataSource, public TableViewDelegate {
    public:
        int numberOfSectionsInTableView(TableView*) override { return 3; }
        // Sections hold 1, 2 and 3 rows, so a mix-up between section and row numbers shifts the
        // expected positions.
        int numberOfRowsInSection(TableView*, int s) override { return s + 1; }
        TableViewCell* cellForRowAtIndexPath(TableView*, const IndexPath&) override { return new TableViewCell(); }
        QString titleForHeaderInSection(TableView*, int s) override { return s == 1 ? QString() : "第" + QString::number(s) + "节"; }
        double heightForFooterInSection(TableView*, int s) override { return s == 2 ? 30 : -1; }
    };
    Sections data;
    auto* table = new TableView(Rect(0, 0, 300, 500));
    // Used for the rows because this delegate gives no row heights of its own.
    table->setRowHeight(50);
    auto* header = new View(Rect(0, 0, 300, 40));
    table->setTableHeaderView(header);
    table->setDataSource(&data, &data);
    table->setDelegate(&data, &data);
    window->addSubview(table);
    table->layoutIfNeeded();

    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 40, 300, 22));
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{0, 0}), Rect(0, 62, 300, 50));
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 0);  // no title, no header
    // Section 0 ends at 62 + 50 = 112. Section 1 has neither header nor footer, so its rows start
    // at 112 and 162.
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{1, 1}), Rect(0, 162, 300, 50));
    // Section 2 starts at 212 with a header of 22, then three rows from 234 to 384, and its footer
    // closes the content at 414.
    EXPECT_EQ(table->rectForFooterInSection(2), Rect(0, 384, 300, 30));
    EXPECT_EQ(table->contentSize().height, 414);
    EXPECT_NE(uitest::findViewWithText("第0节"), nullptr);
    EXPECT_EQ(table->indexPathForRowAtPoint(Point(5, 250)), (IndexPath{2, 0}));
    EXPECT_FALSE(table->indexPathForRowAtPoint(Point(5, 220)).has_value());  // a header, not a row
    EXPECT_FALSE(table->indexPathForRowAtPoint(Point(5, 400)).has_value());
    // Cells without a reuse identifier are not kept once they scroll away.
    table->reloadData();
    // Runs the pending deletions first, so the count is taken after the old cells are really gone.
    flushDeletes();
    EXPECT_EQ(table->reusableCellCount(), 0);
}

// A list reloaded (its answer arrived) gives up its rows and section headers
// until its next layout pass; a tap that comes in before that pass reaches
// what the reload lays out under it (a filter button in a header, a tile's
// button in a row), not the bare list.
TEST_F(TableViewTest, ATapRightAfterAReloadReachesWhatTheReloadLaysOut)
{
    class Tiles : public QObject, public TableViewDataSource, public TableViewDelegate {
    public:
        int numberOfRowsInSection(TableView*, int) override { return 20; }
        TableViewCell* cellForRowAtIndexPath(TableView*, const IndexPath& ip) override
        {
            // Made anew on every request and without an identifier, so a button reached after a
            // reload comes from a freshly built cell.
            auto* cell = new TableViewCell();
            cell->contentView()->addSubview(button(QStringLiteral("tile %1").arg(ip.row)));
            return cell;
        }
        View* viewForHeaderInSection(TableView*, int) override
        {
            auto* header = new View(Rect(0, 0, 600, 50));
            header->addSubview(button(QStringLiteral("filter")));
            return header;
        }
        double heightForHeaderInSection(TableView*, int) override { return 50; }
        Button* button(const QString& name)
        {
            auto* b = new Button(Rect(100, 5, 80, 30));
            // The name is captured by value because the handler runs long after the reference
            // passed in has ended.
            b->addTarget(this, [this, name](Control*, const Event*) { taps << name; }, ControlEventTouchUpInside);
            return b;
        }
        QStringList taps;
    };
    Tiles data;
    auto* table = new TableView(Rect(0, 100, 600, 400));
    table->setDataSource(&data, &data);
    table->setDelegate(&data, &data);
    window->addSubview(table);
    table->layoutIfNeeded();
    // Both screen points are taken before any reload, while the cell for row 2 still exists. The
    // point (140, 20) is the middle of a button that covers 100 to 180 across and 5 to 35 down.
    const struct {
        Point at;
        QString taker;
    } cases[] = {
        {uitest::screenPointOf(table, Point(140, 20)), QStringLiteral("filter")},
        {uitest::screenPointOf(table->cellForRowAtIndexPath(IndexPath{0, 2}), Point(140, 20)), QStringLiteral("tile 2")},
    };
    for (const auto& c : cases) {
        data.taps.clear();
        // No layout is forced between the reload and the tap. Adding a layoutIfNeeded() here would
        // hide the very case under test.
        table->reloadData();
        uitest::tapAt(c.at);
        // Comparing the whole list also catches a tap that is delivered twice or to a second
        // button.
        EXPECT_EQ(data.taps, QStringList{c.taker});
    }
}
