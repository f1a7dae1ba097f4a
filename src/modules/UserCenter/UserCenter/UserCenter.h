#pragma once
// The one object through which the client reaches the service accounts: the
// list of stored accounts (oldest first; the last one is the current user
// while it is valid), login and logout with their broadcasts, and the
// entries of the login manager and the request channel.
//
// Broadcasts, both on the main thread with no object: "QV_user_login_notification"
// after a login made an account current (its user info holds a response
// item under "kResponseItem": return code 0, the account as data),
// "__QV_user_logout_notification" after the current user logged out. The thread that causes one waits until
// it has been delivered, so observers see the list already changed.
//
// Used from the main thread and from the request engine's workers (answers
// are parsed there); the list is under the facade's own lock, which is not
// held while a broadcast is delivered.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/UserCenter/UserCenter/HistoryItem.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "modules/UserCenter/UserCenter/UserCenterSyncStatus.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>
#include <optional>

struct UserCoordinate;
namespace platform::ui {
class Image;
}

class UserCenter : public m9::GuardedSingleton<UserCenter> {
    friend class m9::GuardedSingleton<UserCenter>;

public:
    static UserCenter& shareInstance() { return sharedInstance(); }

    // The last account when it is valid, else none.
    UserInterfacePtr getCurrentUser() const;
    bool currentUserIsValid() const;
    QList<UserInterfacePtr> getUserList() const;

    // Makes a freshly logged-in account current: the same uid as the valid
    // current user updates that user in place (keeping its stored password
    // when the new login carried none); another uid logs the current user
    // out first. Then broadcasts the login.
    void setCurrentUser(const UserInterfacePtr& account);
    // Marks the current user logged out (it stays stored) and broadcasts the logout.
    void logoutCurrentUser();
    // Replaces an account of the same uid and appends it; saves the list.
    void addUserToList(const UserInterfacePtr& account);
    // Removes the account of that uid from the list and its keychain item.
    void removeUserFromList(const UserInterfacePtr& account);
    // The accounts of "uidArray" that can be read, in order.
    QList<UserInterfacePtr> loadUserList() const;
    void saveUserList();

    // Fails the item for want of a usable user: code 2 without an account
    // or logged out, 4 for an account that is not valid.
    void sendErrorCodeViaRequestItem(const RequestItemPtr& item);
    void cancelUserCenterRequest(const RequestItemPtr& item);
    void cancelUserCenterRequestViaOwner(const RequestOwner& owner);
    void cancelUserCenterAllRequest();

    // Login (UserCenterLoginManager).
    void doLoginWithPassport(const QString& passport, const QString& password, const RequestItemPtr& item);
    QString constructLoginUrlWithProvider(const ProviderItemPtr& provider);
    void parseLoginResultWithString(const QString& text, const ProviderItemPtr& provider, const RequestItemPtr& item);
    void doDeviceLoginWithRequestItem(const RequestItemPtr& item);
    // The token login an action address asks for: the user is asked first,
    // naming the passport; only a yes sends it. The source data is ignored.
    static void doLoginWithPassportToken(const QString& passport, const QString& token, const QVariant& sourceData);

    // Registration (UserCenterRegisterManager): the captcha picture arrives
    // as a QImage; signing up by mobile number is not offered.
    void requestAuthCode(const RequestItemPtr& item);
    void cancelAuthCodeRequest();
    void registerWithPassport(const QString& passport, const QString& password, const QString& authCode,
                              const RequestItemPtr& item);
    void registerViaMobileWithPassport(const QString&, const QString&, const RequestItemPtr&) {}

    // Outside providers (UserCenterCommonManager): the list, with the current
    // user's passport when there is one; the current user's fields refreshed
    // with its token (no valid user: code 2 or 4).
    void requestThirdPartyList(const RequestItemPtr& item);
    void reflashUserInfo(const RequestItemPtr& item);

    // Binding and sharing (UserCenterShareManager). Without a valid current
    // user the bind address is none and the requests fail with code 2 or 4.
    QString constructBindUrlWithProvider(const ProviderItemPtr& provider);
    void parseBindResultWithString(const QString& text, const RequestItemPtr& item);
    void unbindFromThirdParty(const ProviderItemPtr& provider, const RequestItemPtr& item);
    void getBindList(const RequestItemPtr& item);
    void shareTwitterWithContent(const QString& content, const QString& videoId, const QString& videoTypeID,
                                 const ProviderItemPtr& provider, const RequestItemPtr& item);

