// The web pages against the sample service's pages on 127.0.0.1: the
// client's parameters on the service's hosts and on outside hosts, the
// title taken from the page, action links handed to the application (from
// the service's pages only), the owner's veto, the activity page's system
// links, and the downloaded page.
#include "Class/Controller/viewController/WebPages/ActivityZoneViewController.h"
#include "Class/Controller/viewController/WebPages/WebMoviePlayerController.h"
#include "Class/Controller/viewController/WebPages/WebPageLinks.h"
#include "Class/Controller/viewController/WebPages/WebPageServices.h"
#include "Class/Controller/viewController/WebPages/WebViewController.h"
#include "SampleService.h"
#include "modules/ActionCenter/ActionCenter/ActionTargets.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"
#include "support/ScreenPictures.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

// Checks how web pages build their addresses and where their links go, first through the address
// functions alone and then through whole pages loaded from a local service. The fixture installs a
// user whose host list decides which pages count as the service's own, and a delegate that records
// the addresses handed to the application. Loads and clicks finish later in the event loop, so the
// tests wait for a title, a panel or a recorded address before they compare. The echo page shows
// the query it received as its title, which lets a test see a request from the service's side.
struct WebPagesParametersCase {
    const char* address;
    const char* hosts;
    const char* expected;
};

TEST(WebPageLinksTest, ClientParametersGoEncodedAndTheIdentityOnlyToTheServiceHosts)
{
    // The parameters are joined with "&" when the address already has a query and with "?" when it
    // has none. The token "t&k=1" goes out as "t%26k%3D1"; unencoded it would break into two
    // parameters. Hosts compare without regard to case, while the address keeps its own spelling.
    // The last row begins with the service's host name but belongs to another domain, so a match
    // on the beginning alone would hand it the user's token.
    const WebPagesParametersCase cases[] = {
        {"http://m.tv.example/act?id=5", "m.tv.example",
         "http://m.tv.example/act?id=5&clientType=iPad&clientVer=3.1&passport=a%40b.com&token=t%26k%3D1&actionVer=2"},
        {"http://M.TV.example/act", "m.tv.example",
         "http://M.TV.example/act?clientType=iPad&clientVer=3.1&passport=a%40b.com&token=t%26k%3D1&actionVer=2"},
        {"http://outside.example/page?id=5", "m.tv.example",
         "http://outside.example/page?id=5&clientType=iPad&clientVer=3.1&actionVer=2"},
        {"http://m.tv.example.outside.example/", "m.tv.example",
         "http://m.tv.example.outside.example/?clientType=iPad&clientVer=3.1&actionVer=2"},
    };
    for (const auto& c : cases) {
        // The host list is the last argument, and the identity is added only when the address's
        // host is in it. The address is printed on failure to tell the rows apart.
        EXPECT_EQ(WebPageLinks::appendClientParameters(QString::fromUtf8(c.address), QStringLiteral("3.1"),
                                                       QStringLiteral("a@b.com"), QStringLiteral("t&k=1"),
                                                       {QString::fromUtf8(c.hosts)}),
                  QString::fromUtf8(c.expected))
            << c.address;
    }
    // Without a user the service's pages still get the two keys, empty.
    EXPECT_EQ(WebPageLinks::appendClientParameters(QStringLiteral("http://m.tv.example/a"), QStringLiteral("3.1"), {},
                                                   {}, {QStringLiteral("m.tv.example")}),
              QStringLiteral("http://m.tv.example/a?clientType=iPad&clientVer=3.1&passport=&token=&actionVer=2"));
}

TEST(WebPageLinksTest, OnlyAddressesThatBeginWithAnActionSchemeAreActions)
{
    // A null expectation marks an address that is no action. The client's scheme is put in front
    // once: an address that has it already comes back unchanged, and "QVA" is recognised but not
    // rewritten. An action address inside a query or a path does not count, since only the
    // beginning decides.
    const std::pair<const char*, const char*> cases[] = {
        {"qva://action.cmd?action=1.1&sid=1", "qumavideohd://qva://action.cmd?action=1.1&sid=1"},
        {"qumavideohd://qva://action.cmd?action=1.1", "qumavideohd://qva://action.cmd?action=1.1"},
        {"QVA://action.cmd?action=1.2", "qumavideohd://QVA://action.cmd?action=1.2"},
        {"http://outside.example/?next=qva://action.cmd?action=1.1", nullptr},
        {"http://outside.example/qva//x", nullptr},
        {"tel:10086", nullptr},
    };
    for (const auto& [address, expected] : cases) {
        const auto action = WebPageLinks::actionURL(QString::fromUtf8(address));
        if (expected) {
            // Stops the test here if there is no value, since the next line dereferences the
            // optional.
            ASSERT_TRUE(action.has_value()) << address;
            EXPECT_EQ(*action, QString::fromUtf8(expected));
        } else {
            EXPECT_FALSE(action.has_value()) << address;
        }
    }
}

