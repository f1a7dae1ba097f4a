#pragma once
// The user centre as the application delegate and the player engine reach
// it: the current account's state read from the UserCenter facade, the play
// history and the play-position store. What the user centre does not build
// yet (subscription updates, provider lists) keeps its slot's neutral answer.
#include "AppNeighbours.h"
#include "modules/VideoPlayer/QMPlayerServices.h"

class UserCenterAccountNeighbour : public UserCenterService {
public:
    bool hasCurrentUser() const override;
    bool currentUserIsValid() const override;
    QString currentUserPassport() const override;
    QString currentUserRequestToken() const override;
    int currentUserLoginType() const override;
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

// The personal centre's part the application delegate reaches: the
// play-position store's release. The pages themselves are not built.
class PersonalCenterNeighbour : public PersonalCenterService {
public:
    void releasePlayRecordStore() override;
};
