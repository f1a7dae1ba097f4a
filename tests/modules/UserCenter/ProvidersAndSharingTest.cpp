// Outside providers, the token refresh, binding addresses and results,
// unbinding, the bind list and sharing, against the sample service.
#include "AccountTestSupport.h"

#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "modules/UserCenter/UserCenter/UserCenterShareManager.h"

namespace {

using UserCenterProvidersTest = UserCenterAccountFixture;

// The code serves as both the provider and the display name. No other field is given, so the calls
// below have to manage with these two.
ProviderItemPtr providersTestProvider(const char* code)
{
    return std::make_shared<ProviderItem>(QVariantMap{{"provider", code}, {"shareName", code}});
}

TEST_F(UserCenterProvidersTest, TheProviderListWithAndWithoutAUser)
{
    // No logIn() before this call: the provider list has to be available to a viewer who is still
    // choosing how to log in.
    const ResponseItemPtr loggedOut = answerOf([](auto item) { UserCenter::shareInstance().requestThirdPartyList(item); });
    ASSERT_TRUE(loggedOut);
    ASSERT_EQ(loggedOut->returnCode, 0);
    const QVariantList providers = loggedOut->responseArray();
    ASSERT_EQ(providers.size(), 2);
    const ProviderItemPtr sina = providers.at(0).value<ProviderItemPtr>();
    const ProviderItemPtr qq = providers.at(1).value<ProviderItemPtr>();
    // value() gives a null pointer when an entry holds another type, so this stops the test before
    // the fields are read.
    ASSERT_TRUE(sina && qq);
    EXPECT_EQ(sina->provider, "sina");
    EXPECT_EQ(sina->siteId, 1);
    EXPECT_EQ(sina->shareName, "甲网");
    EXPECT_TRUE(sina->isShareFeed);
    // Without a user there is nothing to be bound to, so the flag is false.
    EXPECT_FALSE(sina->bindFlag);
    EXPECT_EQ(qq->provider, "qq");
    // Only the end is compared, because the beginning depends on the address the service runs at.
    EXPECT_TRUE(qq->iconLoginLarge.endsWith("/passport/third/icons/qq.png"));
    // Only the default parameters went.
    auto sent = sample::usercenter::receivedOn("/passport/third/provider.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(queryOf(sent.back().target).contains("passport"));

    // Logged in: the passport goes, and the bind flags come back.
    logIn();
    // Bound at the service itself and before the list is asked for, so a true flag can only come
    // from the answer.
    sample::usercenter::bindProvider(kViewer, "qq");
    const ResponseItemPtr loggedIn = answerOf([](auto item) { UserCenter::shareInstance().requestThirdPartyList(item); });
    ASSERT_TRUE(loggedIn);
    sent = sample::usercenter::receivedOn("/passport/third/provider.json");
    EXPECT_EQ(queryOf(sent.back().target).value("passport"), kViewer);
    // Position 1 is qq, as in the first list; sina was not bound.
    EXPECT_TRUE(loggedIn->responseArray().at(1).value<ProviderItemPtr>()->bindFlag);

    // An answer without "providers" is an empty list.
    sample::usercenter::scriptNext("/passport/third/provider.json", {200, R"({"status":200,"attachment":{"status":0}})"});
    const ResponseItemPtr none = answerOf([](auto item) { UserCenter::shareInstance().requestThirdPartyList(item); });
    ASSERT_TRUE(none);
    // The missing list is not a failure: the code stays 0 and the caller gets an array it can walk
    // through.
    EXPECT_EQ(none->returnCode, 0);
    EXPECT_TRUE(none->responseArray().isEmpty());
}

TEST_F(UserCenterProvidersTest, ARefusedTokenLogsOut)
{
    logIn();
    // The outer status 200 only says that the request was handled. The attachment's -1 is the
    // refusal that ends the login.
    sample::usercenter::scriptNext("/passport/loginwithtoken.json",
                                   {200, R"({"status":200,"attachment":{"status":-1,"msg":"token expired"}})"});
    const ResponseItemPtr answer = answerOf([](auto item) { UserCenter::shareInstance().reflashUserInfo(item); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, -500);
    // The whole dictionary is compared, so the service's msg is not passed on; the caller gets
    // code 4 and dataInvalid.
    EXPECT_EQ(answer->responseDictionary(), QVariantMap({{"dataInvalid", true}, {"KUserCenterReqestError", 4}}));
    EXPECT_EQ(events, QStringList({"__QV_user_logout_notification"}));
    EXPECT_FALSE(UserCenter::shareInstance().currentUserIsValid());

    // Without a user the refresh is not sent.
    const ResponseItemPtr noUser = answerOf([](auto item) { UserCenter::shareInstance().reflashUserInfo(item); });
    ASSERT_TRUE(noUser);
    EXPECT_EQ(noUser->returnCode, -4);
    EXPECT_EQ(noUser->responseDictionary().value("KUserCenterReqestError"), 2);
    // The count is still 1 from the refused refresh. The logout it caused left no user, so the
    // second call ended on the device with code 2.
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/loginwithtoken.json").size(), 1u);
}

TEST_F(UserCenterProvidersTest, ARefreshUpdatesOnlyTheSameUser)
{
    logIn();
    // The pointer is kept for the whole test, so the checks below show whether this very object
    // was changed, not a replacement.
    const UserInterfacePtr user = currentUser();
    sample::usercenter::scriptNext(
        "/passport/loginwithtoken.json",
        {200, R"({"status":200,"attachment":{"status":0,"uid":99999,"passport":"other@example.com","nickname":"别人"}})"});
    ResponseItemPtr answer = answerOf([](auto item) { UserCenter::shareInstance().reflashUserInfo(item); });
    ASSERT_TRUE(answer);
    // An answer for another uid, 99999 instead of 10086001, is not reported as an error. The
    // caller gets code 0 and the unchanged current user.
    EXPECT_EQ(answer->returnCode, 0);
    EXPECT_EQ(answer->responseData.value<UserInterfacePtr>(), user);
    EXPECT_EQ(user->getModelNickname(), "观众");
    EXPECT_EQ(user->getModelPassport(), kViewer);

    // Now the uid matches, so the fields present in the answer are taken over. The answer has no
    // password, and the stored one must survive that.
    sample::usercenter::scriptNext(
        "/passport/loginwithtoken.json",
        {200, R"({"status":200,"attachment":{"status":0,"uid":10086001,"nickname":"新昵称","jifen":500}})"});
    answer = answerOf([](auto item) { UserCenter::shareInstance().reflashUserInfo(item); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(user->getModelNickname(), "新昵称");
    // The service sends jifen as a number; the account keeps the score as text.
    EXPECT_EQ(user->getModelScore(), "500");
    EXPECT_EQ(user->getModelPassword(), kViewerPassword);
    EXPECT_TRUE(events.isEmpty()); // no login broadcast for a refresh
    const auto query = queryOf(sample::usercenter::receivedOn("/passport/loginwithtoken.json").back().target);
    EXPECT_EQ(query.value("token"), "tok-viewer-1");
}

TEST_F(UserCenterProvidersTest, SharingToABoundProvider)
{
    // Without a user nothing goes: code 2, and no binding address.
    const ResponseItemPtr noUser = answerOf([](auto item) {
        UserCenter::shareInstance().shareTwitterWithContent("好看", "1001", "1", providersTestProvider("sina"), item);
    });
    ASSERT_TRUE(noUser);
    // Refused on the device, hence -4; the refusals by the service further down give -500.
    EXPECT_EQ(noUser->returnCode, -4);
    EXPECT_EQ(noUser->responseDictionary().value("KUserCenterReqestError"), 2);
    // The address is null without a user, so a caller can test it before opening a page.
    EXPECT_TRUE(UserCenter::shareInstance().constructBindUrlWithProvider(providersTestProvider("sina")).isNull());

    logIn();
    const QString bindUrl = UserCenter::shareInstance().constructBindUrlWithProvider(providersTestProvider("sina"));
    EXPECT_TRUE(bindUrl.contains("/passport/third/bind.json?"));
    // The address carries the user's passport, so it belongs to the present login and must be
    // built again after a change of user.
    EXPECT_EQ(queryOf(bindUrl.toStdString()).value("passport"), kViewer);
    EXPECT_EQ(queryOf(bindUrl.toStdString()).value("provider"), "sina");
    EXPECT_FALSE(queryOf(bindUrl.toStdString()).value("verify").isEmpty());

    // Only sina is bound. That qq is not is needed for the expired binding at the end of the test.
    sample::usercenter::bindProvider(kViewer, "sina");
    // The order of the rows matters: the second repeats the text of the first and is refused as a
    // duplicate with 20019, and the third passes again with a new text. Type 9001 is sent with ugc
    // 1, type 1 with ugc 0.
    const struct {
        const char* content;
        const char* typeId;
        int returnCode;
        int code;
        const char* message;
        const char* ugc;
    } cases[] = {
        {"好看 & 精彩 #1", "9001", 0, 0, "", "1"},
        {"好看 & 精彩 #1", "1", -500, 20019, "您已分享过相同的内容", "0"},
        {"另一段", "1", 0, 0, "", "0"},
    };
    for (const auto& c : cases) {
        const ResponseItemPtr answer = answerOf([&](auto item) {
            UserCenter::shareInstance().shareTwitterWithContent(c.content, "1001", c.typeId,
                                                                providersTestProvider("sina"), item);
        });
        ASSERT_TRUE(answer) << c.content;
        EXPECT_EQ(answer->returnCode, c.returnCode) << c.content;
        // An accepted answer need not have the entry: toInt() turns a missing value into 0 and
        // toString() into an empty text, which is what the accepted rows expect.
        EXPECT_EQ(answer->responseDictionary().value("KUserCenterReqestError").toInt(), c.code);
        EXPECT_EQ(answer->responseDictionary().value("errorString").toString(), QString::fromUtf8(c.message));
        // back() is the latest request, the one just answered. Earlier rows stay in the list, so
        // the first entry would be wrong from the second row on.
        const auto query = queryOf(sample::usercenter::receivedOn("/passport/share.json").back().target);
        EXPECT_EQ(query.value("ugc"), c.ugc);
        // The text contains an ampersand and a hash, so it only comes back whole if it was escaped
        // in the query.
        EXPECT_EQ(query.value("content"), QString::fromUtf8(c.content));
        EXPECT_EQ(query.value("vid"), "1001");
        EXPECT_EQ(query.value("provider"), "sina");
    }
    // A provider not bound (any more): 21327 with its message.
    const ResponseItemPtr expired = answerOf([](auto item) {
        UserCenter::shareInstance().shareTwitterWithContent("好看", "1001", "1", providersTestProvider("qq"), item);
    });
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->responseDictionary().value("KUserCenterReqestError"), 21327);
    EXPECT_EQ(expired->responseDictionary().value("errorString"), "第三方账号绑定已过期");
    // Missing text: code 64, nothing sent.
    const auto shares = sample::usercenter::receivedOn("/passport/share.json").size();
    const ResponseItemPtr missing = answerOf([](auto item) {
        UserCenter::shareInstance().shareTwitterWithContent("", "1001", "1", providersTestProvider("qq"), item);
    });
    EXPECT_EQ(missing->responseDictionary().value("KUserCenterReqestError"), 64);
    // The number of requests was taken before the call and has not grown, so the missing text was
    // noticed before anything was sent.
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/share.json").size(), shares);
}

TEST_F(UserCenterProvidersTest, UnbindingAndTheBindList)
{
    logIn();
    sample::usercenter::bindProvider(kViewer, "sina");
    sample::usercenter::bindProvider(kViewer, "qq");
    const ResponseItemPtr list = answerOf([](auto item) { UserCenter::shareInstance().getBindList(item); });
    ASSERT_TRUE(list);
    EXPECT_EQ(list->returnCode, 0);
    // The list is compared with its order, which is the order in which the two were bound above.
    EXPECT_EQ(list->responseDictionary().value("bindlist").toStringList(), QStringList({"sina", "qq"}));

    const ResponseItemPtr unbound = answerOf(
        [](auto item) { UserCenter::shareInstance().unbindFromThirdParty(providersTestProvider("sina"), item); });
    ASSERT_TRUE(unbound);
    EXPECT_EQ(unbound->returnCode, 0);
    // Asks the service what is left instead of trusting the answer: sina is gone and qq must not
    // have been touched.
    EXPECT_EQ(sample::usercenter::bindings(kViewer), std::vector<std::string>({"qq"}));
    const auto query = queryOf(sample::usercenter::receivedOn("/passport/third/unbind.json").back().target);
    EXPECT_EQ(query.value("provider"), "sina");
    EXPECT_EQ(query.value("gid").size(), 46);

    // Refused: the attachment's entries, no code of ours.
    const ResponseItemPtr again = answerOf(
        [](auto item) { UserCenter::shareInstance().unbindFromThirdParty(providersTestProvider("sina"), item); });
    ASSERT_TRUE(again);
    // The same provider is unbound a second time. The binding no longer exists, so the service
    // refuses and the code is -500.
    EXPECT_EQ(again->returnCode, -500);
    EXPECT_EQ(again->responseDictionary().value("status"), 21300);
    // Callers must not count on KUserCenterReqestError here; the reason stands in the attachment's
    // own status, 21300.
    EXPECT_FALSE(again->responseDictionary().contains("KUserCenterReqestError"));
    // An attachment without status is refused with its entries.
    sample::usercenter::scriptNext("/passport/third/unbind.json", {200, R"({"status":200,"attachment":{"x":1}})"});
    const ResponseItemPtr noStatus = answerOf(
        [](auto item) { UserCenter::shareInstance().unbindFromThirdParty(providersTestProvider("qq"), item); });
    // A missing status must not be read as 0, which would mean success. The entry x is handed over
    // unchanged, with dataInvalid added.
    EXPECT_EQ(noStatus->responseDictionary(), QVariantMap({{"dataInvalid", true}, {"x", 1}}));
}

TEST_F(UserCenterProvidersTest, BindResults)
{
    // Read at once: the attachment, or the failure; no text: code 64.
    UserCenterRequester accepted;
    // No user is logged in and nothing is sent: the text is given directly, and the answer is
    // already there when the call returns, so the test does not wait.
    UserCenter::shareInstance().parseBindResultWithString(
        R"({"status":200,"attachment":{"status":0,"provider":"qq","bindFlag":1}})", accepted.item);
    ASSERT_EQ(accepted.answers.size(), 1);
    EXPECT_EQ(accepted.answers.last()->returnCode, 0);
    EXPECT_EQ(accepted.answers.last()->responseDictionary().value("provider"), "qq");
    UserCenterRequester refused;
    UserCenter::shareInstance().parseBindResultWithString("not json", refused.item);
    ASSERT_EQ(refused.answers.size(), 1);
    // Text that cannot be read as JSON counts as a refused result, -500, and still produces
    // exactly one answer.
    EXPECT_EQ(refused.answers.last()->returnCode, -500);
    UserCenterRequester none;
    UserCenter::shareInstance().parseBindResultWithString(QString(), none.item);
    // A null text is told apart from an unreadable one: it is a missing argument with code 64.
    EXPECT_EQ(none.errorCode(), 64);
}

} // namespace
