#pragma once
// The user centre as the application delegate and the player engine reach
// it: the current account's state read from the UserCenter facade, the
// request of the outside providers, the play history and the play-position
// store, the player's favourite and subscription requests, and the
// subscription news the delegate asks for; the token login of action
// addresses.
#include "AppNeighbours.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "Class/Controller/viewController/HomePageServices.h"
#include "platform/foundation/Guard.h"

#include <map>
#include "modules/VideoPlayer/QMPlayerServices.h"

class ActionTargets;

// Registers the user centre's token login as the action layer's class
// operation "UserCenter" "doLoginWithPassport:token:sourceData:": the
// passport and the token (freed of percent escapes) start a token login;
// the source data is not read. The action manager has asked the user first
// unless the address came from one of the service's own pages.
void registerUserCenterActionTargets(ActionTargets& targets);

class UserCenterAccountNeighbour : public UserCenterService {
public:
    bool hasCurrentUser() const override;
    bool currentUserIsValid() const override;
    QString currentUserPassport() const override;
    QString currentUserRequestToken() const override;
    int currentUserLoginType() const override;
    void requestThirdPartyList() override;
    int updateSubscribeStatus(std::function<void(const ResponseItemPtr&)> succeed,
                              std::function<void(const ResponseItemPtr&)> failed) override;
    void cancelRequest(int requestId) override;

private:
    platform::Guard m_guard;
    int m_lastRequestId = 0;
    // The news requests not yet answered, by the id handed out.
    std::map<int, RequestItemPtr> m_pending;
};

// The user centre's favourite and subscription requests of the player's
// favourite and subscribe buttons. Requests are kept by owner until their
// answer, so that an owner can cancel what it still waits for.
class PlayerUserCenterRequestsNeighbour : public QMPlayerUserCenterRequests {
public:
    void checkVideoFavouriteStatus(const void* owner, const QString& vid, Answer answer) override;
    void addFavouriteRecord(const void* owner, const QString& vid, Answer answer) override;
    void removeFavouriteRecord(const void* owner, const QStringList& favorIds, Answer answer) override;
    void addSubscribeRecord(const void* owner, const QStringList& aids, Answer answer) override;
    void removeSubscribeRecord(const void* owner, const QStringList& aids, Answer answer) override;
    void checkAlbumsSubscribeStatus(const void* owner, const QStringList& aids, Answer answer) override;
    void cancelUserCenterRequestViaOwner(const void* owner) override;

private:
    // A request item of the owner whose answer goes to `answer`.
    RequestItemPtr itemFor(const void* owner, Answer answer);

    platform::Guard m_guard;
    std::multimap<const void*, RequestItemPtr> m_pending;
};

class PlayerUserCenterNeighbour : public QMPlayerUserCenter {
public:
    bool currentUserIsValid() const override;
    QString currentUserPassport() const override;
    QString currentUserUid() const override;
    bool currentUserIsVip() const override;
    void addHistoryRecord(const QVariantMap& record) override;
};

// The play-position store the player resumes from.
class PlayerPlayHistoryStoreNeighbour : public QMPlayerPlayHistoryStore {
public:
    std::optional<QVariantList> getLocalHistoryByAid(int aid) const override;
    void saveLocalHistoryByAid(int aid, int playOrder, float timeLength, int quality, bool ended, int vid) override;
};

// The play history as the home page's continue-watching reminder reads it:
// the user centre's history sync state and its history pages.
class HomePlayHistoryNeighbour : public HomePlayHistory {
public:
    UserCenterSyncStatus historySyncStatus() const override;
    void requestHistoryList(int pageNum, int pageSize, std::function<void(const QList<HistoryItemPtr>&)> succeed,
                            std::function<void()> failed) override;

private:
    platform::Guard m_guard;
};
