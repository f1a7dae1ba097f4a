// The user centre as the application delegate reaches it: the request of
// the outside providers answers the delegate's notification with the
// sample service's providers; the token login of action addresses logs the
// named account in.
#include "QViPadAppDelegate.h"
#include "UserCenterNeighbours.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/ActionCenter/ActionCenter/ActionTargets.h"
#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "routes/usercenter.h"

namespace {

class UserCenterNeighboursTest : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        // The reset comes before the base set-up, so whatever that set-up prepares is built after
        // it and not undone by it.
        sample::usercenter::reset();
        SampleServiceFixture::SetUp();
    }
};

TEST_F(UserCenterNeighboursTest, TheProviderListArrivesAsTheDelegatesNotification)
{
    // Null until the notification comes, which is what the wait below polls for. Declared before
    // the token, it is destroyed after it.
    ResponseItemPtr answer;
    // Registered before the request goes out, so that an early answer is not missed.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNotificationGotThirdPartyList, nullptr,
        [&](const platform::Notification& n) { answer = responseItemFromUserInfo(n.userInfo); });
    UserCenterAccountNeighbour().requestThirdPartyList();
    ASSERT_TRUE(testing_support::runUntil([&] { return answer != nullptr; }, 8000));
    EXPECT_EQ(answer->returnCode, 0);
    const QVariantList providers = answer->responseArray();
    // Fatal on a wrong count, since the reads below index both entries; their order is checked
    // too.
    ASSERT_EQ(providers.size(), 2);
    EXPECT_EQ(providers.at(0).value<ProviderItemPtr>()->provider, "sina");
    EXPECT_EQ(providers.at(1).value<ProviderItemPtr>()->provider, "qq");
}

TEST_F(UserCenterNeighboursTest, ATokenLoginByActionLogsTheNamedAccountIn)
{
    ActionTargets targets;
    registerUserCenterActionTargets(targets);
    const QString operation = QStringLiteral("doLoginWithPassport:token:sourceData:");
    ASSERT_TRUE(targets.performClassOperation("UserCenter", operation, {"viewer%40example.com", "tok-viewer-1", "s"}));
    ASSERT_TRUE(testing_support::runUntil(
        [] {
            // A missing user counts as not yet logged in, and another account's login does not end
            // the wait.
            const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
            return user && user->getModelPassport() == QStringLiteral("viewer@example.com");
        },
        8000));
}

} // namespace
