/*
 * Holds the channel list and refreshes it in four stages, one after the other: the list, then the
 * icons, columns and filters of its channels. m_updateIndex marks the channel in work, and the
 * answer handlers move it on or start the next stage. Because the index and retry count are
 * shared, m_isUpdating lets just one refresh run at a time, whether for the whole list or a single
 * channel. The list is loaded from a saved or bundled plist, guarded by m_listLock, and saved
 * again after a refresh. Pages hear of changes through notifications.
 */
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "modules/DataCenter/Logging.h"
#include "modules/DataCenter/DataManager/PermanentDataCache.h"

#include "modules/DataCenter/DataCenter/DataCenter+OpenChannelExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/WorkerThread.h"
#include "platform/net/NetworkMonitor.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <future>

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

// Retries of a request before its stage moves on.
constexpr int kMaxRetries = 2;
// In seconds, between a failed try and the next one.
constexpr double kRetryDelay = 0.1;
// A later launch refreshes this long after finishing launching.
constexpr double kLaterRunRefreshDelay = 5.0;
// Entering the foreground refreshes only when the last refresh is older.
constexpr double kRefreshInterval = 7200.0;
// The refresh kept in NimbServiceRecovery while the channel list got no answer.
const QString kRefreshAskName = QStringLiteral("channel data");

// Cache policy of the icon downloads: revalidate with the server, and use the
// stored copy when loading fails.
constexpr int kIconCachePolicy = NimbAskServerIfModifiedCachePolicy | NimbFallbackToCacheIfLoadFailsCachePolicy;
constexpr double kIconCacheSeconds = 7200.0;

// Entries that are not dictionaries are skipped. An invalid QVariant, which is what a failed file
// read is turned into, gives an empty list.
ChannelList channelsFromStoredList(const QVariant& list)
{
    ChannelList channels;
    for (const QVariant& element : list.toList())
        if (isDictionary(element))
            channels.append(ChannelItem::initWithDictionary(element.toMap(), false));
    return channels;
}

// Answers an empty map for a null response or for data that is not a dictionary, so the handlers
// need to test only whether their key is there.
QVariantMap answerDictionary(const ResponseItemPtr& response)
{
    return response && isDictionary(response->responseData) ? response->responseData.toMap() : QVariantMap();
}

// The index of the sort row (the last row whose filterValue is "o"), or -1.
qsizetype sortRowIndex(const ChannelFilterList& rows)
{
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (rows.at(i) && rows.at(i)->filterValue == u"o"_s)
            return i;
    return -1;
}

} // namespace

// Null stands for the default store. The pointer is not owned, so whoever sets a store must keep
// it alive while requests can still use it.
std::atomic<NimbCacheDelegate*> ChannelDataManager::s_permanentCache{nullptr};

void ChannelDataManager::setPermanentDataCache(NimbCacheDelegate* cache)
{
    s_permanentCache.store(cache);
}

// Read anew for each request, so a store set later serves the requests made from then on.
NimbCacheDelegate* ChannelDataManager::permanentDataCache()
{
    if (NimbCacheDelegate* cache = s_permanentCache.load())
        return cache;
    return &PermanentDataCache::sharedCache();
}

// Sets up the observers and loads the stored list, without asking the service for anything. The
// first refresh comes from a notification or from channelList() finding the list empty.
ChannelDataManager::ChannelDataManager()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(centre.addObserver(platform::UIApplicationDidFinishLaunchingNotification, nullptr,
                                             [this](const platform::Notification&) { didFinishLaunching(); }));
    m_observers.push_back(centre.addObserver(platform::UIApplicationWillEnterForegroundNotification, nullptr,
                                             [this](const platform::Notification&) { willEnterForeground(); }));
    m_observers.push_back(centre.addObserver(QString::fromUtf8(platform::kNetworkReachabilityChangedNotification), nullptr,
                                             [this](const platform::Notification&) { networkChanged(); }));
    loadChannelData();
}

// Stops everything that could still call back with this pointer before the members go away:
// observers, data requests, icon requests, delayed retries and at last the saving thread.
ChannelDataManager::~ChannelDataManager()
{
    m_observers.clear();
    DataCenter::sharedCenter().cancelDataRequest(RequestOwner(m_owner));
    // The blocks of the icon requests capture this, so they are cleared as well as the transfers
    // cancelled.
    for (const auto& request : m_imageRequests)
        request->clearDelegatesAndCancel();
    // Retries and the late first refresh wait in after(), which registers them under this object.
    platform::cancelPreviousPerformRequests(this);
    // Saves already asked for still run before the thread ends.
    if (m_saver) {
        // The step captures this and would otherwise be run at exit on a destroyed manager.
        platform::shutdown::removeStep(m_saverStep);
        m_saver->shutdown();
    }
}

// ------------------------------------------------------------ list and paths

QString ChannelDataManager::getOnlineDataPath()
{
    const QString folder = QDir(AppInfoAdditions::offlineDataPath()).filePath(u"ChannelData"_s);
    // Created on each call, so a writer can open the path without checking for the folder. An
    // existing folder is left alone.
    QDir().mkpath(folder);
    return QDir(folder).filePath(u"Channels.plist"_s);
}

// The list shipped with the application, used until a first refresh has been saved.
QString ChannelDataManager::getLocalDataPath()
{
    return platform::Bundle::main().pathForResource(u"Channels"_s, u"plist"_s);
}

