/*
 * Turns the channel's sort and category filters into a bar of two title groups, asks the data
 * centre for the ranked list and lays the albums out one to a row. The index array, set up from
 * the filters' defaults, ties this together: the bar shows it, and the request takes the video
 * type from its second entry. Cells are made empty and get their album just before they are shown.
 */
#include "Class/Controller/viewController/RankVideoViewController.h"

#include "Class/View/BaseView/ChannelCustomCellForRank.h"
#include "Class/View/CustomView/categorySortGrpView.h"
#include "Class/View/OtherViews/RefreshTableHeaderView.h"
#include "modules/DataCenter/DataCenter/DataCenter+RankVideoExtend.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewControllerRegistry.h"

using namespace platform::ui;

namespace {
constexpr double kRankRowHeight = 200;
// Serves both as the bar's height and as the room the list gains without a bar, so the two stay
// equal.
constexpr double kRankBarHeight = 55;
const char* const kRankCellIdentifier = "RankCustomCell";
} // namespace

void RankVideoViewController::registerTabPage()
{
    registry::registerClass(QStringLiteral("RankVideoViewController"), [] { return new RankVideoViewController(); });
}

// Entry 0 of the index array is the ranking choice and entry 1 the category. With indexes {0, 2}
// and filter values "1", "2", "3" the result is 3. A missing second entry counts as index 0; a
// missing filter or an index outside the values gives 2.
int RankVideoViewController::getCurrentVideoType() const
{
    const ChannelItemPtr channel = channelItem();
    const ChannelFilterList filters = channel ? channel->filterItems : ChannelFilterList();
    const std::vector<int>& head = headIndexArray();
    if (filters.isEmpty() || !filters.first() || head.empty())
        return 2;
    const int index = head.size() >= 2 ? head[1] : 0;
    const QStringList& values = filters.first()->subFilterValues;
    return index >= 0 && index < values.size() ? values.at(index).toInt() : 2;
}

void RankVideoViewController::initHeadIndexArray()
{
    // The order matters: getCurrentVideoType reads the category at place 1, and the bar gets its
    // titles in the same order. Without a sort filter a 0 is still pushed, so the category does
    // not slip to place 0.
    std::vector<int>& head = mutableHeadIndexArray();
    head.clear();
    const ChannelItemPtr channel = channelItem();
    head.push_back(channel && channel->sortFilterItem ? channel->sortFilterItem->defaultIndex : 0);
    if (channel && !channel->filterItems.isEmpty() && channel->filterItems.first())
        head.push_back(channel->filterItems.first()->defaultIndex);
}

void RankVideoViewController::setupSortHeadGrpView()
{
    setSortHeadGrpView(nullptr);
    initHeadIndexArray();
    const ChannelItemPtr channel = channelItem();
    setCategoryFilterArray(channel ? channel->filterItems : ChannelFilterList());
    QStringList categoryTitles;
    const ChannelFilterItemPtr first = categoryFilterArray().isEmpty() ? nullptr : categoryFilterArray().first();
    if (first && !first->subFilterNames.isEmpty()) {
        // A copy of the names, so the filter name put before the first title does not reach the
        // channel's item and a second call does not add it twice.
        categoryTitles = first->subFilterNames;
        categoryTitles[0] = first->filterName + categoryTitles[0];
        initIndexArray(categoryFilterArray());
        initOrderType();
    }
    const QStringList rankTitles = channel && channel->sortFilterItem ? channel->sortFilterItem->subFilterNames : QStringList();
    if (rankTitles.isEmpty() && categoryTitles.isEmpty()) {
        // Without a bar the list takes its room.
        if (TableView* table = tableView()) {
            // A list at y 105 with height 600 goes to y 50 with height 655, so its lower edge
            // stays at 705.
            const Rect f = table->frame();
            table->setFrame(Rect(f.x(), f.y() - kRankBarHeight, f.width(), f.height() + kRankBarHeight));
        }
        return;
    }
    auto* bar = new categorySortGrpView(Rect(0, 50, view()->bounds().width(), kRankBarHeight));
    bar->setViewType(3);
    bar->setCategorySortGrpTitles(std::vector<QStringList>{rankTitles, categoryTitles});
    bar->setCategoryIndexes(headIndexArray());
    bar->setSortGrpViewDelegate(this);
    setSortHeadGrpView(bar);
}

int RankVideoViewController::requestVideoList()
{
    auto item = RankVideoRequestItem::requestItemWithOwner(RequestOwner(this));
    item->useDelegate = true;
    // The answer may come after the page is gone, so both handlers test the guard before they
    // touch the controller.
    const platform::GuardRef guard = this->guard().ref();
    item->setDelegateTarget(
        RequestOwner(this),
        [this, guard](const ResponseItemPtr& r) { if (guard) onLoadingVideosFinish(r); },
        [this, guard](const ResponseItemPtr& r) { if (guard) onLoadingVideosFail(r); });
    item->videoTypeID = QString::number(getCurrentVideoType());
    item->rankType = int(nOrderType());
    return RankVideoExtend::requestRankVideosWithRequestItem(DataCenter::sharedCenter(), item);
}

void RankVideoViewController::viewWillAppear(bool animated)
{
    BaseControl::viewWillAppear(animated);
    platform::NotificationCenter::defaultCenter().post(kNSNotificationResetRankBackgroundImage);
}

double RankVideoViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return kRankRowHeight;
}

double RankVideoViewController::heightForFooterInSection(TableView*, int)
{
    return 20;
}

View* RankVideoViewController::viewForFooterInSection(TableView*, int)
{
    auto* footer = new View(Rect(0, 0, 1024, 20));
    footer->setBackgroundColor(Qt::transparent);
    return footer;
}

TableViewCell* RankVideoViewController::cellForRowAtIndexPath(TableView* table, const IndexPath&)
{
    const QString identifier = QString::fromLatin1(kRankCellIdentifier);
    auto* cell = dynamic_cast<ChannelCustomCellForRank*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new ChannelCustomCellForRank(TableViewCellStyle::Default, identifier, this);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Qt::transparent);
    }
    return cell;
}

void RankVideoViewController::willDisplayCell(TableView*, TableViewCell* cell, const IndexPath& path)
{
    auto* row = dynamic_cast<ChannelCustomCellForRank*>(cell);
    if (!row)
        return;
    VideoAlbumList albums;
    // A row outside the album list passes an empty list on, so the cell is still updated and no
    // index runs out of range.
    if (path.row >= 0 && path.row < videoAlbums().size())
        albums.append(videoAlbums().at(path.row));
    row->updateRankVideoViews(albums, path.row, getCurrentVideoType());
}

void RankVideoViewController::clearAllVisibleTableViewCell()
{
    if (!tableView())
        return;
    for (TableViewCell* cell : tableView()->visibleCells())
        if (auto* row = dynamic_cast<ChannelCustomCellForRank*>(cell))
            row->clearVideoPosterView();
}

void RankVideoViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    if (RefreshTableHeaderView* header = refreshHeaderView())
        header->refreshScrollViewDidScroll(scrollView);
}

void RankVideoViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    // The offset is negative while the list is pulled down past its top; a drag that ends
    // elsewhere in the list is not reported to the header.
    if (scrollView->contentOffset().y < 0)
        if (RefreshTableHeaderView* header = refreshHeaderView())
            header->refreshScrollViewDidEndDragging(scrollView);
}
