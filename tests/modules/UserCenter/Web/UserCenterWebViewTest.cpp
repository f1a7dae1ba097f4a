// The provider pages' web view on the offscreen platform against the sample
// service: a login and a bind that pass the page standing for the outside
// provider and end at the service's callback pages, and the reading of a
// page's text.
#include "../UserCenterTestSupport.h"

#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/Web/UserCenterWebView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "routes/usercenter_accounts.h"
#include "support/Pictures.h"

#include <QImage>

#include <memory>

namespace {

// Loads provider pages into a real web view inside a window and follows them to the notification
// that carries the result. SetUp observes the login and the bind notification and records each
// with its response item in answers, in order of arrival. A test starts a load with an address, a
// provider and the name to post under, waits for the first answer, and then for the page and the
// requests to end before it counts them. The bind also needs a logged-in user before its address
// is built.
class UserCenterWebViewTest : public UserCenterFixture {
protected:
    void SetUp() override
    {
        UserCenterFixture::SetUp();
        // Clears the shared application before the window is made key, so the test starts from no
        // earlier window state. TearDown does the same once the window is gone.
        platform::ui::Application::shared().resetForTesting();
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        UserCenter::shareInstance();
        // The login and bind addresses are built in the test bodies, after the timestamp has
        // become valid.
        ASSERT_TRUE(waitForTimestamp());
        web = new UserCenterWebView(platform::ui::Rect(0, 0, 600, 420));
        window->addSubview(web);
        auto& center = platform::NotificationCenter::defaultCenter();
        // These are the names the tests hand to loadWebViewWithUrlString. Both feed one list, so
        // an answer posted under the wrong name shows up as well.
        for (const char* name : {"kProviderLoginFinished", "kNotificationBindThirdParty"})
            observers.push_back(center.addObserver(name, nullptr, [this](const platform::Notification& n) {
                answers.push_back({n.name, responseItemFromUserInfo(n.userInfo)});
            }));
    }
    void TearDown() override
    {
        // The view goes first, while the window it was added to still exists, and the window
        // before the application is reset.
        delete web;
        window.reset();
        platform::ui::Application::shared().resetForTesting();
        UserCenterFixture::TearDown();
    }
    static ProviderItemPtr provider(const char* code)
    {
        return std::make_shared<ProviderItem>(QVariantMap{{"provider", code}, {"siteId", 2}, {"shareName", code}});
    }
    bool waitForAnswers(size_t count)
    {
        return testing_support::runUntil([&] { return answers.size() >= count; }, 20000);
    }
    // Whether the page has stopped loading and every request has ended
    // with its answer handled.
    bool answeredAll() const
    {
        // The page is waited for first, because a load still running could start another request.
        // If it does not stop within 20 seconds the result is false and the requests are not
        // waited for.
        return testing_support::runUntil([&] { return !web->isLoading(); }, 20000) && allRequestsEnded();
    }

