// Signing up against the sample service: the passport rules, the captcha
// picture, the service's codes and their messages, the new account and the
// password a new captcha forgets.
#include "UserCenterTestSupport.h"

#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterRegisterManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "routes/usercenter_accounts.h"
#include "support/Pictures.h"

#include <QImage>

namespace {

// Runs the captcha and sign-up calls of the UserCenter singleton against the sample service and
// checks them from three sides: the answer the requester gets, the requests the service received,
// and the user list and current user left behind. SetUp waits for a valid timestamp before a test
// body sends anything. The captcha helper fetches a picture and reads the matching code from the
// service, and signUp passes such a code on with a passport and a password. Tests that need a
// particular reply script it just before the call that will consume it.
class UserCenterRegistrationTest : public UserCenterFixture {
protected:
    void SetUp() override
    {
        UserCenterFixture::SetUp();
        // Registered before the singleton is first touched, so a login notification posted while
        // it starts up would be counted too.
        loginObserver = platform::NotificationCenter::defaultCenter().addObserver(
            kQVUserLoginNotification, nullptr, [this](const platform::Notification&) { ++logins; });
        UserCenter::shareInstance();
        // A fatal failure here keeps the test body from running, so no test starts without a
        // timestamp.
        ASSERT_TRUE(waitForTimestamp());
    }
    // A new captcha picture; the code the service drew on it.
    std::string captcha(QImage* picture = nullptr)
    {
        // The item's handlers write into this local requester, so the helper waits for the answer
        // before returning.
        UserCenterRequester requester;
        UserCenter::shareInstance().requestAuthCode(requester.item);
        EXPECT_TRUE(requester.waitForAnswer());
        // A timeout above is a non-fatal failure and execution goes on; without this check last()
        // would be called on an empty list.
        if (requester.answers.isEmpty())
            return {};
        EXPECT_EQ(requester.answers.last()->returnCode, 0);
        if (picture)
            *picture = requester.answers.last()->responseData.value<QImage>();
        return sample::usercenter::lastAuthCode(UserCenterExtend::gid().toStdString());
    }
    // Returns a null pointer when no answer came in time, because value(0) on an empty list gives
    // a default item. Callers assert the pointer before reading it.
    ResponseItemPtr signUp(const QString& passport, const QString& password, const QString& code)
    {
        UserCenterRequester requester;
        UserCenter::shareInstance().registerWithPassport(passport, password, code, requester.item);
        EXPECT_TRUE(requester.waitForAnswer());
        return requester.answers.value(0);
    }