void ChannelDataManager::loadChannelData()
{
    const QString saved = getOnlineDataPath();
    QVariant list;
    // The mere presence of the saved file decides whether this is a first load. A saved file that
    // cannot be read gives an empty list but still counts as a later run.
    if (QFileInfo(saved).isFile()) {
        m_isFirstLoad = false;
        list = platform::plist::readFile(saved).value_or(QVariant());
    } else {
        m_isFirstLoad = true;
        list = platform::plist::readFile(getLocalDataPath()).value_or(QVariant());
    }
    // Built before the lock is taken, so that readers wait only for the assignment.
    const ChannelList channels = channelsFromStoredList(list);
    std::lock_guard guard(m_listLock);
    m_channelList = channels;
}

// Not a plain getter: an empty list starts a refresh when none is running. What is returned is the
// list held at that moment, which may still be empty. heldChannelList reads it without that side
// effect.
ChannelList ChannelDataManager::channelList()
{
    if (heldChannelList().isEmpty() && !m_isUpdating)
        updateChannelData();
    return heldChannelList();
}

// Copies the list but not the channels: its elements still point to the objects the manager goes
// on updating.
ChannelList ChannelDataManager::heldChannelList() const
{
    std::lock_guard guard(m_listLock);
    return m_channelList;
}

void ChannelDataManager::setChannelList(const ChannelList& list)
{
    std::lock_guard guard(m_listLock);
    m_channelList = list;
}

int ChannelDataManager::updateIndex() const
{
    std::lock_guard guard(m_listLock);
    return m_updateIndex;
}

void ChannelDataManager::setUpdateIndex(int index)
{
    std::lock_guard guard(m_listLock);
    m_updateIndex = index;
}

int ChannelDataManager::channelCount() const
{
    std::lock_guard guard(m_listLock);
    return static_cast<int>(m_channelList.size());
}

// Null outside the list. The column and filter stages take that as their end, which also covers an
// empty list.
ChannelItemPtr ChannelDataManager::channelAt(int index) const
{
    std::lock_guard guard(m_listLock);
    return index >= 0 && index < m_channelList.size() ? m_channelList.at(index) : nullptr;
}

void ChannelDataManager::postChannelBasicInfoUpdateNotification()
{
    post(kNotificationChannelBasicInfoUpdate);
}

// The notification carries the channel's bare address, or null for news about the whole list.
// channelItemAfterNews turns such an address back into a shared pointer. Call this without holding
// m_listLock, since an observer may call methods that take it.
void ChannelDataManager::post(const char* name, const ChannelItemPtr& channel)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(name), channel.get());
}

// Registered under this object, which is how the destructor can cancel whatever has not run yet.
void ChannelDataManager::after(double seconds, std::function<void()> fn)
{
    platform::performAfterDelay(this, seconds, std::move(fn));
}

bool ChannelDataManager::hasNetwork() const
{
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus() != platform::NotReachable;
}

// The common setup of the list, column and filter requests. All of them carry the manager's owner,
// by which the destructor cancels them, and use the permanent store as their cache.
RequestItemPtr ChannelDataManager::makeRequestItem(ResponseMethod succeed, ResponseMethod failed)
{
    auto item = std::make_shared<RequestItem>(RequestOwner(m_owner));
    item->customerCache = permanentDataCache();
    item->cachePolicy = 1;
    item->setDelegateTarget(RequestOwner(m_owner), std::move(succeed), std::move(failed));
    return item;
}

// Called for failures and for answers that lack the expected key. If such an answer stayed stored,
// the next try could be given the same useless content again.
void ChannelDataManager::clearStoredAnswer(const ResponseItemPtr& response)
{
    DataCenter::sharedCenter().clearCacheWithResponseItem(response);
    // The manager's answers are kept in the permanent store: remove them there too.
    NimbCacheDelegate* store = permanentDataCache();
    // The store is addressed by URL, so a response without a request or a final URL has nothing to
    // remove here.
    if (store && response && response->requestItem && !response->requestItem->finalUrl.isEmpty())
        store->removeCachedDataForURL(QUrl(response->requestItem->finalUrl));
}

// ------------------------------------------------------------ built-in icons

