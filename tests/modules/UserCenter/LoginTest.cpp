// Logging in against the sample service: the stored account, the broadcasts
// and their order, updates in place, a change of user, a new run, the
// passport rules and the action-address login that asks first.
#include "UserCenterTestSupport.h"

#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterLoginManager.h"
#include "modules/UserCenter/UserCenter/UserCenterStoredLogin.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"

namespace {

// Broadcasts and answers go into the one list events: the observers append the notification names,
// and a requester built with &events appends "answer" and its return code. Comparing that list
// therefore checks what happened and in which order.
class UserCenterLoginTest : public UserCenterFixture {
protected:
    void SetUp() override
    {
        UserCenterFixture::SetUp();
        auto& center = platform::NotificationCenter::defaultCenter();
        // The observers are registered before the shareInstance() call below, so a broadcast made
        // while the user center starts up is recorded too.
        for (const char* name : {kQVUserLoginNotification, kQVUserLogoutNotification})
            observers.push_back(center.addObserver(name, nullptr, [this](const platform::Notification& n) {
                // A broadcast delivered off the main thread gets a suffix, so it no longer equals
                // the plain name and the list comparisons in the tests fail.
                events << n.name + (platform::mainthread::isMain() ? "" : " off the main thread");
                if (n.name == kQVUserLoginNotification) {
                    // A login broadcast without a response item, or with a return code other than
                    // 0, sets loggedIn back to null instead of leaving the previous account in it.
                    const ResponseItemPtr outcome = responseItemFromUserInfo(n.userInfo);
                    loggedIn = outcome && outcome->returnCode == 0 ? outcome->responseData.value<UserInterfacePtr>()
                                                                   : nullptr;
                }
            }));
        UserCenter::shareInstance();
        // A fatal failure in SetUp keeps the test body from running, so no test here tries to log
        // in before the timestamp has arrived.
        ASSERT_TRUE(waitForTimestamp());
    }
    // Logs in and waits for the answer.
    ResponseItemPtr login(const QString& passport, const QString& password)
    {
        UserCenterRequester requester(&events);
        UserCenter::shareInstance().doLoginWithPassport(passport, password, requester.item);
        // EXPECT and not ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(requester.waitForAnswer());
        // With no answer, value(0) yields a null pointer rather than reading past the end, so
        // callers can check the result before using it.
        return requester.answers.value(0);
    }
    static QVariantMap storedAccount(const QString& uid)
    {
        // Reads through a second Keychain object opened at the shared one's path, not through the
        // shared object the program itself uses.
        platform::Keychain keychain(platform::Keychain::shared().path());
        const auto item = keychain.item(UserInterface::getOwnerKeychainKey(uid));
        // A missing item and text that is not a JSON object both give an empty map, so a failed
        // store shows up as mismatching values in the test.
        return item ? JSON::JSONDictionary(QString::fromUtf8(item->value("v_Data").toByteArray())).value_or(QVariantMap())
                    : QVariantMap();
    }
    static QStringList uidArray()
    {
        return platform::UserDefaults::standard().objectForKey("uidArray").toStringList();
    }

    QStringList events;
    UserInterfacePtr loggedIn; // the account the last login broadcast carried
    // Declared last and so destroyed first, before events and loggedIn, which the callbacks write
    // to through the captured this.
    std::vector<platform::ObserverToken> observers;
};

// The characters &, #, =, + and % all have a meaning in a URL query, so this password would come
// apart if it were ever put into an address unescaped.
const QString kViewerPassword = QStringLiteral("p&ss#w0rd=+%");

TEST_F(UserCenterLoginTest, APasswordLoginStoresTheAccountAndBroadcastsBeforeTheAnswer)
{
    const ResponseItemPtr answer = login("viewer@example.com", kViewerPassword);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, 0);
    // The exact list proves several things at once: one login broadcast, on the main thread, ahead
    // of the answer, and no logout broadcast.
    EXPECT_EQ(events, QStringList({"QV_user_login_notification", "answer 0"}));
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    ASSERT_TRUE(user);
    // These compare pointers: the answer, the broadcast and the user center must all hand out the
    // same account object, not equal copies.
    EXPECT_EQ(answer->responseData.value<UserInterfacePtr>(), user);
    EXPECT_EQ(loggedIn, user);

