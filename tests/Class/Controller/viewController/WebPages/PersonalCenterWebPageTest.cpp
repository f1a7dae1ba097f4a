// The personal centre's web page against the sample service's feedback
// and apps pages: the offline placeholder and the load once the network is
// back (with its waiting panel), a telephone link handed to the system once
// the user agrees to leave, the apps page's list whose store links go to
// the shell, none of them loaded; a new web view after leaving.
#include "Class/Controller/viewController/WebPages/PersonalCenterWebViewController.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "SampleService.h"
#include "modules/Utility/Classes/Additions/URLAdditions.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"
#include "support/ViewWaits.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

class PersonalCenterWebShell : public PersonalCenterShell {
public:
    bool showAppStoreConnectWithiTunesUrl(const QString& url) override
    {
        store << url;
        return acceptsStore;
    }
    QStringList store;
    bool acceptsStore = true;
};

class PersonalCenterWebPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        base = QString::fromStdString(service.baseUrl());
        Application::shared().resetForTesting();
        Application::shared().setOpenURLHandler([this](const QString& url) {
            opened << url;
            return true;
        });
        platform::Services::root().install<PersonalCenterShell>(shell);
        URLAdditions::setURLTypeHosts(URLAdditions::URLTypeHosts{{QStringLiteral("apps.example.com")}, {}, {}});
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        page = new PersonalCenterWebViewController();
        window->setRootViewController(page);
        page->view()->setFrame(Rect(204, 52, 823, 640));
    }
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        delete page.data();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        URLAdditions::setURLTypeHosts(std::nullopt);
        Application::shared().resetForTesting();
    }
    QString feedback() const
    {
        return base + QStringLiteral("/mobile/feedback-ipad/index.shtml?uid=u1&sysver=6.1&sver=3.6&pu=iPad&plat=1#3.6");
    }
    bool loaded(const QString& title) const
    {
        return runUntil([&] { return page->webView() && page->webView()->title() == title && !page->waitingView(); },
                        15000);
    }
    // The text the page shows now.
    static QString text(WebView* web)
    {
        QString shown;
        bool done = false;
        web->evaluateJavaScript(QStringLiteral("document.body.innerText"), [&](const QString& result) {
            shown = result;
            done = true;
        });
        runUntil([&] { return done; }, 10000);
        return shown;
    }
    static void click(WebView* web, const QString& id)
    {
        web->evaluateJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id), {});
    }

    testing_support::TemporaryHome home;
    sample::SampleService service;
    QString base;
    std::shared_ptr<PersonalCenterWebShell> shell = std::make_shared<PersonalCenterWebShell>();
    QStringList opened;
    std::unique_ptr<Window> window;
    QPointer<PersonalCenterWebViewController> page;
};

TEST_F(PersonalCenterWebPageTest, OfflineShowsThePlaceholderAndOnlineLoadsThePage)
{
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    page->myViewWillAppear();
    page->loadWebViewWithUrlString(feedback());
    ASSERT_TRUE(page->logoView());
    EXPECT_FALSE(page->logoView()->isHidden());
    EXPECT_TRUE(page->webView()->isHidden());
    EXPECT_FALSE(page->waitingView());
    EXPECT_TRUE(uitest::findViewWithText(QStringLiteral("无网络连接")));
    EXPECT_TRUE(uitest::findViewWithText(QStringLiteral("只有在连网状态下，才能使用此功能")));
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("personal-centre-web-offline"), page->view()).isEmpty());

    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    page->loadWebViewWithUrlString(feedback());
    EXPECT_TRUE(page->logoView()->isHidden());
    EXPECT_FALSE(page->webView()->isHidden());
    ASSERT_TRUE(page->waitingView());
    auto* waitingText = qobject_cast<Label*>(page->waitingView()->viewWithTag(PersonalCenterWebViewController::kWaitingLabelTag));
    ASSERT_TRUE(waitingText);
    EXPECT_EQ(waitingText->text(), QStringLiteral("正在刷新"));
    EXPECT_FALSE(page->view()->isUserInteractionEnabled());
    // The page is titled with the query the service received.
    ASSERT_TRUE(loaded(QStringLiteral("uid=u1&sysver=6.1&sver=3.6&pu=iPad&plat=1")));
    EXPECT_TRUE(page->view()->isUserInteractionEnabled());
    EXPECT_EQ(page->webView()->request().timeoutInterval, 15);
}