    int logins = 0;
    platform::ObserverToken loginObserver;
};

TEST_F(UserCenterRegistrationTest, PassportRules)
{
    // The limits of 4 to 16 apply to the part before the "@". With 9 characters of domain that
    // makes 13 to 25 for the whole address, so the rows with 12 and 26 sit just outside and those
    // with 13 and 25 just inside.
    const QString domain = QStringLiteral("@quma.com"); // the service's mail domain: 9 characters
    ASSERT_EQ(domain.size(), 9);
    // The message doubles as the expected verdict: null means valid with no message. Reserved
    // words such as "support" match only as the whole name, so "supporter" passes, while "admin"
    // and "master" are refused anywhere in it.
    const struct {
        QString passport;
        const char* message; // null: passes
    } cases[] = {
        {"nodomain", "需要填写邮箱后缀"},
        {"abc" + domain, "用户名长度应该为4~16个字符"},                     // 12
        {"abcd" + domain, nullptr},                                          // 13
        {"abcdefghijklmnop" + domain, nullptr},                              // 25
        {"abcdefghijklmnopq" + domain, "用户名长度应该为4~16个字符"},        // 26
        {"Abcdef" + domain, "必须以小写字母开头"},
        {"9abcdef" + domain, nullptr},
        {"ab+cdef" + domain, "需由数字、字母、点、减号或下划线组成"},
        {"ab_c-d.ef" + domain, nullptr},
        {"adminuser" + domain, "不能包含admin和master"},
        {"theadmin" + domain, "不能包含admin和master"},
        {"Adminuser" + domain, "必须以小写字母开头"},
        {"webmaster" + domain, "不能包含admin和master"},
        {"support" + domain, "不能是以下内容：abuse、contact、help、info、jobs、owner、sales、staff、sales、support、www"},
        {"supporter" + domain, nullptr},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that the text of a refused row cannot carry over into a
        // passing one.
        QString message;
        EXPECT_EQ(UserCenterRegisterManager::IsRegisterPassportValid(c.passport, &message), c.message == nullptr)
            << c.passport.toStdString();
        EXPECT_EQ(message, c.message ? QString::fromUtf8(c.message) : QString()) << c.passport.toStdString();
    }

    // A passport against the rules sends nothing: code 1 with the message.
    UserCenterRequester refused;
    UserCenter::shareInstance().registerWithPassport("Abcdef" + domain, "secret", "2345", refused.item);
    // Nothing waits between the call and this count, so the refusal must already be delivered when
    // registerWithPassport returns.
    ASSERT_EQ(refused.answers.size(), 1);
    EXPECT_EQ(refused.answers.last()->returnCode, -4);
    EXPECT_EQ(refused.errorCode(), 1);
    EXPECT_EQ(refused.answers.last()->responseDictionary().value("errorString"), "必须以小写字母开头");
    UserCenterRequester missing;
    // The passport is valid this time and the captcha code is empty, which is reported as error 64
    // rather than 1.
    UserCenter::shareInstance().registerWithPassport("abcdef" + domain, "secret", QString(), missing.item);
    EXPECT_EQ(missing.errorCode(), 64);
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/signup.json").empty());
}

TEST_F(UserCenterRegistrationTest, TheServicesCodesBecomeMessages)
{
    // Several codes share a message: 2, 13 and 101 concern the captcha, 3 and 11 the user name.
    // Codes 6, 10 and -3 get the general failure text.
    const struct {
        int code;
        const char* message;
    } cases[] = {{2, "验证码不正确，请重新输入"},     {13, "验证码不正确，请重新输入"},
                 {101, "验证码不正确，请重新输入"},   {3, "用户名已被注册，请换一个试试"},
                 {11, "用户名已被注册，请换一个试试"}, {7, "手机号已被注册，请直接登录"},
                 {9, "昵称已被注册，请换一个试试"},   {12, "验证码输错次数太多啦，请稍后再试"},
                 {6, "注册失败，请稍后再试"},         {10, "注册失败，请稍后再试"},
                 {-3, "注册失败，请稍后再试"}};
    for (const auto& c : cases) {
        // The HTTP status and the outer status both stay 200; the refusal sits only in the
        // attachment. For code 13 the body is
        // {"status":200,"attachment":{"status":13,"msg":"refused"}}.
        sample::usercenter::scriptNext("/passport/signup.json",
                                       {200, R"({"status":200,"attachment":{"status":)" + std::to_string(c.code)
                                                 + R"(,"msg":"refused"}})"});
        // The passport has 17 characters and passes the local rules, so the request really reaches
        // the scripted reply.
        const ResponseItemPtr answer = signUp("newcomer@quma.com", "secret", "2345");
        ASSERT_TRUE(answer) << c.code;
        // The return code is the same for each refusal; the service's own code is found in the
        // response dictionary, next to its msg and the client's message.
        EXPECT_EQ(answer->returnCode, -500) << c.code;
        const QVariantMap data = answer->responseDictionary();
        EXPECT_EQ(data.value("KUserCenterReqestError").toInt(), c.code);
        EXPECT_EQ(data.value("errorString").toString(), QString::fromUtf8(c.message)) << c.code;
        EXPECT_EQ(data.value("msg"), "refused");
        EXPECT_EQ(data.value("dataInvalid"), true);
    }
    // An attachment without a status is refused as the unknown code.
    sample::usercenter::scriptNext("/passport/signup.json", {200, R"({"status":200,"attachment":{"uid":1}})"});
    const ResponseItemPtr answer = signUp("newcomer@quma.com", "secret", "2345");
    ASSERT_TRUE(answer);
    // A missing status reads as the largest 32-bit int and must not be taken for 0, which means
    // success.
    EXPECT_EQ(answer->responseDictionary().value("KUserCenterReqestError").toInt(), 2147483647);
    EXPECT_EQ(answer->responseDictionary().value("errorString"), "注册失败，请稍后再试");
    // Twelve refused attempts, eleven from the table and this one, have neither announced a login
    // nor stored a user.
    EXPECT_EQ(logins, 0);
    EXPECT_TRUE(UserCenter::shareInstance().getUserList().isEmpty());
}

TEST_F(UserCenterRegistrationTest, ACaptchaThenASignUpMakesTheNewAccountCurrent)
{
    QImage picture;
    const std::string code = captcha(&picture);
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(picture.size(), QSize(100, 40));
    // The digits are drawn dark on a pale ground.
    int dark = 0;
    // Each comparison adds 0 or 1, so the sum counts pixels with a grey value below 100. More than
    // 100 of the 4000 must be that dark.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100);
    EXPECT_FALSE(testing_support::savePicture(QStringLiteral("usercenter-captcha"), [&picture](const QString& path) {
        return picture.scaled(picture.size() * 3).save(path, "PNG");
    }).isEmpty());
    const QString first = UserCenterRegisterManager::shareInstance().lastAuthCodeUrl();
    const auto query = queryOf(first.toStdString());
    // section('.', 1) is what follows the first dot, so a value like "0.123456" gives the six
    // characters "123456".
    EXPECT_EQ(query.value("magic").section('.', 1).size(), 6);
    EXPECT_EQ(query.value("gid"), UserCenterExtend::gid());
    EXPECT_FALSE(query.value("verify").isEmpty());

    // Every captcha address differs; only the newest code is good.
    const std::string second = captcha();
    EXPECT_NE(UserCenterRegisterManager::shareInstance().lastAuthCodeUrl(), first);

    // Characters with a meaning in a URL: put into the query unescaped, the "#" would start the
    // fragment and pwd would arrive as just "p".
    const QString password = QStringLiteral("p#ss&w=rd");
    const ResponseItemPtr answer = signUp("newcomer@quma.com", password, QString::fromStdString(second));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->returnCode, 0);
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    ASSERT_TRUE(user);
    // The answer carries the same user object that has become current, not a second one with equal
    // fields.
    EXPECT_EQ(answer->responseData.value<UserInterfacePtr>(), user);
    EXPECT_EQ(user->getModelPassport(), "newcomer@quma.com");
    EXPECT_EQ(user->getModelPassword(), password);
    EXPECT_EQ(user->getModelNickname(), "newcomer");
    EXPECT_EQ(logins, 1);
    // The password arrived whole, as typed.
    const auto sent = sample::usercenter::receivedOn("/passport/signup.json");
    ASSERT_EQ(sent.size(), 1u);
    // queryOf decodes the value, so this proves the content; the next check on the raw target
    // proves that the "#" travelled encoded.
    EXPECT_EQ(queryOf(sent.front().target).value("pwd"), password);
    EXPECT_EQ(sent.front().target.find("p#ss"), std::string::npos);
}

