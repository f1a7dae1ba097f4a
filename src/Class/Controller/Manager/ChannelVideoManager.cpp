/*
 * Turns a channel's topics into table sections and fetches the first page of videos for each.
 * updateChannelInfo derives the sections and then sends one request per section; the constructor
 * derives them but requests nothing. Answers come back through the two private handlers, which
 * store the videos by topic id or report a failure to the delegate. Building a row also sends a
 * request when nothing is stored for its topic. Requests carry this object's guard as their owner,
 * and the destructor cancels by that owner.
 */
#include "Class/Controller/Manager/ChannelVideoManager.h"

#include "Class/View/BaseView/ChannelCustomCell.h"
#include "modules/DataCenter/DataCenter/DataCenter+OpenChannelExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"

using namespace platform::ui;

namespace {
// Both grids come out as two full rows, 10 / 5 and 12 / 6. The counts are also the page sizes
// asked for in loadVideosByTopicItem, so a full page fills a grid exactly; change a count and both
// follow.
constexpr int kChannelVideoHorizontalCount = 10;
constexpr int kChannelVideoHorizontalColumns = 5;
constexpr int kChannelVideoVerticalCount = 12;
constexpr int kChannelVideoVerticalColumns = 6;
} // namespace

ChannelVideoManager::ChannelVideoManager(const ChannelItemPtr& channel, ChannelVideoManagerParent* parent)
    : m_channelItem(channel), m_parent(parent)
{
    configureTopicItems();
}

ChannelVideoManager::~ChannelVideoManager()
{
    DataCenter::sharedCenter().cancelDataRequest(RequestOwner(guard()));
}

// The size test counts the raw list, with null and left-out topics included. No value and an empty
// list differ: a single topic gives no value and keeps the old sections, while two topics of types
// "1" and "2" give an empty list, which clears them. Types "1", "3", "2" give one section.
std::optional<ChannelTopicList> ChannelVideoManager::sectionTopicsOfChannel(const ChannelItemPtr& channel)
{
    if (!channel || channel->topicList.size() < 2)
        return std::nullopt;
    ChannelTopicList topics;
    for (const ChannelTopicItemPtr& topic : channel->topicList)
        if (topic && topic->topicType != QLatin1String("1") && topic->topicType != QLatin1String("2"))
            topics.append(topic);
    return topics;
}

bool ChannelVideoManager::isVerticalLayout(const ChannelTopicItemPtr& topic)
{
    return topic && topic->topicLayout == QLatin1String("4");
}

void ChannelVideoManager::configureTopicItems()
{
    if (std::optional<ChannelTopicList> topics = sectionTopicsOfChannel(m_channelItem))
        m_topicItems = *topics;
}

void ChannelVideoManager::updateChannelInfo(const ChannelItemPtr& channel)
{
    m_channelItem = channel;
    configureTopicItems();
    loadVideos();
}

VideoAlbumList ChannelVideoManager::topicVideosForTopicID(const QString& topicID) const
{
    return m_allTopicVideos.value(topicID);
}

void ChannelVideoManager::setTopicVideos(const VideoAlbumList& videos, const QString& topicID)
{
    if (videos.isEmpty())
        m_allTopicVideos.remove(topicID);
    else
        m_allTopicVideos.insert(topicID, videos);
}

int ChannelVideoManager::loadVideosByTopicItem(const ChannelTopicItemPtr& topic)
{
    if (!topic)
        return 0;
    auto item = ChannelRequestItem::requestItemWithOwner(RequestOwner(guard()));
    // An answer may come after this object is gone, so the handlers capture the guard reference
    // and test it before touching a member.
    const platform::GuardRef alive = guard().ref();
    item->setDelegateTarget(
        RequestOwner(guard()),
        [this, alive](const ResponseItemPtr& response) {
            if (alive)
                onRequestTopicVideosSucceed(response);
        },
        [this, alive](const ResponseItemPtr& response) {
            if (alive)
                onRequestTopicVideosFailed(response);
        });
    item->shouldParseResult = true;
    item->cateCode = m_channelItem ? m_channelItem->channelID : QString();
    item->topicItem = topic;
    item->page = QStringLiteral("1");
    item->size = QString::number(isVerticalLayout(topic) ? kChannelVideoVerticalCount : kChannelVideoHorizontalCount);
    return OpenChannelExtend::requestOpenVideoList(DataCenter::sharedCenter(), item);
}

