// The wireless share's panels as the application opens them over the
// download page, which owns each panel and its dimming mask.
#include "AppWirelessShare.h"
#include "Class/Download/DownloadViewController.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "platform/ui/View.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

WirelessShareViewController* appWirelessShareTestRoot(ViewController* navigator)
{
    auto* panel = qobject_cast<WirelessShareNavigationBar*>(navigator);
    return panel ? qobject_cast<WirelessShareViewController*>(panel->viewControllers().front()) : nullptr;
}

TEST(AppWirelessShare, TheReceiversPanelOpensOverTheHostAndTheSharesEndTakesItAndItsMaskAway)
{
    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    View host(Rect(0, 0, 1024, 768));
    DownloadViewController* page = DownloadViewController::sharedInstance();

    AppWirelessShare::showReceiver(QStringLiteral("41"), &host);
    ViewController* first = page->wirelessNavigator();
    ASSERT_TRUE(appWirelessShareTestRoot(first));
    // A second invitation replaces the first panel.
    AppWirelessShare::showReceiver(QStringLiteral("42"), &host);
    ViewController* panel = page->wirelessNavigator();
    WirelessShareViewController* waiting = appWirelessShareTestRoot(panel);
    ASSERT_TRUE(waiting);
    EXPECT_NE(panel, first);
    EXPECT_EQ(waiting->type(), WirelessShareViewController::Waiting);
    EXPECT_EQ(waiting->connectedPeer(), QStringLiteral("42"));
    EXPECT_EQ(panel->view()->superview(), &host);
    ASSERT_TRUE(page->maskView());
    EXPECT_EQ(page->maskView()->superview(), &host);
    EXPECT_TRUE(AppInfoAdditions::idleTimerReasonMask() & AppInfoAdditions::IdleTimerReasonWirelessShare);

    DownloadPageSharePanelHost().closeSharePanel(panel);
    EXPECT_FALSE(page->wirelessNavigator());
    EXPECT_FALSE(page->maskView());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.subviews().empty());
    AppInfoAdditions::idleTimerDisabled(false, AppInfoAdditions::IdleTimerReasonWirelessShare);
}

TEST(AppWirelessShare, TheShareButtonsPanelStartsWithTheIntroductionOrTheTabletList)
{
    testing_support::TemporaryHome home;
    AppDownloadPageWirelessShare share;
    for (int type : {WirelessShareViewController::Intro, WirelessShareViewController::PeerSelection}) {
        std::unique_ptr<ViewController> panel(share.makeShareNavigator(type));
        ASSERT_TRUE(appWirelessShareTestRoot(panel.get()));
        EXPECT_EQ(appWirelessShareTestRoot(panel.get())->type(), type);
    }
}

// The discovery's port comes from the setting when it names one, else it is
// the default; a setting that names none is said once in the log.
TEST(AppWirelessShare, TheDiscoveryPortComesFromItsSettingElseTheDefault)
{
    struct Case {
        const char* setting;
        quint16 port;
        bool logged;
    };
    const Case cases[] = {{nullptr, 47017, false}, {"51000", 51000, false}, {"1", 1, false},
                          {"65535", 65535, false}, {"0", 47017, true},      {"65536", 47017, true},
                          {"-5", 47017, true},     {"port", 47017, true},   {"", 47017, false}};
    const QByteArray saved = qgetenv("NIMB_SHARE_DISCOVERY_PORT");
    for (const Case& c : cases) {
        if (c.setting)
            qputenv("NIMB_SHARE_DISCOVERY_PORT", c.setting);
        else
            qunsetenv("NIMB_SHARE_DISCOVERY_PORT");
        testing_support::LogCapture log;
        EXPECT_EQ(AppWirelessShare::discoveryPort(), c.port) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(log.lines(QtWarningMsg, QStringLiteral("nimb.app")).size(), c.logged ? 1u : 0u) << (c.setting ? c.setting : "(unset)");
    }
    if (saved.isNull())
        qunsetenv("NIMB_SHARE_DISCOVERY_PORT");
    else
        qputenv("NIMB_SHARE_DISCOVERY_PORT", saved);
}

} // namespace