QStringList ChannelDataManager::getDefaultImagePathForChannelID(const QString& channelID)
{
    // A tablet gets five entries and other devices two. The position of an entry tells its use, so
    // a missing picture leaves an empty string in its place and does not shorten the list.
    QStringList names;
    const int id = static_cast<int>(integerValue(channelID));
    if (EndpointSupport::isTablet()) {
        // Fills the five tablet slots from two pictures, in the order normal, highlighted,
        // highlighted, normal, normal.
        auto pair = [&](const char* normal, const char* highlighted) {
            names = {QString::fromUtf8(normal), QString::fromUtf8(highlighted), QString::fromUtf8(highlighted), QString::fromUtf8(normal), QString::fromUtf8(normal)};
        };
        switch (id) {
        case 0:
            names = {u"Channel-Icon-recommend-Nomal@2x.png"_s, u"Channel-Icon-recommend-Highlighted@2x.png"_s,
                     u"Channel-Icon-recommend-Highlighted@2x.png"_s, u""_s, u""_s};
            break;
        case 100: pair("Channel-Icon-Movie-Nomal@2x.png", "Channel-Icon-Movie-Highlighted@2x.png"); break;
        case 101: pair("Channel-Icon-Tv-Nomal@2x.png", "Channel-Icon-Tv-Highlighted@2x.png"); break;
        case 105: pair("Channel-Icon-Amusement-Normal@2x.png", "Channel-Icon-Amusement-Highlighted@2x.png"); break;
        case 106:
            pair("Channel-Icon-VarietyChina-Normal@2x.png", "Channel-Icon-VarietyChina-Highlighted@2x.png");
            break;
        case 107: pair("Channel-Icon-Newsreel-Normal@2x.png", "Channel-Icon-Newsreel-Highlighted@2x.png"); break;
        case 115: pair("Channel-Icon-Commic-Normal@2x.png", "Channel-Icon-Commic-Highlighted@2x.png"); break;
        case 122: pair("Channel-Icon-News-Normal@2x.png", "Channel-Icon-News-Highlighted@2x.png"); break;
        case 9002: pair("Channel-Icon-Live-Normal@2x.png", "Channel-Icon-Live-Highlighted@2x.png"); break;
        case 9003: pair("Channel-Icon-VIP-Normal@2x.png", "Channel-Icon-VIP-Highlighted@2x.png"); break;
        case 989999: pair("Channel-Icon-More-Normal@2x.png", "Channel-Icon-More-Highlighted@2x.png"); break;
        case 9001:
            names = {u"blog_normal1.png"_s, u"blog_normal2.png"_s, u"blog_highlight.png"_s, u"blog_Graybig.png"_s,
                     u"blog_Whitebig.png"_s};
            break;
        case 100000:
            names = {u"personalCenter_normal1.png"_s, u""_s, u"personalCenter_highlight.png"_s, u""_s, u""_s};
            break;
        // Channels without pictures of their own get the general icon here, while the other
        // devices below fall back on the movie icon.
        default: pair("Default-Channel-Icon-Normal@2x.png", "Default-Channel-Icon-Highlighted@2x.png"); break;
        }
    } else {
        switch (id) {
        case 101: names = {u"Channel-Icon-TV-Normal@2x.png"_s, u"Channel-Icon-TV-Highlighted@2x.png"_s}; break;
        case 106:
            names = {u"Channel-Icon-VarietyChina-Normal@2x.png"_s, u"Channel-Icon-VarietyChina-Highlighted@2x.png"_s};
            break;
        case 107:
            names = {u"Channel-Icon-Newsreel-Normal@2x.png"_s, u"Channel-Icon-Newsreel-Highlighted@2x.png"_s};
            break;
        case 115: names = {u"Channel-Icon-Commic-Normal@2x.png"_s, u"Channel-Icon-Commic-Highlighted@2x.png"_s}; break;
        case 122: names = {u"Channel-Icon-News-Normal@2x.png"_s, u"Channel-Icon-News-Highlighted@2x.png"_s}; break;
        case 9003: names = {u"Channel-Icon-Vip-Normal@2x.png"_s, u"Channel-Icon-Vip-Highlighted@2x.png"_s}; break;
        default: names = {u"Channel-Icon-Movie-Normal@2x.png"_s, u"Channel-Icon-Movie-Highlighted@2x.png"_s}; break;
        }
    }
    QStringList paths;
    for (const QString& name : names) {
        // An empty name must not be looked up, and a picture not found in the bundle becomes an
        // empty string as well, so paths and names stay aligned.
        const QString path = name.isEmpty() ? QString() : platform::Bundle::main().pathForResource(name);
        paths.append(path.isEmpty() ? u""_s : path);
    }
    return paths;
}

// ------------------------------------------------------------ when a refresh starts

void ChannelDataManager::didFinishLaunching()
{
    // channelList() may have started a refresh before launching finished.
    if (m_isUpdating)
        return;
    // Without a saved list the refresh starts at once. Otherwise it is delayed, and
    // updateChannelData checks m_isUpdating again when the delay is over, so a refresh begun
    // meanwhile is not doubled.
    if (m_isFirstLoad)
        updateChannelData();
    else
        after(kLaterRunRefreshDelay, [this] { updateChannelData(); });
}

// Starts a refresh if the last one is old enough. m_lastUpdateDate is set when a whole refresh
// ends with a network and is not stored, so after a launch the first call is not held back by age.
void ChannelDataManager::judgeToUpdateChannelData()
{
    if (m_isUpdating)
        return;
    if (m_lastUpdateDate) {
        const double since = m_lastUpdateDate->msecsTo(platform::Scheduler::shared().currentDate()) / 1000.0;
        // Exactly 7200 seconds is still too recent; the refresh needs more than that.
        if (since <= kRefreshInterval)
            return;
    }
    if (hasNetwork())
        updateChannelData();
}

// The one entry to a refresh of the whole list. If it cannot start during a first load, because
// there is no network or one is already running, the home channel is checked so that its pages
// still get news when it has too few columns.
void ChannelDataManager::updateChannelData()
{
    if (!m_isUpdating && hasNetwork()) {
        m_isUpdating = true;
        // Cleared at the start, so that the end of this refresh reports on its own list request
        // and not on an earlier one.
        m_channelListUnanswered = false;
        requestChannelList();
    } else if (m_isFirstLoad) {
        checkHomePageTopicDataIsValidate();
    }
}

// ------------------------------------------------------------ stage 1: the channel list

void ChannelDataManager::requestChannelList()
{
    // A nonzero id means that a list request is still out. Both handlers set it back to 0,
    // otherwise no further request could start.
    if (m_channelRequestID != 0)
        return;
    auto item = makeRequestItem([this](const ResponseItemPtr& r) { gotChannelSuccess(r); },
                                [this](const ResponseItemPtr& r) { gotChannelFail(r); });
    m_channelRequestID = OpenChannelExtend::requestOpenChannelList(DataCenter::sharedCenter(), item);
}

void ChannelDataManager::gotChannelSuccess(const ResponseItemPtr& response)
{
    const QVariantMap answer = answerDictionary(response);
    if (!answer.contains(u"channelList"_s)) {
        // The service listed no channel: a failed try.
        gotChannelFail(response);
        return;
    }
    // The later stages share this counter, so it is cleared on success.
    m_currentRetryCount = 0;
    m_channelRequestID = 0;
    // Has to be set before the next call, which reads it to decide whether the new list is
    // adopted.
    m_channelBasicInfoHasUpdate = boolValue(answer.value(u"hasUpdate"_s));
    checkChannelBasicInfoFinished(fromVariantList<ChannelItem>(answer.value(u"channelList"_s)));
}