    // The name is kept with the response so that a test can check which notification delivered it.
    struct Answer {
        QString name;
        ResponseItemPtr response;
    };
    std::unique_ptr<platform::ui::Window> window;
    UserCenterWebView* web = nullptr;
    std::vector<Answer> answers;
    std::vector<platform::ObserverToken> observers;
};

TEST_F(UserCenterWebViewTest, ReadingAPagesText)
{
    // Entities are decoded exactly once: "&amp;lt;" becomes "&lt;" and not "<". Decimal and
    // hexadecimal references work, as "&#38;" and "&#x4e2d;" show, while unknown names and "&#0;"
    // stay as written. Tags vanish without leaving a space, and a "<" that opens no complete tag
    // is kept.
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {R"(<pre style="white-space: pre-wrap;">{"a":"R&amp;D &lt;小组&gt;"}</pre>)", R"({"a":"R&D <小组>"})"},
        {"<p>&amp;lt; stays one level</p>", "&lt; stays one level"},
        {"&#38;&#x4e2d;&quot;&apos;", "&中\"'"},
        {"a & b &bogus; &#0; c", "a & b &bogus; &#0; c"},
        {"<b>one</b><i>two", "onetwo"},
        {"x<y", "x<y"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserCenterWebView::pageTextFromHTML(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
    // Unlike pageTextFromHTML, this takes out the tags but leaves entities encoded.
    EXPECT_EQ(UserCenterWebView::removeJSCode("<a>x&amp;</a>"), "x&amp;");

    const QString host = UserCenterExtend::userCenterHost();
    // A callback is recognised by host and path together, with or without a query. The same path
    // on another host does not count, and the login callback is not taken for a bind callback.
    EXPECT_TRUE(UserCenterWebView::isOtherLoginCallback(host + "/third/callback.json?provider=qq"));
    EXPECT_FALSE(UserCenterWebView::isOtherLoginCallback("http://elsewhere/third/callback.json"));
    EXPECT_TRUE(UserCenterWebView::isOtherBindCallback(host + "/third/sinacallback.json"));
    EXPECT_TRUE(UserCenterWebView::isOtherBindCallback(host + "/third/qqcallback.json?x=1"));
    EXPECT_FALSE(UserCenterWebView::isOtherBindCallback(host + "/third/callback.json"));

    // Missing arguments load nothing.
    web->loadWebViewWithUrlString(QString(), provider("qq"), "kProviderLoginFinished");
    web->loadWebViewWithUrlString(host + "/third/login.json", nullptr, "kProviderLoginFinished");
    web->loadWebViewWithUrlString(host + "/third/login.json", provider("qq"), QString());
    // No provider stored and no spinner running show that none of the calls got as far as starting
    // a load.
    EXPECT_FALSE(web->providerItem());
    EXPECT_FALSE(web->actionSheet()->isAnimating());
}

TEST_F(UserCenterWebViewTest, AProviderLoginPassesTheProvidersPageAndAnswersOnce)
{
    const ProviderItemPtr qq = provider("qq");
    web->loadWebViewWithUrlString(UserCenter::shareInstance().constructLoginUrlWithProvider(qq), qq,
                                  "kProviderLoginFinished");
    // Checked before the event loop runs again, so the spinner must be started by the call itself.
    EXPECT_TRUE(web->actionSheet()->isAnimating());
    EXPECT_EQ(web->providerItem(), qq);
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_TRUE(answeredAll()); // a second answer would have come by now
    // Counted only after page and requests have ended; right after the first wait, a duplicate
    // might still be on its way.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front().name, "kProviderLoginFinished");
    const ResponseItemPtr response = answers.front().response;
    ASSERT_TRUE(response);
    ASSERT_EQ(response->returnCode, 0);
    const UserInterfacePtr user = response->responseData.value<UserInterfacePtr>();
    ASSERT_TRUE(user);
    EXPECT_EQ(UserCenter::shareInstance().getCurrentUser(), user);
    // The value with "&" and "<" arrives as the service wrote it.
    EXPECT_EQ(user->getModelNickname(), "R&D <小组>");
    EXPECT_EQ(user->getModelPassport(), QString::fromStdString(sample::usercenter::providerAccountPassport("qq")));
    // The user keeps the very provider item that was passed to the load.
    EXPECT_EQ(user->providerItem(), qq);
    EXPECT_TRUE(user->isThirdPartyUser());
    EXPECT_TRUE(user->getModelPassword().isEmpty());
    EXPECT_FALSE(web->actionSheet()->isAnimating());
    // The flow went through the provider's own page to the callback.
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/third/login.json").size(), 1u);
    // One request for each of the three steps means that the outside page was neither skipped nor
    // loaded twice.
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/third/outside/authorize").size(), 1u);
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/third/callback.json").size(), 1u);
    // The redirections leave a page behind the callback to go back to and none ahead.
    EXPECT_TRUE(web->canGoBack());
    EXPECT_TRUE(web->backBtn()->isEnabled());
    EXPECT_FALSE(web->forwardBtn()->isEnabled());
}

TEST_F(UserCenterWebViewTest, ABindEndsWithTheBindAnswer)
{
    UserCenterRequester login;
    // A bind attaches a provider to an existing account, so a password login comes first.
    UserCenter::shareInstance().doLoginWithPassport("viewer@example.com", "p&ss#w0rd=+%", login.item);
    ASSERT_TRUE(login.waitForAnswer());
    const ProviderItemPtr sina = provider("sina");
    const QString address = UserCenter::shareInstance().constructBindUrlWithProvider(sina);
    // An empty address would load nothing, and the test would then only fail at the end of the
    // 20-second wait.
    ASSERT_FALSE(address.isEmpty());
    web->loadWebViewWithUrlString(address, sina, "kNotificationBindThirdParty");
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_TRUE(answeredAll()); // a second answer would have come by now
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front().name, "kNotificationBindThirdParty");
    const ResponseItemPtr response = answers.front().response;
    ASSERT_TRUE(response);
    ASSERT_EQ(response->returnCode, 0);
    const QVariantMap attachment = response->responseDictionary();
    EXPECT_EQ(attachment.value("provider"), "sina");
    EXPECT_EQ(attachment.value("bindFlag"), 1);
    EXPECT_EQ(attachment.value("nick"), "R&D <小组>");
    // Asked of the service itself: the binding is stored under the account that logged in, not
    // just reported in the page.
    EXPECT_EQ(sample::usercenter::bindings("viewer@example.com"), std::vector<std::string>({"sina"}));
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/third/sinacallback.json").size(), 1u);
}

TEST_F(UserCenterWebViewTest, TheProvidersOwnPage)
{
    // The stand-in provider page, held where it is, as the user sees it.
    web->loadWebViewWithUrlString(UserCenterExtend::userCenterHost()
                                      + "/third/outside/authorize?flow=login&provider=sina&hold=1",
                                  provider("sina"), "kProviderLoginFinished");
    // Four signs together mean the page is really shown: the spinner has stopped, a picture
    // exists, its pixel at (20, 20) is no longer white, and the title is there. The null check
    // comes before the pixel is read.
    ASSERT_TRUE(testing_support::runUntil(
        [&]() -> bool {
            const QImage page = web->snapshot();
            return !web->actionSheet()->isAnimating() && !page.isNull() && QColor(page.pixel(20, 20)) != Qt::white
                && web->title().contains(QStringLiteral("授权"));
        },
        20000));
    // The page stands still: two pictures of it in a row are alike.
    QImage page = web->snapshot();
    // Each round compares a new picture with the previous one and then replaces it, so page ends
    // up holding the picture that stood still, and that one is saved.
    ASSERT_TRUE(testing_support::runUntil([&] {
        const QImage again = web->snapshot();
        const bool still = again == page;
        page = again;
        return still;
    }));
    EXPECT_FALSE(testing_support::savePicture(QStringLiteral("usercenter-provider-page"), [&page](const QString& path) {
        return page.save(path, "PNG");
    }).isEmpty());
    // With hold=1 the flow stays on this page and does not reach a callback, so no notification
    // may have been posted.
    EXPECT_TRUE(answers.empty());
}

} // namespace
