#pragma once
// The login with the account stored from an earlier run, made when the home
// page first shows (and when the network comes back). Its outcome reaches
// the client through the login broadcasts. A login the service gave no
// answer to (no connection, its time ran out, or the timestamp every
// user-centre request needs could not be had from it) is asked again once
// the service answers again; an answer, a refusal, a cancel, a logout or
// any login that went through lets it go. Main thread only.
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <vector>

class UserCenterStoredLogin : public m9::GuardedSingleton<UserCenterStoredLogin> {
    friend class m9::GuardedSingleton<UserCenterStoredLogin>;

public:
    static UserCenterStoredLogin& shared() { return sharedInstance(); }

    // Logs the current account in again with its stored password; nothing
    // without a current account.
    void login();
    // Whether the login waits for the service to answer again.
    bool isKeptForTheService() const;
    // Whether a user-centre request failed for want of an answer.
    static bool isUnanswered(const ResponseItemPtr& response);

private:
    UserCenterStoredLogin();
    ~UserCenterStoredLogin();
    void ended(const ResponseItemPtr& response);

    // The item of its last login.
    RequestItemPtr m_item;
    platform::Guard m_guard;
    std::vector<platform::ObserverToken> m_observers;
};