void ChannelDataManager::gotChannelFail(const ResponseItemPtr& response)
{
    // Removed before the retry, so that the next try does not meet the stored answer.
    clearStoredAnswer(response);
    m_channelRequestID = 0;
    // The count is compared before it is raised: failures one to three find 0, 1 and 2 and each
    // schedule a retry, the fourth finds 3 and gives up. That makes four tries in all.
    if (m_currentRetryCount > kMaxRetries) {
        m_currentRetryCount = 0;
        // Noted for finishUpdateEntireChannelData, which asks for another refresh once a silent
        // service answers again.
        m_channelListUnanswered = isUnanswered(response.get());
        // Giving up on the list does not end the refresh: the icons, columns and filters are still
        // brought up to date for the channels already held.
        checkChannelBasicInfoFinished(heldChannelList());
    } else {
        ++m_currentRetryCount;
        after(kRetryDelay, [this] { requestChannelList(); });
    }
    if (m_isFirstLoad)
        checkHomePageTopicDataIsValidate();
}

void ChannelDataManager::checkChannelBasicInfoFinished(const ChannelList& list)
{
    if (m_channelBasicInfoHasUpdate) {
        // The new channels take over the held details before they replace the old ones. In the
        // other order the details would be gone, and a later stage that reports no update would
        // not bring them back.
        copyChannelInfo(list);
        setChannelList(list);
        // During a first load this news is held back until every stage is through, see
        // finishUpdateEntireChannelData.
        if (!m_isFirstLoad)
            post(kNotificationChannelBasicInfoUpdate);
    }
    m_channelBasicInfoHasUpdate = false;
    m_channelImageHasUpdate = false;
    startUpdateChannelImage();
}

// Matches channels by channelID and lets the new objects share the held columns, filters, sort row
// and icon paths. A channel that was not in the old list keeps what its parser gave it.
void ChannelDataManager::copyChannelInfo(const ChannelList& newList)
{
    std::lock_guard guard(m_listLock);
    for (const auto& channel : newList) {
        for (const auto& held : m_channelList) {
            if (held->channelID != channel->channelID)
                continue;
            channel->topicList = held->topicList;
            channel->filterItems = held->filterItems;
            channel->iconImagePaths = held->iconImagePaths;
            channel->sortFilterItem = held->sortFilterItem;
            break;
        }
    }
}

// ------------------------------------------------------------ stage 2: icons

void ChannelDataManager::startUpdateChannelImage()
{
    setUpdateIndex(0);
    updateChannelImages();
}

// Loads the icons of one channel side by side and goes on to the next channel when the last of
// them has finished or failed.
void ChannelDataManager::updateChannelImages()
{
    const int index = updateIndex();
    if (index >= channelCount()) {
        finishUpdateImages();
        return;
    }
    const ChannelItemPtr channel = channelAt(index);
    QStringList addresses;
    if (!channel->iconUrlBase.isEmpty())
        for (const QString& url : channel->iconUrls)
            if (!url.isEmpty())
                addresses.append(url);
    // Channels without addresses are passed over here, with updateNextChannelImages calling this
    // method again for the following one.
    if (addresses.isEmpty()) {
        updateNextChannelImages();
        return;
    }
    // Set to the full number before any request starts. Counting up along the way could let an
    // early finisher reach 0 while others are still to come.
    m_pendingImageRequests = static_cast<int>(addresses.size());
    for (const QString& url : addresses) {
        auto request = NimbHTTPRequest::requestWithURL(QUrl(url));
        // The completion block gets a plain pointer, because a shared one stored inside the
        // request would keep the request alive for good. m_imageRequests holds it for as long as
        // it is needed.
        NimbHTTPRequest* raw = request.get();
        request->setDownloadCache(permanentDataCache());
        request->setCachePolicy(kIconCachePolicy);
        request->setCacheStoragePolicy(NimbCachePermanentlyCacheStoragePolicy);
        request->setSecondsToCache(kIconCacheSeconds);
        request->setNumberOfTimesToRetryOnTimeout(3);
        auto done = [this] {
            if (--m_pendingImageRequests == 0)
                imageQueueFinished();
        };
        // The result is examined before the count goes down: the last done() reads
        // m_channelImageHasUpdate, which this icon may just have set.
        request->setCompletionBlock([this, raw, done] {
            imageRequestFinish(*raw);
            done();
        });
        // A failed icon keeps the icon chosen before.
        request->setFailedBlock(done);
        m_imageRequests.push_back(request);
    }
    // Goes through a copy, since a request that ends during the loop may lead to
    // imageQueueFinished, which empties m_imageRequests.
    for (const auto& request : std::vector(m_imageRequests))
        request->startAsynchronous();
}

void ChannelDataManager::imageRequestFinish(NimbHTTPRequest& request)
{
    const QString asked = request.requestHeaders().value(u"If-Modified-Since"_s);
    const QString modified = request.responseHeaders().value(u"Last-Modified"_s);
    // The icon is new when the server's date differs from the one sent with the request. A first
    // download sends no date, so any Last-Modified marks a change; equal dates, or none on either
    // side, do not. One changed icon is enough for the whole channel.
    if ((asked.isNull() ? u""_s : asked) != (modified.isNull() ? u""_s : modified))
        m_channelImageHasUpdate = true;
}

