#pragma once
// The play history: the albums (or single videos) the user watched, newest
// first, one entry per album. A logged-in account's history lives on the
// service with a local copy in the account's folder; without an account the
// client keeps a list of its own in the documents folder, uploaded to the
// account of the next login. Changes made without a network are queued per
// account and sent when the network returns.
//
// Files (property lists, written whole and atomically):
//  - "UserPlayHistory.plist": the account's list, or the logged-out list;
//    local record dictionaries newest first, one per "video aid";
//  - "PlayHistoryForUpload.plist": offline additions, and pings lost on
//    their way, oldest first; sent when the network returns and when the
//    account's list is shown;
//  - "RemoveHistoryForUpload.plist": removals {"vid", "sid"} in order, each
//    kept until the service took or refused it (made offline, or sent and
//    lost on its way); sent when the network returns and before the
//    account's list is asked for, and left out of the lists shown meanwhile
//    (HistoryRemovalQueue).
// The user default "downloadDates" maps a passport to the date of its last ping.
//
// Answers are checked: an upload or replayed entry leaves its file only when
// the service accepted it, a file is deleted only once it is empty, and
// replays are signed with a timestamp the channel knows to be valid. A ping
// that fails on its way joins the offline additions.
//
// Threads: everything runs on the main thread except the list answers'
// parse (the request engine's workers), which writes the first page and the
// positions; every read-modify-write of the history files runs under the
// manager's file lock, those of "PlayedVideo.plist" under the store's.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/UserCenter/UserCenter/HistoryRemovalQueue.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "modules/UserCenter/UserCenter/HistoryItem.h"
#include "modules/UserCenter/UserCenter/PlayedVideoStore.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "modules/UserCenter/UserCenter/UserCenterSyncStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkStatus.h"

#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// Posted on the main thread, no object.
inline constexpr const char* kNotificationHistoryUploadFinish = "kNotificationHistoryUploadFinish";
inline constexpr const char* kNotificationHistoryUploadFailed = "kNotificationHistoryUploadFailed";
inline constexpr const char* kNotificationHistorySyncFinish = "kNotificationHistorySyncFinish";
inline constexpr const char* kNotificationHistorySyncFailed = "kNotificationHistorySyncFailed";

// Folds the pages of an account's history listing to one entry per album:
// a page keeps an album's first (newest) record unless an earlier page of
// the same listing showed the album. Page 1 starts a listing; a page asked
// again forgets what it and the later pages showed. The records left out
// are counted, so that a total counts the entries shown. Thread-safe: list
// answers are parsed on the request engine's workers.
class HistoryListFolding {
public:
    struct Fold {
        std::vector<bool> kept; // one a record, in the page's order
        qint64 leftOut = 0;     // by this page and the earlier ones of the listing
    };
    // `albums`: each record's album, 0 for none (kept). `withdrawn`: the
    // records whose removal waits (left out and counted), none when empty.
    // A page number below 1 is folded on its own.
    Fold foldPage(const QString& passport, int page, const QList<qint64>& albums,
                  const QList<bool>& withdrawn = {});

private:
    struct Page {
        QSet<qint64> albums;
        qint64 leftOut = 0;
    };
    std::mutex m_lock;
    QString m_passport;
    std::map<int, Page> m_pages;
};

