#pragma once
// A user-centre fixture with the fixture account logged in and the
// broadcasts counted, for the account operations that need a user.
#include "UserCenterTestSupport.h"

#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "routes/usercenter_accounts.h"

#include <vector>

class UserCenterAccountFixture : public UserCenterFixture {
protected:
    static constexpr const char* kViewer = "viewer@example.com";
    static constexpr const char* kViewerPassword = "p&ss#w0rd=+%";

    void SetUp() override
    {
        UserCenterFixture::SetUp();
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name : {kQVUserLoginNotification, kQVUserLogoutNotification})
            observers.push_back(center.addObserver(name, nullptr, [this](const platform::Notification& n) {
                events << n.name;
            }));
        UserCenter::shareInstance();
        ASSERT_TRUE(waitForTimestamp());
    }
    // Logs the fixture account in; the broadcasts so far are forgotten.
    void logIn()
    {
        UserCenterRequester requester;
        UserCenter::shareInstance().doLoginWithPassport(kViewer, kViewerPassword, requester.item);
        ASSERT_TRUE(requester.waitForAnswer());
        ASSERT_EQ(requester.answers.last()->returnCode, 0);
        events.clear();
    }
    // Runs an operation with a new requester and waits for its one answer.
    template <class Operation>
    ResponseItemPtr answerOf(Operation operation)
    {
        UserCenterRequester requester;
        operation(requester.item);
        EXPECT_TRUE(requester.waitForAnswer());
        return requester.answers.value(0);
    }
    static UserInterfacePtr currentUser() { return UserCenter::shareInstance().getCurrentUser(); }

    QStringList events;
    std::vector<platform::ObserverToken> observers;
};