void ChannelDataManager::imageQueueFinished()
{
    // The requests finish on this thread; release them after this pass.
    auto finished = std::move(m_imageRequests);
    m_imageRequests.clear();
    // This runs inside a block of one of these requests. The empty task holds references to them
    // until the main thread gets to it, so no request is destroyed while its own block is still
    // running.
    platform::mainthread::async([finished] {});
    if (m_channelImageHasUpdate) {
        const ChannelItemPtr channel = channelAt(updateIndex());
        if (channel) {
            {
                std::lock_guard guard(m_listLock);
                // Changes a channel that other threads may read, hence the lock. It is released
                // before the news goes out, so that observers can call the getters.
                channel->generateImagePaths();
            }
            post(kNotificationChannelImageUpdate, channel);
        }
    }
    updateNextChannelImages();
}

void ChannelDataManager::updateNextChannelImages()
{
    const int index = updateIndex() + 1;
    setUpdateIndex(index);
    // The flag belongs to one channel and must not carry over to the next.
    m_channelImageHasUpdate = false;
    if (index >= channelCount())
        finishUpdateImages();
    else
        updateChannelImages();
}

// Leaves no icon state behind and hands over to the column stage, also when the list is empty.
void ChannelDataManager::finishUpdateImages()
{
    setUpdateIndex(0);
    m_imageRequests.clear();
    m_pendingImageRequests = 0;
    startUpdateTopicData();
}

// ------------------------------------------------------------ stage 3: columns

void ChannelDataManager::startUpdateTopicData()
{
    setUpdateIndex(0);
    m_currentRetryCount = 0;
    updateTopicData();
}

// Asks for the columns of the channel at m_updateIndex. One request is out at a time, so the
// handlers can take the index as the channel an answer belongs to.
void ChannelDataManager::updateTopicData()
{
    const ChannelItemPtr channel = channelAt(updateIndex());
    if (!channel) {
        startUpdateFilterData();
        return;
    }
    auto item = makeRequestItem([this](const ResponseItemPtr& r) { gotTopicSuccess(r); },
                                [this](const ResponseItemPtr& r) { gotTopicFail(r); });
    item->categoryID = channel->channelID;
    OpenChannelExtend::requestOpenTopicList(DataCenter::sharedCenter(), item);
}

// Replaces the columns only when the answer says they changed. An answer without "topicList" is
// removed from the stores but not retried, and in either case the next channel follows.
void ChannelDataManager::gotTopicSuccess(const ResponseItemPtr& response)
{
    m_currentRetryCount = 0;
    const QVariantMap answer = answerDictionary(response);
    if (answer.contains(u"topicList"_s)) {
        const ChannelItemPtr channel = channelAt(updateIndex());
        if (channel && boolValue(answer.value(u"hasUpdate"_s))) {
            {
                std::lock_guard guard(m_listLock);
                channel->topicList = fromVariantList<ChannelTopicItem>(answer.value(u"topicList"_s));
            }
            // During a first load only the home channel "0" is announced here; the others are
            // covered by the single notice at the end. Later runs announce each changed channel.
            if (!(m_isFirstLoad && channel->channelID != u"0"_s))
                post(kNotificationChannelTopicInfoUpdate, channel);
        }
    } else {
        clearStoredAnswer(response);
    }
    updateNextTopic();
}

// Counts retries as gotChannelFail does. updateNextTopic clears the count, so here every channel
// has three retries of its own.
void ChannelDataManager::gotTopicFail(const ResponseItemPtr& response)
{
    clearStoredAnswer(response);
    if (m_currentRetryCount > kMaxRetries) {
        // The first channel has used up its tries: if it is the home channel and has too few
        // columns, its pages are notified all the same.
        if (updateIndex() == 0)
            checkHomePageTopicDataIsValidate();
        updateNextTopic();
    } else {
        ++m_currentRetryCount;
        after(kRetryDelay, [this] { updateTopicData(); });
    }
}

void ChannelDataManager::updateNextTopic()
{
    const int index = updateIndex();
    // With three channels the index goes 0, 1, 2 and then the filters begin. An empty list
    // compares 0 with -1 and goes straight there.
    if (index < channelCount() - 1) {
        setUpdateIndex(index + 1);
        m_currentRetryCount = 0;
        updateTopicData();
    } else {
        startUpdateFilterData();
    }
}

// Posts column news for the home channel although nothing was received, if it holds fewer than two
// columns. Home counts as such only when it comes first in the list and has the id "0".
void ChannelDataManager::checkHomePageTopicDataIsValidate()
{
    const ChannelItemPtr home = channelAt(0);
    if (!home || home->channelID != u"0"_s)
        return;
    qsizetype columns = 0;
    {
        // Held just to read the size, and free again before the notification is posted.
        std::lock_guard guard(m_listLock);
        columns = home->topicList.size();
    }
    if (columns < 2)
        post(kNotificationChannelTopicInfoUpdate, home);
}

// ------------------------------------------------------------ stage 4: filters

void ChannelDataManager::startUpdateFilterData()
{
    setUpdateIndex(0);
    // Cleared here once for the whole stage, see gotFilterFail.
    m_currentRetryCount = 0;
    updateFilterData();
}

// Works like the column stage, but passes over channels without a filter address and ends the
// refresh when there is no channel at the index.
void ChannelDataManager::updateFilterData()
{
    const ChannelItemPtr channel = channelAt(updateIndex());
    if (!channel) {
        setUpdateIndex(0);
        finishUpdateEntireChannelData();
        return;
    }
    if (channel->filterUrl.isEmpty()) {
        updateNextFilter();
        return;
    }
    auto item = makeRequestItem([this](const ResponseItemPtr& r) { gotFilterSuccess(r); },
                                [this](const ResponseItemPtr& r) { gotFilterFail(r); });
    item->finalUrl = channel->getFilterUrl();
    OpenChannelExtend::requestOpenFilterList(DataCenter::sharedCenter(), item);
}