    const QVariantMap stored = storedAccount("10086001");
    EXPECT_EQ(stored.value("passport"), "viewer@example.com");
    EXPECT_EQ(stored.value("password"), kViewerPassword);
    EXPECT_EQ(stored.value("nickname"), "观众");
    EXPECT_EQ(stored.value("profileImage"), QString::fromStdString(service.baseUrl()) + "/static/avatar.png");
    EXPECT_EQ(stored.value("requestToken"), "tok-viewer-1");
    EXPECT_EQ(stored.value("score"), "120");
    // The key has to be spelled exactly as it is stored; any other spelling would read as 0 here.
    EXPECT_EQ(stored.value("loginTpye").toInt(), 1);
    EXPECT_EQ(stored.value("isLogout").toInt(), 0);
    // Eight fields are checked by value above, and the count covers the rest: a field added to or
    // dropped from the stored account changes this number.
    EXPECT_EQ(stored.size(), 16);
    EXPECT_EQ(uidArray().last(), "10086001");

    // Only the digest travels.
    const auto sent = sample::usercenter::receivedOn("/passport/login.json");
    ASSERT_EQ(sent.size(), 1u);
    const auto query = queryOf(sent.front().target);
    EXPECT_EQ(query.value("pwd"), StringAdditions::md5Hash(kViewerPassword));
    EXPECT_EQ(query.value("gid").size(), 46);
    EXPECT_EQ(sent.front().target.find("p&ss"), std::string::npos);
}

TEST_F(UserCenterLoginTest, TheSameUidUpdatesInPlaceAndKeepsThePassword)
{
    login("viewer@example.com", kViewerPassword);
    const UserInterfacePtr first = UserCenter::shareInstance().getCurrentUser();
    UserCenterRequester requester(&events);
    // The token login passes no password, so the one checked below can only come from the first
    // login.
    UserCenterLoginManager::shareInstance().doLoginWithPassportToken("viewer@example.com", "tok-viewer-1",
                                                                     requester.item);
    ASSERT_TRUE(requester.waitForAnswer());
    EXPECT_EQ(requester.answers.last()->returnCode, 0);
    EXPECT_EQ(UserCenter::shareInstance().getUserList().size(), 1);
    // The same pointer as before: the existing account object is updated, not replaced, so holders
    // of first see the new values.
    EXPECT_EQ(UserCenter::shareInstance().getCurrentUser(), first);
    EXPECT_EQ(first->getModelPassword(), kViewerPassword);
    EXPECT_EQ(events.count("QV_user_login_notification"), 2);
    EXPECT_FALSE(events.contains("__QV_user_logout_notification"));
}

TEST_F(UserCenterLoginTest, AnotherUserLogsTheFirstOutAndItsOwnAnswerStillArrives)
{
    sample::usercenter::addAccount({"20002", "second@example.com", "pw2", "tok-2", "乙", 31, false, ""});
    login("viewer@example.com", kViewerPassword);
    // Drops the first user's login broadcast and answer, so the comparison below covers the change
    // of user alone.
    events.clear();
    const ResponseItemPtr answer = login("second@example.com", "pw2");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, 0);
    EXPECT_EQ(events,
              QStringList({"__QV_user_logout_notification", "QV_user_login_notification", "answer 0"}));
    const auto list = UserCenter::shareInstance().getUserList();
    ASSERT_EQ(list.size(), 2);
    // Logging out does not remove an account; it stays in the list with its flag set.
    EXPECT_TRUE(list.first()->isLogout());
    EXPECT_EQ(UserCenter::shareInstance().getCurrentUser()->getModelUid(), "20002");
    EXPECT_EQ(UserCenter::shareInstance().getCurrentUser()->getModelLoginTpye(), 31);
    EXPECT_EQ(uidArray(), QStringList({"10086001", "20002"}));

    // Logged out, the first one logs in again and moves to the end.
    login("viewer@example.com", kViewerPassword);
    // The uid is moved, not added twice: 10086001, 20002 becomes 20002, 10086001, with the current
    // user last.
    EXPECT_EQ(uidArray(), QStringList({"20002", "10086001"}));
    EXPECT_FALSE(UserCenter::shareInstance().getCurrentUser()->isLogout());
}

