#pragma once
// Keeps the client's channel list for the whole process and in step with
// the service. At creation it loads the list saved by the last refresh (or,
// on the first run, the list built into the application). A complete
// refresh runs as a pipeline on the main thread: the channel list, the
// icons of every channel, the columns of every channel, the filters of
// every channel, then the list is saved. Each stage changes only what
// differs and posts one notification per change. Pages can also refresh the
// columns and filters of one channel.
//
// The parse operations of the open-channel endpoints ask the manager, on the
// request engine's workers, whether an answer differs from what it keeps:
// the held list and the index of the channel being worked on are guarded by
// a lock, and every change of a held channel's lists happens under it. The
// stored form of the list is built on the main thread; only writing the file
// happens on a thread of its own.
#include "platform/foundation/Guard.h"
#include "modules/DataCenter/DataCenter/SupportItems/ChannelItem.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDateTime>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
class WorkerThread;
}

class NimbCacheDelegate;
class NimbHTTPRequest;

inline constexpr const char* kNotificationChannelBasicInfoUpdate = "kNotificationChannelBasicInfoUpdate";
inline constexpr const char* kNotificationChannelImageUpdate = "kNotificationChannelImageUpdate";
inline constexpr const char* kNotificationChannelTopicInfoUpdate = "kNotificationChannelTopicInfoUpdate";
inline constexpr const char* kNotificaitonChannelFilterInfoUpdate = "kNotificaitonChannelFilterInfoUpdate";

class ChannelDataManager : public m9::GuardedSingleton<ChannelDataManager> {
    friend class m9::GuardedSingleton<ChannelDataManager>;

public:
    // The permanent answer store that holds channel answers and icons (not
    // owned; it lives for the process). By default the shared
    // `PermanentDataCache`; setting null restores that default.
    static void setPermanentDataCache(NimbCacheDelegate* cache);
    static NimbCacheDelegate* permanentDataCache();

    // The held list; when it is empty and no refresh runs, a refresh starts first.
    ChannelList channelList();
    // The held list, without side effects.
    ChannelList heldChannelList() const;
    void setChannelList(const ChannelList& list);
    void postChannelBasicInfoUpdateNotification();

    void updateChannelData();
    void judgeToUpdateChannelData();
    void updateChannelInfoWithChannelItem(const ChannelItemPtr& channel);

    // What a page that holds `own` for its channel holds after news about
    // `news` (the object of a topic or filter update), so that it never
    // takes an older, emptier item for its own:
    // - null: the news is not for it (no item, another channel, or an item
    //   the held list does not hold: one left from an earlier list or a
    //   page's copy, whose lists may lack what came since);
    // - `own` itself when the news is about it;
    // - else the held item, or a copy of it that keeps the topics, sort row,
    //   filters and recommended filters of `own` where the held item has
    //   none yet.
    ChannelItemPtr channelItemAfterNews(const ChannelItemPtr& own, const ChannelItem* news) const;

    // The built-in icon files of a channel: the bundle path of each image, or
    // the empty text where the bundle has none.
    static QStringList getDefaultImagePathForChannelID(const QString& channelID);
    // Library/PrivateDocuments/ChannelData/Channels.plist (the folder is made).
    static QString getOnlineDataPath();
    // The built-in list.
    static QString getLocalDataPath();

    // Called by the parse operations on worker threads.
    bool isChannelsBasicInfoEqualToNewChannels(const ChannelList& channels) const;
    bool isUpdatingChannelTopicInfoEqualToNewTopics(const ChannelTopicList& topics) const;
    bool isUpdatingFilterInfoEqualToNewFilters(const ChannelFilterList& filters) const;

    // ------------------------------------------------------------ stages
    void loadChannelData();
    void didFinishLaunching();
    void willEnterForeground() { judgeToUpdateChannelData(); }
    void networkChanged() { judgeToUpdateChannelData(); }
    void requestChannelList();
    void checkHomePageTopicDataIsValidate();
    // The filter stage over the held list, on its own.
    void startUpdateFilterData();
    // Builds the stored form now and writes it on the calling thread.
    bool saveChannelData();
    // Builds the stored form now and writes it on the manager's saving
    // thread ("channel-data-saving"), after the saves asked before it.
    void saveChannelDataInBackground();
    // Waits until every background save asked so far has written its file.
    void waitUntilSaved();
    // Whether a refresh waits for the service to answer again.
    bool isRefreshKeptForTheService() const;