TEST_F(UserCenterRegistrationTest, ANewCaptchaDuringASignUpStoresTheAccountWithoutPassword)
{
    const std::string code = captcha();
    // The sign-up's answer is held back while a new captcha is asked for.
    sample::usercenter::scriptNext(
        "/passport/signup.json",
        {200, R"({"status":200,"attachment":{"status":0,"uid":60001,"passport":"latecomer@quma.com","token":"t"}})",
         400});
    UserCenterRequester requester;
    UserCenter::shareInstance().registerWithPassport("latecomer@quma.com", "secret", QString::fromStdString(code),
                                                     requester.item);
    // Waits until the service holds the sign-up, so the captcha request below falls between its
    // sending and its answer. Asked for earlier, it would not test the overlap.
    ASSERT_TRUE(testing_support::runUntil(
        [] { return !sample::usercenter::receivedOn("/passport/signup.json").empty(); }));
    UserCenterRequester again;
    // Asking for a new captcha drops the password remembered for the pending sign-up. The sign-up
    // itself still succeeds, and the account is stored with an empty password.
    UserCenter::shareInstance().requestAuthCode(again.item);
    ASSERT_TRUE(requester.waitForAnswer());
    EXPECT_EQ(requester.answers.last()->returnCode, 0);
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->getModelPassport(), "latecomer@quma.com");
    EXPECT_TRUE(user->getModelPassword().isEmpty());
    // Lets the captcha request finish before its requester goes out of scope.
    ASSERT_TRUE(again.waitForAnswer());
}

TEST_F(UserCenterRegistrationTest, ACancelledOrFailedCaptcha)
{
    // Cancelled: the requester hears nothing.
    UserCenterRequester cancelled;
    UserCenter::shareInstance().requestAuthCode(cancelled.item);
    UserCenter::shareInstance().cancelAuthCodeRequest();
    // An empty answer list proves something only once the request is over; checked at once it
    // would hold for a slow answer as well.
    ASSERT_TRUE(allRequestsEnded());
    EXPECT_TRUE(cancelled.answers.isEmpty());

    // A picture that does not come: code 16.
    sample::usercenter::scriptNext("/passport/authcode.json", {500, "broken"});
    UserCenterRequester failed;
    UserCenter::shareInstance().requestAuthCode(failed.item);
    ASSERT_TRUE(failed.waitForAnswer());
    // The return code is -4 as for a passport refused locally; the error code tells the two apart,
    // 16 here and 1 there.
    EXPECT_EQ(failed.answers.last()->returnCode, -4);
    EXPECT_EQ(failed.errorCode(), 16);
}

} // namespace
