#pragma once
// The user centre as the application delegate and the player engine reach
// it: the current account's state read from the UserCenter facade and the
// request of the outside providers. What the user centre does not build yet
// (subscription updates, play-history records) keeps its slot's neutral
// answer.
#include "AppNeighbours.h"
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
};