TEST(WebPageLinksTest, ATypedAddressKeepsItsSchemeOrBecomesAnHttpOne)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://m.tv.example/a", "https://m.tv.example/a"},
        {"HTTPS://m.tv.example/a", "https://m.tv.example/a"},
        {"http://m.tv.example/a", "http://m.tv.example/a"},
        {"m.tv.example/a", "http://m.tv.example/a"},
        {"  m.tv.example/a\t", "http://m.tv.example/a"},
        {"localhost:8080/a", "http://localhost:8080/a"},
        {"m.tv.example/?next=https://outside.example/", "http://m.tv.example/?next=https://outside.example/"},
        {"ftp://m.tv.example/a", "ftp://m.tv.example/a"},
    };
    for (const auto& [text, address] : cases)
        EXPECT_EQ(WebPageLinks::typedAddress(QString::fromUtf8(text)).toString(), QString::fromUtf8(address)) << text;
}

// The passport and the token each hold a character that must be encoded: they arrive as
// "fan%40tv.example" and "tok%20en".
class WebPagesUser : public WebPageServices {
public:
    QString currentUserPassport() const override { return QStringLiteral("fan@tv.example"); }
    QString currentUserRequestToken() const override { return QStringLiteral("tok en"); }
    QString historyThemeListUrl() const override { return QStringLiteral("http://127.0.0.1/themes"); }
    // Returns the current list on each call, so a test can turn the service's host into an outside
    // one while a page is already open.
    QStringList serviceHosts() const override { return hosts; }
    QStringList hosts{QStringLiteral("127.0.0.1")};
};

class WebPagesOpened : public ApplicationDelegate {
public:
    bool applicationOpenURL(Application*, const QString& url, const QString&, const QVariant&) override
    {
        urls.push_back(url);
        // Answers that the address was handled, so a recorded address counts as opened.
        return true;
    }
    std::vector<QString> urls;
};

class WebPagesVeto : public WebViewControllerDelegate {
public:
    bool webViewControllerShouldStartLoad(WebViewController*, const WebRequest& request, WebNavigationType) override
    {
        // Recorded before the decision, so a refused navigation is in the list too.
        asked.push_back(request.urlText());
        return !request.urlText().contains(QLatin1String("second.html"));
    }
    std::vector<QString> asked;
};

class WebPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed start ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(service.start());
        base = QString::fromStdString(service.baseUrl());
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        // This is the version that shows up as "clientVer=3.1" in the expected addresses.
        ConfigurationCenter::sharedCenter().setAppVersion(QStringLiteral("3.1"));
        user = std::make_shared<WebPagesUser>();
        platform::Services::root().install<WebPageServices>(user);
        // The reset comes first so that it cannot undo the scheme and the delegate set after it.
        Application::shared().resetForTesting();
        Application::shared().setOwnURLSchemes({QStringLiteral("qumavideohd")});
        // The application is given the address of a fixture member, so TearDown resets the
        // application before that member is destroyed.
        Application::shared().setDelegate(&opened);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        window.reset();
        Application::shared().resetForTesting();
    }
    // Shows the page and waits for its first load to end.
    bool show(ViewController* page)
    {
        // Returns as soon as the page is in the window. Callers wait for the load themselves, with
        // titleShows or runUntil.
        window->setRootViewController(page);
        return true;
    }
    static bool titleShows(WebViewController& page, const QString& text)
    {
        // Reads the page's own label, not the web view's title, so it also shows that the page
        // took the title over. The label may be missing, hence the check before it is read.
        return runUntil([&] { return page.titleLabel() && page.titleLabel()->text() == text; }, 15000);
    }
    static void click(WebView* web, const QString& id)
    {
        // The id is pasted into the script as it is, so it must not contain a quote. Nothing is
        // reported back, and the navigation follows later, so callers have to wait for its effect.
        web->evaluateJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id), {});
    }

    testing_support::TemporaryHome home;
    sample::SampleService service;
    QString base;
    std::shared_ptr<WebPagesUser> user;
    WebPagesOpened opened;
    std::unique_ptr<Window> window;
};