class UserCenterHistoryManager : public m9::GuardedSingleton<UserCenterHistoryManager>,
                                 public NimbNetworkQueueDelegate {
    friend class m9::GuardedSingleton<UserCenterHistoryManager>;

public:
    using SyncStatus = UserCenterSyncStatus;
    // Seconds after a ping during which page 1 is answered from the local copy.
    static constexpr double kListDueAfter = 300;

    // A play record (local record dictionary) for the account of the
    // passport, or the logged-out list without one.
    void addHistoryRecord(const QVariantMap& record, const QString& passport);
    // Removal dictionaries {"sid", "vid"}; entries are matched by "vid".
    void removeHistoryRecords(const QVariantList& removals, const QString& passport);
    // One page; the item's success answer holds {"historyList": [HistoryItemPtr],
    // "historyTotalCount": n, "historyPageRecords": m}. Page 1 shortly after a
    // ping (unless removals wait in the queue), or offline, and every page
    // without an account, are answered from the local list (page 1 of an
    // account's local copy with a total of 0: not known). A service page leaves out the albums shown already
    // (HistoryListFolding) and the records whose removal waits in the queue,
    // and its total leaves out the records folded so
    // far; m counts the page's records before folding, so that a page folded
    // to nothing can be told from the end of the listing.
    void getHistoryListWithRequestItem(const RequestItemPtr& item, int pageNum, int pageSize,
                                       const QString& passport);
    // The videos whose removal waits in the account's queue (sent or not):
    // every list of the history leaves them out. Any thread.
    QSet<qint64> videosAwaitingRemoval(const QString& passport) const;
    // Page 1 of size 20 from the service, whatever the network and ping date.
    void recordHistoryFirstPageWithRequestItem(const RequestItemPtr& item, const QString& passport);
    // Uploads the logged-out list to the account that just logged in.
    void historySyncLogin(const QString& passport);
    // Replays the account's offline work when the network came back.
    void historySyncNetworkStatusChanged(const QString& passport);
    SyncStatus getHistorySyncStatus() const { return m_syncStatus; }

    // Paths; a null text where the passport gives no folder.
    static QString getUserHistoryDierectory(const QString& passport);
    static QString getUserPlayHistoryPlistWithPassport(const QString& passport);
    static QString getPlayHistoryForUploadPlist(const QString& passport);
    static QString getRemoveHistoryForUploadPlist(const QString& passport);

    // A page of the local list (entries size*(page-1) .. size*page-1 that exist).
    QList<HistoryItemPtr> getLocalHistoryListWithPage(int page, int size, const QString& passport) const;
    // The position of the entry of the record's album ("video aid"), or -1.
    static int findPlayInfoInHistory(const QVariantList& list, const QVariantMap& record);
    // Replaces the account's list with a page from the service (deleted when
    // the page is empty); nothing without a passport.
    void restoreRecordsFromCloud(const QVariantList& records, const QString& passport);
    int getNoUserHistoryCount() const;
    // Deletes the account's list file.
    bool clear(const QString& passport);
    // The definition of a service record's "version": 0 or none 4, 21 1, else 2.
    static int getVideoQualityFromServer(const QVariantMap& record);

    // Continue-play positions ("PlayedVideo.plist").
    static QString getPlayedVideoPlist();
    void saveVideoContinuePlayItemWithAid(int aid, const VideoContinuePlayItem& item);
    // Stores in the layout of the device (phone or tablet; nothing for others).
    void playedHistoryListSyncWithAid(int aid, const VideoContinuePlayItem& item);
    // The same for a page of positions, in one pass over the store.
    void playedHistoryListSync(const QList<PlayedVideoStore::AlbumPosition>& positions);
    std::optional<VideoContinuePlayItem> getVideoContinuePlayItemWithAid(int aid, int playId) const;
    std::optional<QList<VideoContinuePlayItem>> getPlayHistoryByAid(int aid) const;

    // The parse operations of the history endpoints: the number 0, or the
    // list result with its side effects (run on the engine's worker), else a
    // failure dictionary. A list answer belongs to the passport it was asked for.
    // A failure of parseHistoryStatus is marked when the answer was in the
    // service's own form: refusedByService() tells it from an answer the
    // client could not read.
    static QVariant parseHistoryStatus(const QString& text);
    static bool refusedByService(const ResponseItemPtr& response);
    QVariant parseHistoryList(const QString& text, const QString& passport);
    // The "vs" parameter: "vid|sid" pairs joined by ";".
    static QString removalListText(const QVariantList& removals);

private:
    UserCenterHistoryManager();
    ~UserCenterHistoryManager() override;
    // What the service's records leave out (titles, pictures, the album and
    // its category) taken from the account's local entry of the same video,
    // so that a page from the service, and the local list it replaces, keep
    // what this client knew of each entry.
    void completeFromLocalList(const QList<HistoryItemPtr>& items, const QString& passport) const;

    // Local lists, each under the file lock.
    void savePlayHistoryToFile(const QVariantMap& record, const QString& passport);
    void savePlayHistoryToUploadFile(const QVariantMap& record, const QString& passport);
    void saveRemoveOperationForUpload(const QVariantList& removals, const QString& passport);
    void removeMatching(const QString& path, const QVariantList& removals);
    void removeOneRecord(const QString& path, int vid);
    void storeRecord(const QString& path, const QVariantMap& record, bool atEnd);

    void sendPing(const QVariantMap& record, const QString& passport);
    // After the queued removals (sent first when there are).
    void sendListRequest(const RequestItemPtr& item, int pageNum, int pageSize, const QString& passport);
    void sendListRequestNow(const RequestItemPtr& item, int pageNum, int pageSize, const QString& passport);
    // One batch of the removal queue to the service.
    void sendRemoval(const HistoryRemovalQueue::Batch& batch);
    void recordDownloadDates(const QString& passport);
    void setInitSyncStatus();
    // A queue of signed pings, one at a time in list order.
    NimbNetworkQueue::Ptr makePingQueue(const QVariantList& entries, const QString& passport, bool login);
    void startLoginUpload(const QString& passport);
    void startAdditionsReplay(const QString& passport);
    void dropQueue(NimbNetworkQueue::Ptr& queue);
    static bool pingAccepted(NimbHTTPRequest& request);

    // Queue callbacks (main thread).
    void uploadRequestDidFinish(NimbHTTPRequest& request);
    void uploadRequestDidFailed(NimbHTTPRequest& request);
    void uploadQueueDidFinish(NimbNetworkQueue& queue);
    void syncRequestDidFinish(NimbHTTPRequest& request);
    void syncRequestDidFailed(NimbHTTPRequest& request);
    void syncQueueDidFinish(NimbNetworkQueue& queue);

    mutable std::recursive_mutex m_filesLock;
    NimbNetworkQueue::Ptr m_uploadRequestQueue;
    NimbNetworkQueue::Ptr m_syncAddRequestQueue;
    SyncStatus m_syncStatus = SyncStatus::Done;
    platform::NetworkStatus m_previousNetState = platform::NotReachable;
    platform::NetworkStatus m_currentNetState = platform::NotReachable;
    QString m_currentPassport;
    HistoryListFolding m_listFolding;
    // The offline additions are being sent (from the timestamp's wait to the queue's end).
    bool m_additionsReplaying = false;
    HistoryRemovalQueue m_removals{[this](const HistoryRemovalQueue::Batch& batch) { sendRemoval(batch); }};
    // A logout cancels the channel's requests: a removal under way never answers.
    platform::ObserverToken m_logoutObserver;
};