void ChannelVideoManager::loadVideos()
{
    if (m_topicItems.isEmpty())
        return;
    int refused = 0;
    // A copy is walked, so a handler that changes m_topicItems during the loop cannot invalidate
    // the iteration.
    const ChannelTopicList topics = m_topicItems;
    for (const ChannelTopicItemPtr& topic : topics)
        if (loadVideosByTopicItem(topic) == 0)
            ++refused;
    const int all = m_channelItem ? int(m_channelItem->topicList.size()) : 0;
    if (refused >= all)
        if (ChannelVideoManagerDelegate* receiver = m_delegate.get())
            receiver->onLoadingTopicVideosFailed();
}

VideoAlbumList ChannelVideoManager::jsonArrayFromResponseItem(const ResponseItemPtr& response)
{
    VideoAlbumList videos;
    if (!response)
        return videos;
    for (const QVariant& v : response->responseDictionary().value(QStringLiteral("videos")).toList())
        if (auto album = v.value<VideoAlbumPtr>())
            videos.append(album);
    return videos;
}

void ChannelVideoManager::onRequestTopicVideosSucceed(const ResponseItemPtr& response)
{
    if (!response || response->returnCode != 0)
        return;
    const VideoAlbumList videos = jsonArrayFromResponseItem(response);
    // An answer without usable videos counts as a failure although its return code was 0: the
    // delegate hears of it and the cache is cleared for that response.
    if (videos.isEmpty()) {
        onRequestTopicVideosFailed(response);
        return;
    }
    const auto request = std::dynamic_pointer_cast<ChannelRequestItem>(response->requestItem);
    if (!request || !request->topicItem)
        return;
    // The topic comes from the request that was sent, not from the answer's content, so answers
    // may arrive in any order.
    setTopicVideos(videos, request->topicItem->topicID);
    if (ChannelVideoManagerDelegate* receiver = m_delegate.get())
        receiver->updateTopicVideos();
}

void ChannelVideoManager::onRequestTopicVideosFailed(const ResponseItemPtr& response)
{
    // The delegate may destroy this manager while handling the failure, so the guard is taken
    // before the call and tested after it.
    const platform::GuardRef alive = guard().ref();
    if (ChannelVideoManagerDelegate* receiver = m_delegate.get())
        receiver->onLoadingTopicVideosFailed();
    if (alive && response)
        DataCenter::sharedCenter().clearCacheWithResponseItem(response);
}

bool ChannelVideoManager::isVerticalModeAtIndexPath(const IndexPath& path) const
{
    return path.section >= 0 && path.section < m_topicItems.size() && isVerticalLayout(m_topicItems[path.section]);
}

int ChannelVideoManager::getColumnCount(const IndexPath& path) const
{
    return isVerticalModeAtIndexPath(path) ? kChannelVideoVerticalColumns : kChannelVideoHorizontalColumns;
}

int ChannelVideoManager::numberOfSectionsInTableView(TableView*)
{
    return int(m_topicItems.size());
}

int ChannelVideoManager::numberOfRowsInSection(TableView*, int)
{
    return 1;
}

TableViewCell* ChannelVideoManager::cellForRowAtIndexPath(TableView* table, const IndexPath& path)
{
    const bool vertical = isVerticalModeAtIndexPath(path);
    // Each layout has its own identifier, because the poster grid is built once, when the cell is
    // made, and a reused cell keeps it; a shared identifier could put a grid of 10 horizontal
    // posters in a vertical section.
    const QString identifier = QString::fromUtf8(vertical ? kVerticalCellIdentifier : kHorizontalCellIdentifier);
    auto* cell = qobject_cast<ChannelTopicCustomCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    ChannelVideoManagerParent* parent = m_parent.get();
    if (!cell) {
        cell = new ChannelTopicCustomCell(TableViewCellStyle::Default, identifier);
        if (parent)
            cell->setParentViewController(parent->posterOwner());
        cell->addVideoPosterView(vertical ? kChannelVideoVerticalCount : kChannelVideoHorizontalCount,
                                 vertical ? kChannelVideoVerticalColumns : kChannelVideoHorizontalColumns, vertical);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        // The page's background shows between the posters.
        cell->setBackgroundColor(Qt::transparent);
        cell->contentView()->setBackgroundColor(Qt::transparent);
    }
    // Set on reused cells too, and cleared when the parent is gone.
    cell->setDelegate(parent ? parent->rowDelegate() : nullptr);
    if (path.section >= 0 && path.section < m_topicItems.size()) {
        const ChannelTopicItemPtr topic = m_topicItems[path.section];
        // Asked for again whenever the row is built with nothing stored, which retries a topic
        // whose load failed.
        if (topic && !m_allTopicVideos.contains(topic->topicID))
            loadVideosByTopicItem(topic);
    }
    return cell;
}
