/*
 * Gives tests a reachable network, reset sample data and the player's user-centre services before
 * their bodies run. The request object is both installed in the service root and kept as a member,
 * so a test can start or cancel requests on the same instance the player uses. A test that needs
 * an account calls login() after SetUp().
 */
#pragma once
// The sample service with its user-centre, favourites and subscriptions
// routes reset, a Wi-Fi network, and the application's user-centre
// neighbours of the player installed; login() logs the sample viewer in.
#include "UserCenterNeighbours.h"

#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/net/NetworkMonitor.h"
#include "routes/favourites.h"
#include "routes/subscriptions.h"
#include "routes/usercenter.h"

class PlayerUserCenterFixture : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        sample::usercenter::reset();
        sample::favourites::reset();
        sample::subscriptions::reset();
        SampleServiceFixture::SetUp();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        auto& root = platform::Services::root();
        root.install<QMPlayerUserCenter>(std::make_shared<PlayerUserCenterNeighbour>());
        root.install<QMPlayerUserCenterRequests>(requests);
    }
    // Blocks until either callback fires, since both write to the local flag. A failed ASSERT
    // leaves just this function, and the calling test goes on.
    static void login()
    {
        platform::Guard guard;
        bool done = false;
        auto item = std::make_shared<RequestItem>();
        item->setDelegateTarget(
            RequestOwner(guard), [&](const ResponseItemPtr&) { done = true; }, [&](const ResponseItemPtr&) { done = true; });
        UserCenter::shareInstance().doLoginWithPassport(QStringLiteral("viewer@example.com"), "p&ss#w0rd=+%", item);
        ASSERT_TRUE(testing_support::runUntil([&] { return done; }, 8000));
        ASSERT_TRUE(UserCenter::shareInstance().currentUserIsValid());
    }

    std::shared_ptr<PlayerUserCenterRequestsNeighbour> requests = std::make_shared<PlayerUserCenterRequestsNeighbour>();
};