// Separates the sort row from the ordinary filter rows: with the filterValues "a", "o", "b", the
// second row becomes sortFilterItem and the other two filterItems. Without a sort row the channel
// keeps the one it has. The rows come by value because taking one out changes the list.
void ChannelDataManager::applyFilterList(const ChannelItemPtr& channel, ChannelFilterList rows)
{
    const qsizetype sort = sortRowIndex(rows);
    std::lock_guard guard(m_listLock);
    if (sort >= 0)
        channel->sortFilterItem = rows.takeAt(sort);
    channel->filterItems = rows;
}

void ChannelDataManager::gotFilterSuccess(const ResponseItemPtr& response)
{
    const QVariantMap answer = answerDictionary(response);
    if (answer.contains(u"filterList"_s)) {
        const ChannelItemPtr channel = channelAt(updateIndex());
        if (channel && boolValue(answer.value(u"hasUpdate"_s))) {
            applyFilterList(channel, fromVariantList<ChannelFilterItem>(answer.value(u"filterList"_s)));
            if (!m_isFirstLoad)
                post(kNotificaitonChannelFilterInfoUpdate, channel);
        }
    } else {
        clearStoredAnswer(response);
    }
    updateNextFilter();
}

void ChannelDataManager::gotFilterFail(const ResponseItemPtr& response)
{
    clearStoredAnswer(response);
    // The count is not reset between channels: three retries for the stage.
    if (m_currentRetryCount > kMaxRetries) {
        // Once three retries have been spent, every further channel that fails is passed over
        // after a single try.
        updateNextFilter();
    } else {
        ++m_currentRetryCount;
        after(kRetryDelay, [this] { updateFilterData(); });
    }
}

void ChannelDataManager::updateNextFilter()
{
    const int index = updateIndex();
    if (index < channelCount() - 1) {
        setUpdateIndex(index + 1);
        // Unlike updateNextTopic, this leaves the retry count alone.
        updateFilterData();
    } else {
        setUpdateIndex(0);
        finishUpdateEntireChannelData();
    }
}

// Ends a refresh of the whole list. The busy mark goes first, so that a refresh started from here
// on is not turned away.
void ChannelDataManager::finishUpdateEntireChannelData()
{
    m_isUpdating = false;
    // A refresh that got no channel list from a silent service runs again
    // once the service answers; one that got it needs no more.
    NimbServiceRecovery::shared().settle(m_owner.ref(), kRefreshAskName, m_channelListUnanswered,
                                         [this] { refreshAgain(); });
    m_channelListUnanswered = false;
    // Without a network the result is neither dated nor saved, and m_isFirstLoad stays as it is. A
    // first load is then still treated as one at the next refresh.
    if (!hasNetwork())
        return;
    m_lastUpdateDate = platform::Scheduler::shared().currentDate();
    saveChannelDataInBackground();
    // The one notice for the whole list that a first load gives. It has to be tested before the
    // flag is cleared below.
    if (m_isFirstLoad)
        post(kNotificationChannelBasicInfoUpdate);
    m_isFirstLoad = false;
}

// Run by NimbServiceRecovery when the service answers again. If the refresh does start,
// finishUpdateEntireChannelData settles the request anew at its end.
void ChannelDataManager::refreshAgain()
{
    updateChannelData();
    // Not started (no network): asked again on the next chance.
    if (!m_isUpdating)
        NimbServiceRecovery::shared().keep(m_owner.ref(), kRefreshAskName, [this] { refreshAgain(); });
}

bool ChannelDataManager::isRefreshKeptForTheService() const
{
    return NimbServiceRecovery::shared().isKept(m_owner.ref(), kRefreshAskName);
}

// ------------------------------------------------------------ saving

QVariantList ChannelDataManager::storedForm() const
{
    // Held for the whole conversion, so that the saved channels all show the same state of the
    // list.
    std::lock_guard guard(m_listLock);
    QVariantList list;
    for (const auto& channel : m_channelList)
        list.append(channel->toDictionary());
    return list;
}

// Writes on the calling thread and reports whether that worked. The end of a single channel's
// refresh uses it, a whole refresh saves in the background.
bool ChannelDataManager::saveChannelData()
{
    return platform::plist::writeFile(getOnlineDataPath(), storedForm());
}

void ChannelDataManager::saveChannelDataInBackground()
{
    // The stored form is a plain value built here; the writer never touches
    // the channel objects the main thread goes on using.
    const QVariantList form = storedForm();
    // Worked out here and not on the worker, which gets only finished values.
    const QString path = getOnlineDataPath();
    // The thread is created at the first save, so a run without one has neither a thread nor a
    // shutdown step.
    if (!m_saver) {
        m_saver = std::make_unique<platform::WorkerThread>("channel-data-saving");
        // At exit and after each test the saves asked for are written and
        // the thread joined, with the other queues.
        m_saverStep = platform::shutdown::addStep(platform::shutdown::Queues, "channel data saving",
                                                  [this] { m_saver->shutdown(); });
    }
    // Called for each save and not only on creation, because the shutdown step can end the thread
    // while m_saver itself lives on.
    m_saver->start();
    m_saver->post([form, path] { platform::plist::writeFileOrWarn(lcDataCenter(), path, form); });
}