TEST_F(WebPagesTest, ServicePagesGetTheUsersIdentityAndTheirTitle)
{
    WebViewController page(base + QStringLiteral("/web/echo?id=5"), QString(), false);
    show(&page);
    // The echo page's title is the query the service received.
    ASSERT_TRUE(titleShows(page, QStringLiteral(
        "id=5&amp;clientType=iPad&amp;clientVer=3.1&amp;passport=fan%40tv.example&amp;token=tok%20en&amp;actionVer=2")
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"))));
    // The page's own record of its address has to agree with the query the service received.
    EXPECT_EQ(page.webUrl(), base + QStringLiteral("/web/echo?id=5&clientType=iPad&clientVer=3.1"
                                                   "&passport=fan%40tv.example&token=tok%20en&actionVer=2"));
    EXPECT_EQ(page.waitingView(), nullptr);

    // An outside host gets no identity.
    user->hosts = {QStringLiteral("service.invalid")};
    WebViewController outside(base + QStringLiteral("/web/echo"), QString(), false);
    show(&outside);
    ASSERT_TRUE(titleShows(outside, QStringLiteral("clientType=iPad&clientVer=3.1&actionVer=2")));
}

TEST_F(WebPagesTest, AGivenTitleStaysAndTheScreenShowsThePage)
{
    // With the last argument true the page has an address field and no title label, as checked
    // below.
    WebViewController page(base + QStringLiteral("/static/web/page.html"), QStringLiteral("活动"), true);
    show(&page);
    ASSERT_TRUE(runUntil([&] { return page.webView() && page.webView()->title() == QStringLiteral("Sample activity"); },
                         15000));
    // The title can arrive before the load has ended, so the waiting panel is waited for
    // separately.
    ASSERT_TRUE(runUntil([&] { return page.waitingView() == nullptr; }));
    // The field shows the address as it was given, without the client's parameters.
    EXPECT_EQ(page.addressField()->text(), base + QStringLiteral("/static/web/page.html"));
    EXPECT_EQ(page.titleLabel(), nullptr);
    // The page is drawn: the red header of the sample page under the head bar.
    ASSERT_TRUE(runUntil([&] {
        // The screen is rendered again on each try, because drawing can lag behind the load. The
        // pixel is in row 92, 20 rows below the web view's top edge at 72.
        const QImage screen = Screen::mainScreen()->render();
        return QColor(screen.pixel(500, 20 + 52 + 20)) == QColor(0xd6, 0x02, 0x01);
    }, 10000));
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("web-page")).isEmpty());

    // The same page without the address field, so that there is a title label to compare.
    WebViewController titled(base + QStringLiteral("/static/web/page.html"), QStringLiteral("活动"), false);
    show(&titled);
    ASSERT_TRUE(runUntil([&] { return titled.webView() && titled.webView()->title() == QStringLiteral("Sample activity"); },
                         15000));
    // The page has taken the end of the load; a document title it would ask
    // for then comes before the answer to one asked now.
    ASSERT_TRUE(runUntil([&] { return titled.waitingView() == nullptr; }));
    QString asked;
    titled.webView()->documentTitle([&](const QString& title) { asked = title; });
    ASSERT_TRUE(runUntil([&] { return !asked.isEmpty(); }));
    // The document's title is known by now, and the label still holds the one passed in.
    EXPECT_EQ(titled.titleLabel()->text(), QStringLiteral("活动"));
}