    // ------------------------------------------------------------ fields
    bool isUpdating() const { return m_isUpdating; }
    void setIsUpdating(bool v) { m_isUpdating = v; }
    int channelRequestID() const { return m_channelRequestID; }
    bool channelBasicInfoHasUpdate() const { return m_channelBasicInfoHasUpdate; }
    bool channelImageHasUpdate() const { return m_channelImageHasUpdate; }
    int updateIndex() const;
    void setUpdateIndex(int index);
    std::optional<QDateTime> lastUpdateDate() const { return m_lastUpdateDate; }
    void setLastUpdateDate(const std::optional<QDateTime>& date) { m_lastUpdateDate = date; }
    bool isFirstLoad() const { return m_isFirstLoad; }
    void setIsFirstLoad(bool v) { m_isFirstLoad = v; }
    bool isUpdateOneChannel() const { return m_isUpdateOneChannel; }
    void setIsUpdateOneChannel(bool v) { m_isUpdateOneChannel = v; }
    int currentRetryCount() const { return m_currentRetryCount; }
    bool topicHasUpdate() const { return m_topicHasUpdate; }
    bool filterHasUpdate() const { return m_filterHasUpdate; }

private:
    ChannelDataManager();
    ~ChannelDataManager();

    RequestItemPtr makeRequestItem(ResponseMethod succeed, ResponseMethod failed);
    void clearStoredAnswer(const ResponseItemPtr& response);
    bool hasNetwork() const;
    int channelCount() const;
    ChannelItemPtr channelAt(int index) const;
    void after(double seconds, std::function<void()> fn);
    void post(const char* name, const ChannelItemPtr& channel = nullptr);
    QVariantList storedForm() const;

    // stage 1
    void gotChannelSuccess(const ResponseItemPtr& response);
    void gotChannelFail(const ResponseItemPtr& response);
    void checkChannelBasicInfoFinished(const ChannelList& list);
    void copyChannelInfo(const ChannelList& newList);
    // stage 2
    void startUpdateChannelImage();
    void updateChannelImages();
    void imageRequestFinish(NimbHTTPRequest& request);
    void imageQueueFinished();
    void updateNextChannelImages();
    void finishUpdateImages();
    // stage 3
    void startUpdateTopicData();
    void updateTopicData();
    void gotTopicSuccess(const ResponseItemPtr& response);
    void gotTopicFail(const ResponseItemPtr& response);
    void updateNextTopic();
    // stage 4
    void updateFilterData();
    void gotFilterSuccess(const ResponseItemPtr& response);
    void gotFilterFail(const ResponseItemPtr& response);
    void updateNextFilter();
    void finishUpdateEntireChannelData();
    // The refresh asked again by NimbServiceRecovery.
    void refreshAgain();
    // one channel
    void updateChannelTopicWithChannelItem(const ChannelItemPtr& channel);
    void gotCustomTopicSuccess(const ResponseItemPtr& response, const ChannelItemPtr& channel);
    void gotCustomTopicFail(const ResponseItemPtr& response, const ChannelItemPtr& channel);
    void updateChannelFilterWithChannelItem(const ChannelItemPtr& channel);
    void gotCustomFilterSuccess(const ResponseItemPtr& response, const ChannelItemPtr& channel);
    void gotCustomFilterFail(const ResponseItemPtr& response, const ChannelItemPtr& channel);
    void finishUpdateChannelItem(const ChannelItemPtr& channel);
    // Gives `channel` the answer's filter rows: the last row whose value is
    // "o" becomes the sort row.
    void applyFilterList(const ChannelItemPtr& channel, ChannelFilterList rows);

    // Guards m_channelList, m_updateIndex and the lists of held channels.
    mutable std::mutex m_listLock;
    ChannelList m_channelList;
    int m_updateIndex = 0;

    bool m_isUpdating = false;
    int m_channelRequestID = 0;
    bool m_channelBasicInfoHasUpdate = false;
    bool m_channelImageHasUpdate = false;
    std::optional<QDateTime> m_lastUpdateDate;
    bool m_isFirstLoad = false;
    bool m_isUpdateOneChannel = false;
    int m_currentRetryCount = 0;
    // The refresh under way ended its list stage with no answer from the service.
    bool m_channelListUnanswered = false;
    bool m_topicHasUpdate = false;
    bool m_filterHasUpdate = false;
    // Icon downloads of the channel being worked on.
    std::vector<std::shared_ptr<NimbHTTPRequest>> m_imageRequests;
    int m_pendingImageRequests = 0;

    platform::Guard m_owner; // names this object as the owner of its requests
    std::vector<platform::ObserverToken> m_observers;
    // Made on the first background save; stopped and joined at the Queues
    // stage of shutdown and by the destructor.
    std::unique_ptr<platform::WorkerThread> m_saver;
    int m_saverStep = 0;
    static std::atomic<NimbCacheDelegate*> s_permanentCache;
};

// The test channel list built into the application, for the channel debug screen.
class ChannelDataDebuger {
public:
    ChannelDataDebuger() { loadChannelData(); }
    void loadChannelData();
    static QString getLocalDataPath();
    ChannelList channelList() const { return m_channelList; }
    void setChannelList(const ChannelList& list) { m_channelList = list; }

private:
    ChannelList m_channelList;
};

// Requests the loading-page posters (page "1", size "2"); the answer is not used.
class LoadingPosterManager {
public:
    int updateLoadingPoster();

private:
    platform::Guard m_owner; // names this object as the owner of its requests
};