TEST_F(PersonalCenterWebPageTest, ATelephoneLinkAsksBeforeLeavingAndNothingIsLoaded)
{
    page->myViewWillAppear();
    page->loadWebViewWithUrlString(feedback());
    const QString title = QStringLiteral("uid=u1&sysver=6.1&sver=3.6&pu=iPad&plat=1");
    ASSERT_TRUE(loaded(title));
    EXPECT_TRUE(text(page->webView()).contains(QStringLiteral("意见反馈")));

    // The telephone link: first the question, nothing opened yet.
    click(page->webView(), QStringLiteral("tel"));
    ASSERT_TRUE(runUntil([&] { return page->leavingQuestion() && page->leavingQuestion()->isVisible(); }));
    EXPECT_TRUE(uitest::findViewWithText(QStringLiteral("即将离开本应用，打开 tel:4000000000，是否继续？")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("personal-centre-web-telephone")).isEmpty());
    // 取消 leaves it there.
    page->leavingQuestion()->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(opened.isEmpty());
    // 打开 hands it to the system; the store never hears of it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click(page->webView(), QStringLiteral("tel"));
    ASSERT_TRUE(runUntil([&] { return page->leavingQuestion() && page->leavingQuestion()->isVisible(); }));
    page->leavingQuestion()->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(opened, QStringList{QStringLiteral("tel:4000000000")});
    EXPECT_TRUE(shell->store.isEmpty());

    // Where nothing can open it, the user is told so, with the number.
    Application::shared().setOpenURLHandler([](const QString&) { return false; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click(page->webView(), QStringLiteral("tel"));
    ASSERT_TRUE(runUntil([&] { return page->leavingQuestion() && page->leavingQuestion()->isVisible(); }));
    page->leavingQuestion()->dismissWithClickedButtonIndex(1, false);
    ASSERT_TRUE(runUntil([] {
        return uitest::findViewWithText(QStringLiteral("这台设备上没有能打开“tel:4000000000”的程序。")) != nullptr;
    }));
    // Nothing more arrives: a page the link loaded by mistake would show its
    // title within this bound on a quiet machine (a busy one may miss it,
    // never fail a right page).
    runUntil([] { return false; }, 300);
    EXPECT_EQ(page->webView()->title(), title);

    // Leaving drops the web view; the next appearance makes a new one.
    QPointer<WebView> first = page->webView();
    page->myViewWillDisappear();
    EXPECT_FALSE(page->webView());
    page->myViewWillAppear();
    ASSERT_TRUE(page->webView());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
}

TEST_F(PersonalCenterWebPageTest, TheAppsPageOpensTheListWhoseStoreLinksGoToTheShell)
{
    page->myViewWillAppear();
    page->loadWebViewWithUrlString(base + QStringLiteral("/mobile/rec-ipad/index.shtml?uid=u1&sysver=6.1&sver=3.6&plat=1#3.6"));
    ASSERT_TRUE(loaded(QStringLiteral("uid=u1&sysver=6.1&sver=3.6&plat=1")));
    const QString apps = text(page->webView());
    EXPECT_TRUE(apps.contains(QStringLiteral("应用推荐"))) << apps.toStdString();
    EXPECT_FALSE(apps.contains(QStringLiteral("意见反馈")));

    // 推荐应用 opens the list.
    click(page->webView(), QStringLiteral("apps"));
    ASSERT_TRUE(runUntil([&] { return page->webView()->title() == QStringLiteral("推荐应用"); }, 15000));
    EXPECT_TRUE(text(page->webView()).contains(QStringLiteral("帆影相册")));
    ASSERT_TRUE(testing_support::runUntilPageDrawn(page->webView()));
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("personal-centre-web-app-list"), page->view()).isEmpty());

    // An application's 下载 goes to the shell's store page, and is not loaded.
    page->webView()->evaluateJavaScript(QStringLiteral("document.querySelector('a.button').click()"), {});
    ASSERT_TRUE(runUntil([&] { return !shell->store.isEmpty(); }));
    EXPECT_EQ(shell->store, QStringList{QStringLiteral("https://apps.example.com/app/id100000002")});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(page->leavingQuestion());
    // Nothing more arrives: the store page loaded by mistake would show its
    // title within this bound on a quiet machine.
    runUntil([] { return false; }, 300);
    EXPECT_EQ(page->webView()->title(), QStringLiteral("推荐应用"));
}

} // namespace
