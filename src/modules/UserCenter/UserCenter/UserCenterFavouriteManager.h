#pragma once
// The user's favourites on the service: adding (a video or an album),
// removing, checking and listing them, a local copy of the first list page
// per account for use without a network, and the upload, after a login, of
// the favourites kept on the device while logged out.
//
// Files (under the documents folder):
//  - "favoritelocal.plist" in the account's folder: the local-copy
//    dictionaries of the first list page, replaced by every page-1 answer;
//  - "favourite.plist": the logged-out favourites, a keyed archive whose
//    root is an array of FavouriteItem;
//  - "Favorite_Video.plist": more logged-out favourites, an array of
//    dictionaries of which only "sid" (the album id) is read.
// Nothing adds to the two logged-out files: they shrink as their albums are
// accepted by the service and go once they are empty.
//
// The upload reads every answer: a record leaves its file only when the
// service accepted its album; both files' requests run in one queue, one at
// a time; when the queue is done exactly one broadcast follows, finish when
// nothing is left, failed otherwise (the rest waits for the next login).
//
// Every request carries the passport and token it was made with: a list
// answer writes the local copy of that passport, and a refused token logs
// the current account out only while that account still holds that token.
//
// Threads: the facade, the upload and its broadcasts run on the main thread;
// list answers are parsed on the request engine's workers, which write the
// local copy under the manager's file lock.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "modules/UserCenter/UserCenter/FavoriteItem.h"
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "modules/UserCenter/UserCenter/UserCenterSyncStatus.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <mutex>
#include <optional>

// Posted on the main thread, no object, when an upload of the logged-out
// favourites ends.
inline constexpr const char* kNotificationFavoriteUploadFinish = "kNotificationFavoriteUploadFinish";
inline constexpr const char* kNotificationFavoriteUploadFailed = "kNotificationFavoriteUploadFailed";

class UserCenterFavouriteManager : public m9::GuardedSingleton<UserCenterFavouriteManager>,
                                   public NimbNetworkQueueDelegate {
    friend class m9::GuardedSingleton<UserCenterFavouriteManager>;

public:
    using SyncStatus = UserCenterSyncStatus;

    // Request builders; the item receives the parsed answer.
    void addFavouriteRecordWithVideoID(const RequestItemPtr& item, const QString& passport, const QString& vid,
                                       const QString& token);
    void addFavouriteRecordWithCategoryID(const RequestItemPtr& item, const QString& passport, const QString& sid,
                                          const QString& token);
    void removeFavouriteRecordsWithRequestItem(const RequestItemPtr& item, const QString& passport,
                                               const QStringList& favouriteIDs, const QString& token);
    void checkVideoFavouriteStatusWithVideoID(const RequestItemPtr& item, const QString& passport, const QString& vid,
                                              const QString& token);
    void checkVideoFavouriteStatusWithCategoryID(const RequestItemPtr& item, const QString& passport,
                                                 const QString& sid, const QString& token);
    // The page and size are the item's texts. Page 1 without a network is
    // answered from the local copy: {"favoriteItemsList": [...], "favoriteItemsCount": 0}.
    void getFavouriteListWithRequestItem(const RequestItemPtr& item, const QString& passport, const QString& token);

    // Uploads the logged-out favourites to the account.
    void uploadLocalFileToServer(const QString& passport, const QString& token);
    SyncStatus getSyncStatus() const { return m_syncState; }
    void setInitSyncStatus();

    // The ids joined with ",".
    static QString getFavorids(const QStringList& ids);

    // The account's local copy ("favoritelocal.plist").
    static inline const QString kLocalCopyFileName = QStringLiteral("favoritelocal.plist");
    static QString localCopyPath(const QString& passport);
    // Replaces it with the dictionaries (deleted when there are none).
    void restoreRecordsFromCloud(const QVariantList& records, const QString& passport);
    bool clear(const QString& passport);
    // Nothing when the account has no folder.
    std::optional<QList<FavoriteItemPtr>> getLocalFavoriteRecords(const QString& passport) const;

    // The logged-out files.
    static QString archivePath();
    static QString phoneListPath();
    QList<FavouriteItemPtr> getAllRecords();
    bool saveAllRecords();
    // Removes the records of that album from the archive and saves it.
    void deleteLocalFavoriteItem(int aid);
    QVariantList getAllRecords_Phone() const;
    void deleteLocalFavoriteInfo_Phone(int aid);
    void clearLocalFile();
    void clearLocalFile_Phone();

    // Parse operations; failures are failure dictionaries. A refused token
    // logs out the current account only while it still holds `token`.
    static QVariant parseAddFavouriteItem(const QString& text, const QString& token);
    static QVariant parseRemoveFavouriteItem(const QString& text, const QString& token);
    static QVariant parseFavouriteStatus(const QString& text);
    QVariant parseFavouriteList(const QString& text, const QString& passport);

private:
    UserCenterFavouriteManager();
    ~UserCenterFavouriteManager() override;

    // Notes the passport and token, adds them to the parameters and sends the item.
    void sendRequest(const RequestItemPtr& item, const char* path, const QString& passport, const QString& token,
                     QVariantMap params, ParseMethod parse);
    void startUpload(const QString& passport, const QString& token);
    void dropQueue();
    void finishUpload();
    // Deletes the logged-out files that hold no record any more; answers
    // whether any record is left to upload.
    bool clearEmptyLocalFiles();

    // Queue callbacks (main thread).
    void uploadRequestDidFinish(NimbHTTPRequest& request);
    void uploadRequestDidFaile(NimbHTTPRequest& request);
    void uploadQueueDidFinish(NimbNetworkQueue& queue);

    UserCenterFiles::LocalCopy m_localCopy{kLocalCopyFileName};
    std::optional<QList<FavouriteItemPtr>> m_recordArray;
    SyncStatus m_syncState = SyncStatus::Done;
    NimbNetworkQueue::Ptr m_uploadRequestQueue;
    RequestItemPtr m_privateItem;
    QString m_currentPassport;
    QString m_requestToken;
};
