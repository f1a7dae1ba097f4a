#pragma once
// The user centre as the application delegate and the player engine reach
// it: the current account's state read from the UserCenter facade, the
// request of the outside providers, the play history and the play-position
// store. What the user centre does not build yet (subscription updates)
// keeps its slot's neutral answer.
#include "AppNeighbours.h"
#include "Class/Controller/viewController/HomePageServices.h"
#include "platform/foundation/Guard.h"
#include "modules/VideoPlayer/QMPlayerServices.h"

class UserCenterAccountNeighbour : public UserCenterService {
public:
    bool hasCurrentUser() const override;
    bool currentUserIsValid() const override;
    QString currentUserPassport() const override;
    QString currentUserRequestToken() const override;
    int currentUserLoginType() const override;
    void requestThirdPartyList() override;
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
    int historySyncStatus() const override;
    void requestHistoryList(int pageNum, int pageSize, std::function<void(const QList<HistoryItemPtr>&)> succeed,
                            std::function<void()> failed) override;

private:
    platform::Guard m_guard;
};