TEST_F(UserCenterLoginTest, AfterARestartTheUserIsBack)
{
    // Five characters: a, a backslash, b, a tab and c. The backslash and the tab must be escaped
    // in JSON, the format the account is stored in, so the password only comes back whole if
    // writing and reading agree.
    const QString password = QStringLiteral("a\\b\tc");
    sample::usercenter::addAccount({"30003", "tab@example.com", password.toStdString(), "tok-3", "丙", 1, false, ""});
    ASSERT_EQ(login("tab@example.com", password)->returnCode, 0);
    // Stands in for a restart: the next shareInstance() call has to rebuild the user from what was
    // stored.
    UserCenter::autoreleaseSingleton();
    const UserInterfacePtr back = UserCenter::shareInstance().getCurrentUser();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getModelPassport(), "tab@example.com");
    EXPECT_EQ(back->getModelPassword(), password);

    UserCenter::shareInstance().logoutCurrentUser();
    UserCenter::autoreleaseSingleton();
    EXPECT_FALSE(UserCenter::shareInstance().currentUserIsValid());
    // The logout survives the restart as well: the account is still listed but is not made the
    // current user.
    EXPECT_EQ(UserCenter::shareInstance().getUserList().size(), 1);
}

TEST_F(UserCenterLoginTest, RefusedLoginsStoreNothing)
{
    struct Case {
        const char* passport;
        const char* password;
        int returnCode;
        int errorCode;
        const char* message;
    };
    const Case cases[] = {
        {"viewer", "x", -4, 1, "需要填写邮箱后缀"},
        {"viewer@example.c", "x", -4, 1, "需要填写邮箱后缀"},
        {"view er@example.com", "x", -4, 1, "需由数字、字母、点、减号或下划线组成"},
        {"观众@example.com", "x", -4, 1, "需由数字、字母、点、减号或下划线组成"},
        {"viewer@example.com", "", -4, 64, ""},
        {"viewer@example.com", "wrong", -500, 0, "密码错误"},
    };
    // Not even in debug mode does an answer of the user centre go to the error log.
    ConfigurationCenter::sharedCenter().setIsDebug(true);
    for (const Case& c : cases) {
        const ResponseItemPtr answer = login(c.passport, c.password);
        ASSERT_TRUE(answer) << c.passport;
        EXPECT_EQ(answer->returnCode, c.returnCode) << c.passport;
        const QVariantMap data = answer->responseDictionary();
        // A missing key also reads as 0, so the last row accepts an answer that carries no error
        // code.
        EXPECT_EQ(data.value("KUserCenterReqestError").toInt(), c.errorCode) << c.passport;
        // The text is under "msg" in the -500 answer and under "errorString" in the -4 answers.
        // The empty message of code 64 matches an absent text as well.
        EXPECT_EQ(data.value(c.returnCode == -500 ? "msg" : "errorString").toString(), QString::fromUtf8(c.message))
            << c.passport;
    }
    EXPECT_TRUE(DataCenter::sharedCenter().errorRequestArray().isEmpty());
    ConfigurationCenter::sharedCenter().setIsDebug(false);
    EXPECT_TRUE(UserCenter::shareInstance().getUserList().isEmpty());
    EXPECT_TRUE(uidArray().isEmpty());
    EXPECT_FALSE(events.contains("QV_user_login_notification"));

    // Without a user, operations that need one fail with code 2.
    UserCenterRequester needsUser;
    UserCenter::shareInstance().sendErrorCodeViaRequestItem(needsUser.item);
    // Checked without waiting: the refusal has to arrive before the call returns.
    ASSERT_EQ(needsUser.answers.size(), 1);
    EXPECT_EQ(needsUser.answers.last()->returnCode, -4);
    EXPECT_EQ(needsUser.errorCode(), 2);
}

TEST_F(UserCenterLoginTest, ProviderResultPages)
{
    auto provider = std::make_shared<ProviderItem>(QVariantMap{{"provider", "qq"}, {"name", "QQ"}});
    const QString page = UserCenter::shareInstance().constructLoginUrlWithProvider(provider);
    EXPECT_EQ(queryOf(page.toStdString()).value("provider"), "qq");
    EXPECT_FALSE(queryOf(page.toStdString()).value("verify").isEmpty());

    UserCenterRequester refused;
    UserCenter::shareInstance().parseLoginResultWithString("<html>", provider, refused.item);
    ASSERT_EQ(refused.answers.size(), 1);
    EXPECT_EQ(refused.answers.last()->returnCode, -500);
    // The whole dictionary is compared, so text that cannot be parsed must yield this flag and
    // nothing else.
    EXPECT_EQ(refused.answers.last()->responseDictionary(), QVariantMap({{"dataInvalid", true}}));

    UserCenterRequester accepted(&events);
    // There are two status values, 200 outside and 0 inside the attachment. The uid arrives as the
    // number 5, yet the account is looked up below under the string "5".
    UserCenter::shareInstance().parseLoginResultWithString(
        R"({"status":200,"attachment":{"status":0,"uid":5,"passport":"q@example.com","utype":1}})", provider,
        accepted.item);
    ASSERT_EQ(accepted.answers.size(), 1);
    EXPECT_EQ(accepted.answers.last()->returnCode, 0);
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->isThirdPartyUser());
    EXPECT_TRUE(user->getModelPassword().isEmpty());
    EXPECT_EQ(storedAccount("5").value("providerKey").toMap().value("provider"), "qq");
}