// Blocks the caller until the saves posted so far are written. Do not call it from the saving
// thread, which would then wait for its own marker.
void ChannelDataManager::waitUntilSaved()
{
    if (!m_saver || !m_saver->isRunning())
        return;
    // The saves run in order: once this marker has run, so have they.
    std::promise<void> saved;
    std::future<void> done = saved.get_future();
    // The marker may refer to the local promise because this method does not return before it has
    // run.
    m_saver->post([&saved] { saved.set_value(); });
    done.wait();
}

// ------------------------------------------------------------ comparisons for the parsers

bool ChannelDataManager::isChannelsBasicInfoEqualToNewChannels(const ChannelList& channels) const
{
    // Compares position by position, so the same channels in another order count as a change.
    std::lock_guard guard(m_listLock);
    if (channels.size() != m_channelList.size())
        return false;
    for (qsizetype i = 0; i < channels.size(); ++i)
        if (!m_channelList.at(i)->isBasicInfoEqualToChannelItem(channels.at(i).get()))
            return false;
    return true;
}

// Compares with the columns of the channel at m_updateIndex, so the index must still point to the
// channel that was asked for. Outside the list the answer is true, meaning nothing to update.
bool ChannelDataManager::isUpdatingChannelTopicInfoEqualToNewTopics(const ChannelTopicList& topics) const
{
    std::lock_guard guard(m_listLock);
    if (m_updateIndex < 0 || m_updateIndex >= m_channelList.size())
        return true;
    const ChannelTopicList& held = m_channelList.at(m_updateIndex)->topicList;
    if (held.size() != topics.size())
        return false;
    for (qsizetype i = 0; i < held.size(); ++i)
        if (!held.at(i)->isEqualToTopicItem(topics.at(i).get()))
            return false;
    return true;
}

bool ChannelDataManager::isUpdatingFilterInfoEqualToNewFilters(const ChannelFilterList& filters) const
{
    std::lock_guard guard(m_listLock);
    if (m_updateIndex < 0 || m_updateIndex >= m_channelList.size())
        return true;
    const ChannelItem& channel = *m_channelList.at(m_updateIndex);
    ChannelFilterList rows = filters;
    // Split in the same way as in applyFilterList, so that what is compared matches what would be
    // stored. New rows without a sort row say nothing about the held one, which applyFilterList
    // would keep.
    const qsizetype sort = sortRowIndex(rows);
    if (sort >= 0) {
        const ChannelFilterItemPtr row = rows.takeAt(sort);
        if (!channel.sortFilterItem || !row->isEqualToFilterItem(channel.sortFilterItem.get()))
            return false;
    }
    if (rows.size() != channel.filterItems.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!channel.filterItems.at(i)->isEqualToFilterItem(rows.at(i).get()))
            return false;
    return true;
}

// ------------------------------------------------------------ news for pages

ChannelItemPtr ChannelDataManager::channelItemAfterNews(const ChannelItemPtr& own, const ChannelItem* news) const
{
    // Answers null when the news does not concern this page's channel, which tells the page to
    // keep what it has.
    if (!own || !news || news->channelID != own->channelID)
        return nullptr;
    // The page already holds the very object that was updated.
    if (news == own.get())
        return own;
    std::lock_guard guard(m_listLock);
    // Finds the shared pointer that belongs to the bare address. A channel that is no longer in
    // the list is refused, since no owner for it can be returned.
    const auto held = std::find_if(m_channelList.cbegin(), m_channelList.cend(),
                                   [news](const ChannelItemPtr& c) { return c.get() == news; });
    if (held == m_channelList.cend())
        return nullptr;
    // Marks each part that the page has and the updated channel lacks. A page with four columns
    // keeps them when the news arrives with none.
    const bool keepsTopics = news->topicList.isEmpty() && !own->topicList.isEmpty();
    const bool keepsSort = !news->sortFilterItem && own->sortFilterItem;
    const bool keepsFilters = news->filterItems.isEmpty() && !own->filterItems.isEmpty();
    const bool keepsRecommended = news->recomFilterItems.isEmpty() && !own->recomFilterItems.isEmpty();
    if (!keepsTopics && !keepsSort && !keepsFilters && !keepsRecommended)
        return *held;
    // Merged into a copy, because writing the page's parts into the held channel would change it
    // for everyone else and for the next save.
    const ChannelItemPtr merged = news->copy();
    if (keepsTopics)
        merged->topicList = own->topicList;
    if (keepsSort)
        merged->sortFilterItem = own->sortFilterItem;
    if (keepsFilters)
        merged->filterItems = own->filterItems;
    if (keepsRecommended)
        merged->recomFilterItems = own->recomFilterItems;
    return merged;
}

// ------------------------------------------------------------ one channel

void ChannelDataManager::updateChannelInfoWithChannelItem(const ChannelItemPtr& channel)
{
    // Shares the busy mark with the whole refresh, as both use m_updateIndex and
    // m_currentRetryCount. A call during another refresh is dropped, not queued.
    if (m_isUpdating || !channel)
        return;
    m_isUpdating = true;
    m_topicHasUpdate = false;
    m_filterHasUpdate = false;
    {
        std::lock_guard guard(m_listLock);
        for (qsizetype i = 0; i < m_channelList.size(); ++i) {
            if (m_channelList.at(i)->channelID == channel->channelID) {
                // Set directly, because setUpdateIndex would take the lock already held here. The
                // index lets the comparison methods find the channel; without a match it stays
                // unchanged.
                m_updateIndex = static_cast<int>(i);
                break;
            }
        }
    }
    m_currentRetryCount = 0;
    updateChannelTopicWithChannelItem(channel);
}