    // Profile updates (UserCenterUpdateManager) of the valid current user
    // (else code 2 or 4). A text not given (null) is the account's own: the
    // stored password only goes with a new one, the nickname stays unchanged.
    void updateUserProfileImage(const platform::ui::Image& image, const RequestItemPtr& item);
    void updateUserPassword(const QString& newPassword, const QString& nick, const RequestItemPtr& item);
    void updateUserBirthday(const QString& birthday, int gender, const QString& mobile, const QString& email,
                            const RequestItemPtr& item);
    void updateUsersScore(const QString& score, const QString& grade, const RequestItemPtr& item);
    void updateUserCoordinate(const UserCoordinate& coordinate, double altitude, const RequestItemPtr& item);

    // Play history (UserCenterHistoryManager), for the current account or,
    // without one, the logged-out list.
    void addHistoryRecord(const QVariantMap& record);
    // Removal dictionaries {"sid", "vid"}.
    void removeHistoryRecords(const QVariantList& removals);
    // One page of the history: the item's success answer holds
    // {"historyList": [HistoryItemPtr], "historyTotalCount": n,
    // "historyPageRecords": m}, m the page's records before repeats of
    // albums shown already were folded away.
    void getHistoryListWithRequestItem(const RequestItemPtr& item, int pageNum, int pageSize);
    // The videos whose removal waits to reach the service: every list of
    // the history leaves them out, also one still showing an earlier answer.
    QSet<qint64> historyVideosAwaitingRemoval() const;
    // What a login and a change of network start (the facade observes both).
    void historySyncLogin();
    void historySyncNetworkStatusChanged();
    // Where the logged-out play history stands after a login.
    UserCenterSyncStatus getHistorySyncStatus() const;
    // The account's first history page, asked for at login.
    void recordHistoryFirstPage();
    // Continue-play positions ("PlayedVideo.plist").
    void saveVideoContinuePlayItemWithAid(int aid, const VideoContinuePlayItem& item);
    std::optional<VideoContinuePlayItem> getVideoContinuePlayItemWithAid(int aid, int playId);
    std::optional<QList<VideoContinuePlayItem>> getPlayHistoryByAid(int aid);
    void savePlayedRecordWithAid(int aid, const VideoContinuePlayItem& item);

    // Favourites (UserCenterFavouriteManager) of the valid current user
    // (else the item fails with code 2 or 4 and nothing is sent).
    void addFavouriteRecordWithVideoId(const RequestItemPtr& item, const QString& vid);
    void addFavouriteRecordWithCategoryId(const RequestItemPtr& item, const QString& sid);
    // favorIds must hold at least one id.
    void removeFavouriteRecordWithRequestItem(const RequestItemPtr& item, const QStringList& favorIds);
    void checkVideoFavouriteStatusWithRequestItem(const RequestItemPtr& item, const QString& vid);
    void checkAlbumFavouriteStatusWithRequestItem(const RequestItemPtr& item, const QString& sid);
    // {"favoriteItemsList": [FavoriteItemPtr], "favoriteItemsCount": n}.
    void getFavouriteListWithRequestItem(const RequestItemPtr& item, int pageNum, int pageSize);
    // Uploads the logged-out favourites to the current account.
    void favoriteSynchronous();
    // Where the logged-out favourites stand after a login.
    UserCenterSyncStatus getFavoriteSyncStatus() const;

    // Subscriptions (UserCenterSubscribeManager) of the valid current user
    // (else code 2 or 4). Id lists must hold at least one album id.
    void addSubscribeRecordWithRequestItem(const RequestItemPtr& item, const QStringList& albumIds);
    void removeSubscribeRecordWithRequestItem(const RequestItemPtr& item, const QStringList& albumIds);
    // A list with one {"purchased": BOOL, ...} per album.
    void checkAlbumsSubscribeStatusWithRequestItem(const RequestItemPtr& item, const QStringList& albumIds);
    void consumeSubscribeRecordWithRequestItem(const RequestItemPtr& item, const QStringList& albumIds);
    // The albums with news: a list, empty when there are none.
    void updateSubscribeStatusWithRequestItem(const RequestItemPtr& item);
    // {"subscribedAlbums": [SubscribeItemPtr], "totalCount": n}.
    void getSubscribedAlbumsListWithRequestItem(const RequestItemPtr& item, int page, int pageSize);

private:
    UserCenter();
    ~UserCenter() = default;
    void saveUserListLocked();
    // The first account of that uid, -1 when none.
    qsizetype indexOfUidLocked(const QString& uid) const;
    // The login broadcast's handlers, in their order.
    void userDidLogin();
    QString historyPassport() const;
    // The valid current user, or none after failing the item (code 2 or 4;
    // 64 when an id list of idCount ids is empty).
    UserInterfacePtr validUserOrFail(const RequestItemPtr& item, qsizetype idCount = -1);

    mutable std::recursive_mutex m_lock;
    QList<UserInterfacePtr> m_userList;
    platform::Guard m_guard;
    platform::ObserverToken m_loginObserver;
    platform::ObserverToken m_networkObserver;
};