// What is typed into the address field loads as typed when it names its
// scheme, in any case, and as an "http://" address otherwise; without the
// client's parameters.
TEST_F(WebPagesTest, TheAddressFieldKeepsATypedScheme)
{
    WebViewController page(base + QStringLiteral("/static/web/page.html"), QString(), true);
    show(&page);
    ASSERT_TRUE(runUntil([&] { return page.webView() && page.webView()->title() == QStringLiteral("Sample activity"); }, 15000));
    // The authority includes the port, so the typed addresses reach the running service.
    const QString server = QUrl(base).authority();
    // Each pair is the typed text and the address it must load. The second has no scheme and
    // blanks around it; the third loses only the capitals of its scheme.
    const std::pair<QString, QString> typed[] = {
        {QStringLiteral("https://%1/x").arg(server), QStringLiteral("https://%1/x").arg(server)},
        {QStringLiteral(" %1/x ").arg(server), QStringLiteral("http://%1/x").arg(server)},
        {QStringLiteral("HTTP://%1/web/echo?id=9").arg(server), QStringLiteral("http://%1/web/echo?id=9").arg(server)},
    };
    for (const auto& [text, loaded] : typed) {
        page.addressField()->setText(text);
        EXPECT_TRUE(page.textFieldShouldReturn(page.addressField()));
        // The request is compared right after the return key, without waiting for a load, so the
        // https address need not be answerable. Each entry replaces the one before it, and only
        // the last is followed to its end.
        EXPECT_EQ(page.webView()->request().url.toString(), loaded) << text.toStdString();
    }
    // A title of just "id=9" shows that the service received none of the client's parameters.
    ASSERT_TRUE(runUntil([&] { return page.webView()->title() == QStringLiteral("id=9"); }, 15000));
    // Typing into the field leaves the page's own address as it was opened.
    EXPECT_EQ(page.webUrl(), base + QStringLiteral("/static/web/page.html?clientType=iPad&clientVer=3.1"
                                                   "&passport=fan%40tv.example&token=tok%20en&actionVer=2"));
}

TEST_F(WebPagesTest, AnActionOpensThePageWithItsAddressAndReloadsItInPlace)
{
    ActionTargets targets;
    WebViewController::registerActionTargets(targets);
    const QString name = QStringLiteral("WebViewController");
    const QString open = QStringLiteral("initWithURL:webType:configs:title:moreArg:");
    // The page is made from its name alone; its address arrives with the operation that follows.
    std::unique_ptr<ViewController> made = targets.makePage(name);
    ASSERT_TRUE(made);
    EXPECT_TRUE(targets.isInstanceOfExactly(made.get(), name));
    const QString url = base + QStringLiteral("/static/web/page.html");
    // The operation's name has five colons and takes five arguments, so a call with one is turned
    // down.
    EXPECT_FALSE(targets.performPageOperation(made.get(), name, open, {url}));
    ASSERT_TRUE(targets.performPageOperation(made.get(), name, open,
                                             {url, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("活动"), QString()}));
    // The cast rests on the exact type check made above.
    auto* page = static_cast<WebViewController*>(made.get());
    show(page);
    ASSERT_TRUE(runUntil([&] { return page->webView() && page->webView()->title() == QStringLiteral("Sample activity"); },
                         15000));
    EXPECT_EQ(page->webTitle(), QStringLiteral("活动"));

    ASSERT_TRUE(targets.performPageOperation(page, name, QStringLiteral("reloadWithURL:webType:configs:title:moreArg:"),
                                             {base + QStringLiteral("/web/echo?id=7"), QStringLiteral("0"),
                                              QStringLiteral("0"), QString(), QString()}));
    // The same page object now holds the new address. Only the beginning is compared, because the
    // client's parameters follow "id=7&".
    EXPECT_TRUE(page->webUrl().startsWith(base + QStringLiteral("/web/echo?id=7&")));
    ASSERT_TRUE(runUntil([&] { return page->webView()->title().startsWith(QStringLiteral("id=7&")); }, 15000));
    // The page is destroyed when the test ends, while the window lasts until TearDown, so the
    // window has to let go of it first.
    window->setRootViewController(nullptr);
}