// The handlers capture the shared pointer, so the caller's channel stays alive through the request
// and its retries.
void ChannelDataManager::updateChannelTopicWithChannelItem(const ChannelItemPtr& channel)
{
    auto item = makeRequestItem([this, channel](const ResponseItemPtr& r) { gotCustomTopicSuccess(r, channel); },
                                [this, channel](const ResponseItemPtr& r) { gotCustomTopicFail(r, channel); });
    item->categoryID = channel->channelID;
    item->userInfo = QVariant::fromValue(channel);
    OpenChannelExtend::requestOpenTopicList(DataCenter::sharedCenter(), item);
}

void ChannelDataManager::gotCustomTopicSuccess(const ResponseItemPtr& response, const ChannelItemPtr& channel)
{
    m_currentRetryCount = 0;
    const QVariantMap answer = answerDictionary(response);
    if (answer.contains(u"topicList"_s)) {
        m_topicHasUpdate = boolValue(answer.value(u"hasUpdate"_s));
        if (m_topicHasUpdate) {
            const ChannelTopicList topics = fromVariantList<ChannelTopicItem>(answer.value(u"topicList"_s));
            std::lock_guard guard(m_listLock);
            if (m_updateIndex >= 0 && m_updateIndex < m_channelList.size()) {
                // The caller's channel may be a separate object with the same id, so both it and
                // the held channel receive the new columns.
                for (const auto& held : m_channelList)
                    if (held->channelID == channel->channelID)
                        held->topicList = topics;
                channel->topicList = topics;
            }
        }
    } else {
        clearStoredAnswer(response);
    }
    // Posted whether or not the columns changed, after the lock above has been released.
    post(kNotificationChannelTopicInfoUpdate, channel);
    updateChannelFilterWithChannelItem(channel);
}

void ChannelDataManager::gotCustomTopicFail(const ResponseItemPtr& response, const ChannelItemPtr& channel)
{
    clearStoredAnswer(response);
    if (m_currentRetryCount > kMaxRetries) {
        checkHomePageTopicDataIsValidate();
        // The retry count is not cleared on this path, so a filter request that fails next ends
        // the refresh at once.
        updateChannelFilterWithChannelItem(channel);
    } else {
        ++m_currentRetryCount;
        after(kRetryDelay, [this, channel] { updateChannelTopicWithChannelItem(channel); });
    }
}

// Second and last step for a single channel. Without a filter address the refresh is already
// complete.
void ChannelDataManager::updateChannelFilterWithChannelItem(const ChannelItemPtr& channel)
{
    if (channel->filterUrl.isEmpty()) {
        finishUpdateChannelItem(channel);
        return;
    }
    auto item = makeRequestItem([this, channel](const ResponseItemPtr& r) { gotCustomFilterSuccess(r, channel); },
                                [this, channel](const ResponseItemPtr& r) { gotCustomFilterFail(r, channel); });
    item->finalUrl = channel->getFilterUrl();
    item->userInfo = QVariant::fromValue(channel);
    OpenChannelExtend::requestOpenFilterList(DataCenter::sharedCenter(), item);
}

// The news about filters is held back during a first load, unlike the column news. An answer
// without "filterList" is removed from the stores, and the refresh ends without a retry.
void ChannelDataManager::gotCustomFilterSuccess(const ResponseItemPtr& response, const ChannelItemPtr& channel)
{
    const QVariantMap answer = answerDictionary(response);
    if (answer.contains(u"filterList"_s)) {
        m_filterHasUpdate = boolValue(answer.value(u"hasUpdate"_s));
        if (m_filterHasUpdate) {
            applyFilterList(channel, fromVariantList<ChannelFilterItem>(answer.value(u"filterList"_s)));
            if (!m_isFirstLoad)
                post(kNotificaitonChannelFilterInfoUpdate, channel);
        }
    } else {
        clearStoredAnswer(response);
    }
    finishUpdateChannelItem(channel);
}

void ChannelDataManager::gotCustomFilterFail(const ResponseItemPtr& response, const ChannelItemPtr& channel)
{
    clearStoredAnswer(response);
    if (m_currentRetryCount > kMaxRetries) {
        finishUpdateChannelItem(channel);
    } else {
        ++m_currentRetryCount;
        after(kRetryDelay, [this, channel] { updateChannelFilterWithChannelItem(channel); });
    }
}

// Every path of a single channel's refresh ends here, which frees the busy mark for the next one.
// The list is saved only if columns or filters were reported as changed.
void ChannelDataManager::finishUpdateChannelItem(const ChannelItemPtr&)
{
    setUpdateIndex(0);
    m_isUpdating = false;
    if (m_topicHasUpdate || m_filterHasUpdate) {
        m_topicHasUpdate = false;
        m_filterHasUpdate = false;
        saveChannelData();
    }
}

// ------------------------------------------------------------ companions

QString ChannelDataDebuger::getLocalDataPath()
{
    return platform::Bundle::main().pathForResource(u"ChannelsDebug"_s, u"plist"_s);
}

// Looks only at the bundled debug list, never at a saved one. A missing or unreadable file gives
// an empty list.
void ChannelDataDebuger::loadChannelData()
{
    m_channelList = channelsFromStoredList(platform::plist::readFile(getLocalDataPath()).value_or(QVariant()));
}

int LoadingPosterManager::updateLoadingPoster()
{
    auto item = std::make_shared<RequestItem>(RequestOwner(m_owner));
    // No result operations: the posters are asked for and the answer is not used.
    item->setDelegateTarget(RequestOwner(m_owner), {}, {});
    // Page and size are sent as text: the first page, with two entries.
    item->page = u"1"_s;
    item->size = u"2"_s;
    return StartupExtend::requestLoadingPageWithRequestItem(DataCenter::sharedCenter(), item);
}