TEST_F(UserCenterLoginTest, AnActionAddressLoginAsksTheUserFirst)
{
    platform::ui::Application::shared().resetForTesting();
    auto window = std::make_unique<platform::ui::Window>();
    window->makeKeyAndVisible();
    using platform::ui::uitest::findButtonWithTitle;

    UserCenter::doLoginWithPassportToken("viewer@example.com", "tok-viewer-1", QVariant());
    ASSERT_TRUE(findButtonWithTitle("取消"));
    ASSERT_TRUE(platform::ui::uitest::tap(findButtonWithTitle("取消")));
    // The check for an empty request list means something only once everything has ended; a
    // request still on its way would otherwise go unnoticed.
    ASSERT_TRUE(allRequestsEnded());
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/loginwithtoken.json").empty());
    EXPECT_FALSE(UserCenter::shareInstance().currentUserIsValid());

    UserCenter::doLoginWithPassportToken("viewer@example.com", "tok-viewer-1", QVariant());
    ASSERT_TRUE(platform::ui::uitest::tap(findButtonWithTitle("登录")));
    ASSERT_TRUE(testing_support::runUntil([] { return UserCenter::shareInstance().currentUserIsValid(); }));
    // Exactly one request over both attempts: none for the cancelled login and a single one for
    // the confirmed login.
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/loginwithtoken.json").size(), 1u);
    EXPECT_TRUE(UserCenter::shareInstance().getCurrentUser()->getModelPassword().isEmpty());
    window.reset();
    platform::ui::Application::shared().resetForTesting();
}

} // namespace

// The stored account's login made while the service is away: kept, and
// asked again once the service answers; each way out lets it go.
TEST_F(UserCenterLoginTest, AStoredLoginTheServiceDidNotAnswerIsAskedAgainOnceItAnswers)
{
    struct Case {
        const char* name;
        std::function<void()> meanwhile; // while the login is kept
        bool loggedInAfter;
    };
    // The order matters: the logout row leaves nobody logged in, while the last row ends with a
    // login, and the code after the loop needs a current user.
    const Case cases[] = {
        {"the service answers", [] {}, true},
        {"a logout", [] { UserCenter::shareInstance().logoutCurrentUser(); }, false},
        {"another login went through", [this] { login("viewer@example.com", kViewerPassword); }, false},
    };
    auto& stored = UserCenterStoredLogin::shared();
    // Remembered so that the service comes back at the same port after each stop.
    const int port = service.port();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass logs in afresh, which also restores the user after the row that logged out.
        ASSERT_TRUE(login("viewer@example.com", kViewerPassword));
        service.stop();
        events.clear();
        stored.login();
        ASSERT_TRUE(testing_support::runUntil([&] { return stored.isKeptForTheService(); }));
        // An unreachable service is neither a login nor a logout, so nothing may be broadcast
        // while the login is kept.
        EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
        ASSERT_TRUE(service.start(port));
        c.meanwhile();
        // Cleared after the step above, so a login broadcast found later can only come from the
        // login being asked again.
        events.clear();
        if (!c.loggedInAfter) {
            EXPECT_FALSE(stored.isKeptForTheService());
            continue;
        }
        // Any answer of the service: the login is asked again and goes through.
        UserCenterRequester other;
        UserCenter::shareInstance().requestThirdPartyList(other.item);
        ASSERT_TRUE(testing_support::runUntil([&] { return events.contains("QV_user_login_notification"); }, 8000));
        EXPECT_FALSE(stored.isKeptForTheService());
    }

    // A refusal of the service is an answer: not asked again.
    UserCenter::shareInstance().getCurrentUser()->setPassword(QStringLiteral("not the password"));
    stored.login();
    ASSERT_TRUE(requestsEnded());
    EXPECT_FALSE(stored.isKeptForTheService());
}