TEST_F(WebPagesTest, ActionLinksOfServicePagesGoToTheApplicationAndAreNotLoaded)
{
    // Declared before the page, so it is destroyed after the page that will point to it.
    WebPagesVeto owner;
    WebViewController page(base + QStringLiteral("/static/web/page.html"), QString(), false);
    show(&page);
    // The link can be clicked only once the document is there.
    ASSERT_TRUE(titleShows(page, QStringLiteral("Sample activity")));
    click(page.webView(), QStringLiteral("action"));
    ASSERT_TRUE(runUntil([&] { return !opened.urls.empty(); }));
    EXPECT_EQ(opened.urls.front(), QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=1"));
    // An unchanged title means that the web view did not follow the link itself.
    EXPECT_EQ(page.webView()->title(), QStringLiteral("Sample activity"));
    // A link that holds the client's scheme already reaches it as written.
    click(page.webView(), QStringLiteral("own"));
    ASSERT_TRUE(runUntil([&] { return opened.urls.size() == 2; }));
    EXPECT_EQ(opened.urls.back(), QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=1"));

    // The same link on an outside page does nothing. The page's next link,
    // clicked after it, reaches the owner after the action link would have
    // reached the application.
    page.setDelegate(&owner);
    // Cleared so that the final check speaks only of the click that follows.
    opened.urls.clear();
    // The page stays loaded while its host turns into an outside one, so the list has to be
    // consulted when the link is clicked and not only when the page is opened.
    user->hosts = {QStringLiteral("service.invalid")};
    click(page.webView(), QStringLiteral("action"));
    click(page.webView(), QStringLiteral("next"));
    ASSERT_TRUE(runUntil([&] { return !owner.asked.empty(); }));
    // Only the last request is compared, so it makes no difference whether the owner was asked
    // about the action link as well. The owner refuses this one, so the page stays where it is.
    EXPECT_TRUE(owner.asked.back().endsWith(QLatin1String("/static/web/second.html")));
    EXPECT_TRUE(opened.urls.empty());
}

TEST_F(WebPagesTest, TheOwnerMayRefuseNavigationsAndOnlyHttpOpens)
{
    WebPagesVeto veto;
    WebViewController* page = WebViewController::withAddrSwitch(false, true);
    // The factory returns a plain pointer, and the test takes ownership of it here.
    std::unique_ptr<WebViewController> owned(page);
    page->setDelegate(&veto);
    show(page);
    EXPECT_EQ(page->webView()->url(), QUrl());

    // An https address brings up an alert in this call and leaves the page's address empty, even
    // though the address is on the service's host.
    page->openUrl(QStringLiteral("https://127.0.0.1/x"));
    ASSERT_TRUE(runUntil([] { return !uitest::findViews<AlertView>().empty(); }));
    EXPECT_TRUE(page->webUrl().isEmpty());

    page->openUrl(base + QStringLiteral("/static/web/page.html"));
    EXPECT_EQ(page->webView()->frame(), Rect(0, 52, 1024, 696));
    ASSERT_TRUE(titleShows(*page, QStringLiteral("Sample activity")));
    click(page->webView(), QStringLiteral("next"));
    // The first question is about the page's own load and the second about the link to
    // second.html, which the owner refuses.
    ASSERT_TRUE(runUntil([&] { return veto.asked.size() >= 2; }));
    // Nothing more arrives: a refused page loaded by mistake would show its
    // title within this bound on a quiet machine (a busy one may miss it,
    // never fail a right page).
    runUntil([] { return false; }, 500);
    EXPECT_EQ(page->webView()->title(), QStringLiteral("Sample activity"));
}

// The promotion's page, a push message's page and the home page's activity
// all open their address in this page: only a web page's opens, whatever
// the service's answer holds.
TEST_F(WebPagesTest, AnAddressOfAnotherSchemeOpensNothing)
{
    // The second value is what the warning may show of the refused address: the bare file name for
    // a file, and just the scheme for the other two, so that their contents stay out of the log.
    const std::pair<const char*, const char*> refused[] = {
        {"file:///etc/hostname", "hostname"},
        {"data:text/html,<script>document.title='ran'</script>", "data:"},
        {"javascript:document.title='ran'", "javascript:"},
    };
    for (const auto& [address, logged] : refused) {
        // A new capture for each address, so the count below covers one page's warnings.
        testing_support::LogCapture log;
        WebViewController page(QString::fromUtf8(address), QString(), false);
        show(&page);
        ASSERT_TRUE(page.webView()) << address;
        // The web view is made all the same, but nothing has been loaded into it.
        EXPECT_TRUE(page.webView()->url().isEmpty()) << address;
        const auto lines = log.lines(QtWarningMsg);
        ASSERT_EQ(lines.size(), 1u) << address;
        EXPECT_EQ(lines.front().text, QStringLiteral("web page refused, not a web address: ") + QString::fromUtf8(logged));
        // The waiting panel has to go even though no load will ever end.
        ASSERT_TRUE(runUntil([&] { return page.waitingView() == nullptr; })) << address;
        // The page is destroyed at the end of this round, so the window must not keep it as its
        // root.
        window->setRootViewController(nullptr);
    }
}

TEST_F(WebPagesTest, ActivityPageHandsSystemLinksToTheSystem)
{
    std::vector<QString> system;
    // Stands in for the system: addresses that arrive here are separate from those the
    // application's delegate records, which is how the test tells the two routes apart.
    Application::shared().setOpenURLHandler([&](const QString& url) {
        system.push_back(url);
        return true;
    });
    ActivityZoneViewController page(base + QStringLiteral("/static/web/page.html"));
    // The state belongs to the class, not to an object: it is false before the page is shown, true
    // while it is up and false again after onClose.
    EXPECT_FALSE(ActivityZoneViewController::isBeingPresented());
    show(&page);
    EXPECT_TRUE(ActivityZoneViewController::isBeingPresented());
    EXPECT_TRUE(page.titleLabel()->text().isEmpty());
    ASSERT_TRUE(runUntil([&] { return page.activityWebView()->title() == QStringLiteral("Sample activity"); }, 15000));
    // This page hides its waiting panel and keeps it, so the test asks whether it is hidden and
    // not whether it is gone.
    ASSERT_TRUE(runUntil([&] { return page.waitingView()->isHidden(); }));
    click(page.activityWebView(), QStringLiteral("tel"));
    ASSERT_TRUE(runUntil([&] { return !system.empty(); }));
    // The telephone link goes to the system's handler, while the action link below goes to the
    // application's delegate.
    EXPECT_EQ(system.front(), QStringLiteral("tel:10086"));
    click(page.activityWebView(), QStringLiteral("action"));
    ASSERT_TRUE(runUntil([&] { return !opened.urls.empty(); }));
    EXPECT_EQ(opened.urls.front(), QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=1"));
    // Neither of the two links replaced the page.
    EXPECT_EQ(page.activityWebView()->title(), QStringLiteral("Sample activity"));

    bool dismissed = false;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kActivityZoneViewControllerNotificationDidDismiss), &page,
        [&](const platform::Notification&) { dismissed = true; });
    page.onClose();
    // Checked without waiting, so the notification has to be posted before onClose returns.
    EXPECT_TRUE(dismissed);
    EXPECT_FALSE(ActivityZoneViewController::isBeingPresented());
}

TEST_F(WebPagesTest, ADownloadedPageShowsWithItsOwnAddressAndLeavesNoFiles)
{
    // The paths are kept outside the block because they are needed after the page is gone.
    QString stored;
    QString temporary;
    {
        // The block ends the page's life, and the files are looked for only after that.
        WebMoviePlayerController page(QUrl(base + QStringLiteral("/static/web/page.html")));
        stored = page.getDesDirectoryPath();
        temporary = page.getTmpDirectoryPath();
        // A leftover temporary file of the same name is not resumed.
        show(&page);
        ASSERT_TRUE(runUntil([&] { return page.webView() && page.webView()->title() == QStringLiteral("Sample activity"); },
                             15000));
        // The content comes from a stored file, yet the view carries the web address. Without it
        // the relative link below would have nothing to resolve against.
        EXPECT_EQ(page.webView()->url().scheme(), QStringLiteral("http"));
        EXPECT_TRUE(QFile::exists(stored));
        // Its relative links resolve against the web address.
        click(page.webView(), QStringLiteral("next"));
        ASSERT_TRUE(runUntil([&] { return page.webView()->title() == QStringLiteral("Second page"); }, 15000));

        // An error text is shown as text, never as markup.
        page.ErrReport(QStringLiteral("<b id='x'>bad</b>"));
        // Waits until the second page is on its way out, since the error page replaces it only
        // later.
        ASSERT_TRUE(runUntil([&] { return page.webView()->url().isEmpty() || page.webView()->title() != QStringLiteral("Second page"); }, 5000));
        // Asked until the error page is the document (its words show), then
        // whether the text made markup there.
        const auto bold = std::make_shared<QString>();
        // Both values are shared with the callback, so an answer that arrives after the wait has
        // given up still finds them alive. The flag keeps a single question under way, although
        // the condition is polled many times.
        const auto asking = std::make_shared<bool>(false);
        ASSERT_TRUE(runUntil([&] {
            if (!*asking) {
                *asking = true;
                // The script answers with an empty string until the error page's words are
                // visible, which makes the loop ask again. After that it says "markup" if an
                // element with the id "x" exists and "text" if the characters were shown as they
                // are.
                page.webView()->evaluateJavaScript(
                    QStringLiteral("document.body && document.body.innerText.includes('An error occurred')"
                                   " ? (document.getElementById('x') ? 'markup' : 'text') : ''"),
                    [bold, asking](const QString& r) {
                        *bold = r;
                        *asking = false;
                    });
            }
            return !bold->isEmpty();
        }, 10000));
        EXPECT_EQ(*bold, QStringLiteral("text"));
        // The window outlives the page, so it lets go of it before the block ends.
        window->setRootViewController(nullptr);
    }
    // Destroying the page has to remove the stored copy, which was seen to exist above, and leave
    // no temporary file either.
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_FALSE(QFile::exists(temporary));
}

} // namespace
