// The singing-contest page against the sample service's contest pages on
// 127.0.0.1: the panes' addresses, the next-song and vote commands as the
// action manager forwards them, the contestant kept across openings, the
// panel's action links handed to the application, and the contestant's
// record and board. The page is written to the pictures "contest-page" and,
// with a song in the player, "contest-page-playing", the board to
// "contest-singer-board".
#include "Class/Controller/viewController/WebPages/WebPageServices.h"
#include "Class/RurodAvuvu/CVRurodAvuvuViewController.h"
#include "Class/VideoPlayer/Contest/CVSingerItem.h"
#include "Class/VideoPlayer/QMPlayerControlPanel_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "SampleService.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/ActionCenter/ActionCenter/ActionAssistance.h"
#include "modules/ActionCenter/ActionCenter/ActionManager.h"
#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "support/RequestWaits.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"
#include "support/ViewWaits.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>
#include <mutex>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

TEST(CVSingerItemTest, TheCommandsTextsBecomeTheContestantAndItsRecord)
{
    const CVSingerItemPtr item = CVSingerItem::initWithVid(
        QStringLiteral("70011"), QStringLiteral("24"), QStringLiteral("200"), QStringLiteral("7001"),
        QStringLiteral("%E5%A4%8F%E5%A4%9C"), QStringLiteral("%E5%B0%8F%E6%9E%97"));
    EXPECT_EQ(item->vid, 70011);
    EXPECT_EQ(item->cid, 24);
    EXPECT_EQ(item->sid, 7001);
    EXPECT_EQ(item->cateCode, "200");
    EXPECT_EQ(item->songName, QStringLiteral("夏夜"));
    EXPECT_EQ(item->singerName, QStringLiteral("小林"));
    item->wantNum = 12;
    item->beenHaveWanted = true;
    EXPECT_EQ(item->singerItemInfo(),
              (QVariantMap{{"a", 70011}, {"b", 7001}, {"c", 24}, {"d", QStringLiteral("夏夜")},
                           {"e", QStringLiteral("小林")}, {"f", "200"}, {"g", 12}, {"h", true}}));

    // Without a video or a category there is no record.
    struct Case {
        const char* vid;
        const char* cid;
        bool hasRecord;
    };
    for (const Case& c : {Case{"0", "24", false}, Case{"-3", "24", false}, Case{"5", "0", false}, Case{"5", "1", true}})
        EXPECT_EQ(CVSingerItem::initWithVid(c.vid, c.cid, {}, {}, {}, {})->singerItemInfo().isEmpty(), !c.hasRecord)
            << c.vid << " " << c.cid;
    // Integers are read as the action addresses' readers read them: the leading digits.
    EXPECT_EQ(CVSingerItem::initWithVid("70011%26want%3Dy", " 24", {}, "7001#x", {}, {})->singerItemInfo().value("a"), 70011);
    // Unset texts are empty, not missing.
    EXPECT_EQ(CVSingerItem::initWithVid("5", "1", {}, {}, {}, {})->songName, QStringLiteral(""));
}

class RurodAvuvuTest : public ::testing::Test {
protected:
    // The service's own pages are those of 127.0.0.1.
    struct Hosts : WebPageServices {
        QStringList serviceHosts() const override { return hosts; }
        QStringList hosts{QStringLiteral("127.0.0.1")};
    };
    struct Opened : ApplicationDelegate {
        bool applicationOpenURL(Application*, const QString& url, const QString&, const QVariant&) override
        {
            urls << url;
            return true;
        }
        QStringList urls;
    };
    // The page in front, for the action manager.
    struct Front : ActionAssistance {
        ViewController* top = nullptr;
        ViewController* topViewController() override { return top; }
        void closeViewController(ViewController*) override {}
        ViewController* prepareToPresentNewViewController() override { return top; }
        void pushNewViewController(ViewController*) override {}
        void closeAllDialogs() override {}
        ViewController* currentSelectedTab() override { return top; }
        ViewController* bottomViewControllerInHeirachy() override { return top; }
    };

    void SetUp() override
    {
        service.setRequestLog([this](const std::string& line) {
            std::lock_guard lock(requestsLock);
            requests << QString::fromStdString(line);
        });
        ASSERT_TRUE(service.start());
        base = QString::fromStdString(service.baseUrl());
        serviceBase.emplace(base);
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::Services::root().install<WebPageServices>(hosts);
        Application::shared().resetForTesting();
        Application::shared().setOwnURLSchemes({QStringLiteral("qumavideohd")});
        Application::shared().setDelegate(&opened);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        manager = std::make_shared<ActionManager>();
        CVRurodAvuvuViewController::registerActionTargets(manager->targets());
        auto assistant = std::make_unique<Front>();
        front = assistant.get();
        manager->setAssistant(std::move(assistant));
    }
    void TearDown() override
    {
        close();
        QMVideoPlayerViewController::resetSharedForTesting();
        window.reset();
        Application::shared().resetForTesting();
    }
    // The address list of action 1.20: the introduction and the control panel.
    QStringList urls() const
    {
        return {QString::fromUtf8(QUrl::toPercentEncoding(base + "/static/web/contest-intro.html")),
                QString::fromUtf8(QUrl::toPercentEncoding(base + "/static/web/contest-panel.html"))};
    }
    CVRurodAvuvuViewController& open()
    {
        page = std::make_unique<CVRurodAvuvuViewController>();
        page->initWithSid({}, {}, {}, {}, urls(), QStringLiteral("%E5%A5%BD%E5%A3%B0%E9%9F%B3"), {}, {}, {});
        window->setRootViewController(page.get());
        front->top = page.get();
        return *page;
    }
    void close()
    {
        if (!page)
            return;
        window->setRootViewController(nullptr);
        front->top = nullptr;
        page.reset();
    }
    // The text a pane shows now.
    static QString pageText(WebView* pane)
    {
        QString text;
        bool done = false;
        pane->evaluateJavaScript(QStringLiteral("document.body.innerText"), [&](const QString& result) {
            text = result;
            done = true;
        });
        runUntil([&] { return done; }, 10000);
        return text;
    }
    // Waits until a pane shows a text: the pages fill in what they read from the service after
    // their title is set.
    static bool paneShowsText(WebView* pane, const QString& wanted)
    {
        return runUntil([&] { return pageText(pane).contains(wanted); }, 15000);
    }
    void click(const QString& id)
    {
        page->voiceControlPanelWebView()->evaluateJavaScript(
            QStringLiteral("document.getElementById('%1').click()").arg(id), {});
    }
    // Waits until both panes have drawn their pages as they are now.
    bool panesDrawn()
    {
        return testing_support::runUntilPageDrawn(page->voiceItroducWebView())
            && testing_support::runUntilPageDrawn(page->voiceControlPanelWebView());
    }
    bool panelShows(const QString& query)
    {
        return runUntil([&] {
            return page->voiceControlPanelWebView() && page->voiceControlPanelWebView()->title() == query;
        }, 15000);
    }

    // The requests the service answered that match a pattern.
    QStringList requestsMatching(const QString& pattern)
    {
        std::lock_guard lock(requestsLock);
        return requests.filter(QRegularExpression(pattern));
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    std::mutex requestsLock;
    QStringList requests;
    sample::SampleService service;
    QString base;
    std::shared_ptr<Hosts> hosts = std::make_shared<Hosts>();
    Opened opened;
    std::unique_ptr<Window> window;
    std::shared_ptr<ActionManager> manager;
    Front* front = nullptr;
    std::unique_ptr<CVRurodAvuvuViewController> page;
    std::optional<ServiceBaseOverride> serviceBase;
};

TEST_F(RurodAvuvuTest, ThePanesLoadTheContestsPagesAndTheScreenShowsThem)
{
    open();
    EXPECT_EQ(page->leftHTMLUrl(), base + "/static/web/contest-intro.html?plat=1");
    EXPECT_EQ(page->buttomHTMLUrl(), base + "/static/web/contest-panel.html?plat=1");
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("好声音"));
    EXPECT_TRUE(page->replayButton()->isHidden());
    EXPECT_FALSE(page->voiceItroducWebView()->isScrollEnabled());
    // No contestant yet: the panel is told nothing, and offers to start.
    EXPECT_EQ(page->controlPanelAddress(), page->buttomHTMLUrl() + "&want=&vid=&sid=");
    ASSERT_TRUE(panelShows("?plat=1&want=&vid=&sid="));
    const QString panel = pageText(page->voiceControlPanelWebView());
    EXPECT_TRUE(panel.contains(QStringLiteral("开始"))) << panel.toStdString();
    EXPECT_FALSE(panel.contains(QStringLiteral("Current"))) << panel.toStdString();
    ASSERT_TRUE(runUntil([&] { return page->voiceItroducWebView()->title() == QStringLiteral("歌会介绍"); }, 15000));
    // The introduction lists the contestants the service holds.
    EXPECT_TRUE(paneShowsText(page->voiceItroducWebView(), QStringLiteral("许拾《灯笼街》 211票")))
        << pageText(page->voiceItroducWebView()).toStdString();
    ASSERT_TRUE(panesDrawn());
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("contest-page")).isEmpty());

    // One address opens nothing.
    CVRurodAvuvuViewController single;
    single.initWithSid({}, {}, {}, {}, {urls().front()}, {}, {}, {}, {});
    EXPECT_TRUE(single.leftHTMLUrl().isEmpty());
    EXPECT_TRUE(single.buttomHTMLUrl().isEmpty());
}

TEST_F(RurodAvuvuTest, TheNextSongPlaysTheContestantAndTellsThePanelTheirNumbersNotTheTextsReceived)
{
    open();
    // The texts as an outside address could carry them: only their integers reach the panel.
    manager->handleUrl(QStringLiteral("qumavideohd://qva://action.cmd?action=2.2&sid=7100%23x&cid=24&cateCode=121"
                                      "&vid=710003%26want%3Dy&ex1=%E7%81%AF%E7%AC%BC%E8%A1%97&ex2=%E8%AE%B8%E6%8B%BE"),
                       ActionOrigin::ServicePage);
    ASSERT_TRUE(page->singerItem());
    EXPECT_EQ(page->singerItem()->vid, 710003);
    EXPECT_EQ(page->singerItem()->singerName, QStringLiteral("许拾"));
    EXPECT_EQ(page->controlPanelAddress(), page->buttomHTMLUrl() + "&want=n&vid=710003&sid=7100");
    ASSERT_TRUE(panelShows("?plat=1&want=n&vid=710003&sid=7100"));
    EXPECT_TRUE(paneShowsText(page->voiceControlPanelWebView(), QStringLiteral("许拾《灯笼街》")));
    // The contestant's song plays in the shared player, inline in the page, in the contest mode.
    ASSERT_TRUE(runUntil([] { return CVRurodAvuvuViewController::isRurodAvuvuPlayerShowing(); }, 5000));
    QMVideoPlayerViewController_iPad* player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
    EXPECT_TRUE(player->isVideoPlayerType(QMPlayerTypeInline));
    EXPECT_TRUE(player->view()->isDescendantOfView(page->playerContainerView()));
    ASSERT_TRUE(runUntil([&] {
        const auto item = player->currentPlayerVideoItem();
        return item && item->vid == 710003 && player->currentPlayerPlayState() == 1;
    }, 20000)) << "the contestant's song did not play";
    ASSERT_TRUE(panesDrawn());
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("contest-page-playing")).isEmpty());

    // A missing or bad vid alerts and keeps the contestant.
    for (const char* vid : {"", "0", "abc"}) {
        page->onNextSongWithSid("7100", "24", "121", QString::fromUtf8(vid), {}, {}, {});
        EXPECT_EQ(page->singerItem()->vid, 710003) << vid;
    }
    EXPECT_EQ(page->controlPanelAddress(), page->buttomHTMLUrl() + "&want=n&vid=710003&sid=7100");
}

// The contestant's song waits under a panel laid over the page and while a
// page presented over the contest hides it, as every inline player does, and
// plays on when either goes.
TEST_F(RurodAvuvuTest, TheSongWaitsUnderAPanelAndUnderAPresentedPage)
{
    open();
    manager->handleUrl(QStringLiteral("qumavideohd://qva://action.cmd?action=2.2&sid=7100&cid=24&cateCode=121"
                                      "&vid=710003&ex1=%E7%81%AF%E7%AC%BC%E8%A1%97&ex2=%E8%AE%B8%E6%8B%BE"),
                       ActionOrigin::ServicePage);
    ASSERT_TRUE(runUntil([] { return CVRurodAvuvuViewController::isRurodAvuvuPlayerShowing(); }, 5000));
    QMVideoPlayerViewController_iPad* player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
    const auto plays = [&] { return player->currentPlayerPlayState() == 1 && !player->isHeld(); };
    ASSERT_TRUE(runUntil([&] { return player->isPlayerPreloadDidFinished() && plays(); }, 20000));

    auto* panel = new View(Rect(0, 20, 1024, 692));
    window->addSubview(panel);
    platform::service<QMPlayerCovers>()->cover(panel);
    EXPECT_TRUE(player->isHeld());
    EXPECT_EQ(player->currentPlayerPlayState(), 2);
    platform::service<QMPlayerCovers>()->lift(panel);
    EXPECT_TRUE(runUntil(plays, 3000)) << "the song stays paused once the panel is gone";
    delete panel;

    ViewController over;
    page->presentViewController(&over, false);
    EXPECT_TRUE(runUntil([&] { return player->isHeld(); }, 3000)) << "the song plays on under the presented page";
    EXPECT_TRUE(CVRurodAvuvuViewController::isRurodAvuvuPlayerShowing());
    page->dismissViewControllerAnimated(false);
    EXPECT_TRUE(runUntil(plays, 3000)) << "the song stays paused once the presented page is gone";
}

// The videos the player started, in order, as its log names them.
std::vector<int> rurodAvuvuPlayedVids(const testing_support::LogCapture& log)
{
    static const QRegularExpression playing(QStringLiteral("^playing video (\\d+) "));
    std::vector<int> vids;
    for (const testing_support::LoggedLine& line : log.lines(QtDebugMsg, QStringLiteral("nimb.player")))
        if (const QRegularExpressionMatch m = playing.match(line.text); m.hasMatch())
            vids.push_back(m.captured(1).toInt());
    return vids;
}

// The player's log lines switched on while it lives.
struct RurodAvuvuPlayerLog {
    RurodAvuvuPlayerLog() { QLoggingCategory::setFilterRules(QStringLiteral("nimb.player.debug=true")); }
    ~RurodAvuvuPlayerLog() { QLoggingCategory::setFilterRules(QString()); }
    RurodAvuvuPlayerLog(const RurodAvuvuPlayerLog&) = delete;
    RurodAvuvuPlayerLog& operator=(const RurodAvuvuPlayerLog&) = delete;
    testing_support::LogCapture log;
};

// The replay buttons on screen.
int rurodAvuvuReplayButtons()
{
    int buttons = 0;
    for (View* view : uitest::allViews())
        buttons += view->tag() == 10000902 && uitest::isShown(view);
    return buttons;
}

// A song runs out, with the player's clock (virtual here) kept at the real
// one's pace. Not voted for, the same song plays again at once; voted for,
// the player waits on one replay button with its control panel back, and a
// replay that runs out again brings one button back. The next contestants' videos are neither
// preloaded nor played: page, board and player name the same singer.
TEST_F(RurodAvuvuTest, AnEndedSongPlaysAgainOrWaitsForAReplayAndNothingFollowsIt)
{
    const RurodAvuvuPlayerLog playerLog;
    open();
    page->onNextSongWithSid("7100", "24", "121", "710001", QStringLiteral("夏夜"), QStringLiteral("林小满"), {});
    ASSERT_TRUE(runUntil([] { return CVRurodAvuvuViewController::isRurodAvuvuPlayerShowing(); }, 5000));
    QMVideoPlayerViewController_iPad* player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
    QElapsedTimer real;
    real.start();
    const auto runWithClock = [&](const std::function<bool()>& done, int timeoutMs) {
        return runUntil([&] {
            time.advance(double(real.restart()) / 1000);
            return done();
        }, timeoutMs);
    };
    const auto played = [&] { return rurodAvuvuPlayedVids(playerLog.log); };
    const auto onlyTheContestant = [&](const char* when) {
        EXPECT_EQ(std::vector<int>(played().size(), 710001), played()) << when;
        EXPECT_EQ(requestsMatching(QStringLiteral("71000[2-9]")), QStringList()) << when;
        EXPECT_FALSE(player->videoManager() && player->videoManager()->preloadVideoItem()) << when;
        ASSERT_TRUE(player->currentPlayerVideoItem()) << when;
        EXPECT_EQ(player->currentPlayerVideoItem()->vid, page->singerItem()->vid) << when;
        for (CVSingerDetailBoard* board : uitest::findViews<CVSingerDetailBoard>())
            EXPECT_TRUE(board->titleLabel()->text().startsWith(QStringLiteral("林小满"))) << when;
    };

    // Not voted for: the song ends and plays again.
    ASSERT_TRUE(runWithClock([&] { return played().size() >= 2; }, 30000)) << "the song did not play again";
    onlyTheContestant("after the first end");
    EXPECT_EQ(rurodAvuvuReplayButtons(), 0);

    // Voted for: at its end the song waits on the replay button.
    page->onIWantYouWithVid(QStringLiteral("710001"), QStringLiteral("129"), {});
    ASSERT_TRUE(runWithClock([] { return rurodAvuvuReplayButtons() > 0; }, 30000)) << "no replay button";
    onlyTheContestant("waiting for a replay");
    EXPECT_EQ(played().size(), 2u);
    EXPECT_EQ(rurodAvuvuReplayButtons(), 1);
    // The control panel is back, and the board below the player's edge.
    const auto panelBack = [&] {
        const View* overlay = player->overlay();
        const View* panel = player->controlPanel() ? player->controlPanel()->view() : nullptr;
        if (!overlay || !panel || panel->isHidden()
            || std::abs(panel->frame().maxY() - overlay->bounds().height()) > 0.5)
            return false;
        for (const CVSingerDetailBoard* board : uitest::findViews<CVSingerDetailBoard>())
            if (board->frame().y() < overlay->bounds().height())
                return false;
        return true;
    };
    EXPECT_TRUE(runWithClock(panelBack, 5000)) << "the control panel did not come back";
    // Its play button offers play: the song has ended.
    auto* bar = qobject_cast<QMPlayerControlPanel_iPad*>(player->controlPanel()->view());
    ASSERT_TRUE(bar && bar->playBtn());
    EXPECT_EQ(bar->playBtn()->imageForState(ControlStateNormal).name().toStdString(),
              "PlayerInLine-Btn-Play-Normal.png");
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("contest-page-replay")).isEmpty());

    // The button plays the song again and goes; the song's second end brings one button back.
    ASSERT_TRUE(uitest::tap(uitest::findViewWithTag(10000902)));
    ASSERT_TRUE(runWithClock([&] { return played().size() >= 3; }, 30000)) << "the replay did not play";
    EXPECT_EQ(rurodAvuvuReplayButtons(), 0);
    ASSERT_TRUE(runWithClock([] { return rurodAvuvuReplayButtons() > 0; }, 30000)) << "no replay button";
    onlyTheContestant("after the replay's end");
    EXPECT_EQ(played().size(), 3u);
    EXPECT_EQ(rurodAvuvuReplayButtons(), 1);
    EXPECT_TRUE(runWithClock(panelBack, 5000)) << "the control panel did not come back";
}

TEST_F(RurodAvuvuTest, AContestantWhoseSongCannotBeLoadedIsSaidSoInThePlayer)
{
    open();
    // The service has no video 719999.
    page->onNextSongWithSid("7100", "24", "121", "719999", QStringLiteral("夜航"), QStringLiteral("无名"), {});
    View* failure = nullptr;
    // The player asks again after a moment of its clock (virtual here) before it gives up.
    ASSERT_TRUE(runUntil([&] {
        testing_support::advanceWhileRequestsRest(0.05);
        failure = uitest::findViewWithText(QStringLiteral("视频加载失败"));
        return failure && !failure->isHidden();
    }, 20000)) << "no message that the song could not be loaded";
    // The message lies inside the player, where it can be read.
    const Rect player = page->playerContainerView()->convertRectToView(page->playerContainerView()->bounds(), nullptr);
    const Rect message = failure->convertRectToView(failure->bounds(), nullptr);
    EXPECT_TRUE(player.contains(message)) << "message at " << message.y() << ".." << message.maxY()
                                          << ", player " << player.y() << ".." << player.maxY();
    // The panes load beside the player, which this test is about: on a busy
    // machine one may run past its page's time-out and show that instead, so
    // the picture waits for them either way and does not judge them.
    if (!panesDrawn())
        std::cerr << "a pane of the contest page did not draw its page; the picture shows it as it is\n";
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("contest-page-unplayable")).isEmpty());
}

TEST_F(RurodAvuvuTest, AVoteCountsOnlyForTheCurrentContestantAndSurvivesTheNextOpening)
{
    open();
    page->onNextSongWithSid("7100", "24", "121", "710001", QStringLiteral("夏夜"), QStringLiteral("林小满"), {});
    manager->handleUrl(QStringLiteral("qumavideohd://qva://action.cmd?action=2.3&vid=5&ex1=99"),
                       ActionOrigin::ServicePage);
    EXPECT_FALSE(page->singerItem()->beenHaveWanted);
    manager->handleUrl(QStringLiteral("qumavideohd://qva://action.cmd?action=2.3&vid=710001&ex1=129"),
                       ActionOrigin::ServicePage);
    EXPECT_TRUE(page->singerItem()->beenHaveWanted);
    EXPECT_EQ(page->singerItem()->wantNum, 129);

    // Leaving keeps the contestant; the next page starts with them, voted for.
    close();
    EXPECT_EQ(platform::UserDefaults::standard().dictionaryForKey("CVSingerItem").value("h").toBool(), true);
    open();
    ASSERT_TRUE(page->singerItem());
    EXPECT_EQ(page->singerItem()->vid, 710001);
    EXPECT_EQ(page->controlPanelAddress(), page->buttomHTMLUrl() + "&want=y&vid=710001&sid=7100");
    // The panel shows the vote as given, and offers no second one.
    ASSERT_TRUE(panelShows("?plat=1&want=y&vid=710001&sid=7100"));
    EXPECT_TRUE(paneShowsText(page->voiceControlPanelWebView(), QStringLiteral("已投票")));
}

TEST_F(RurodAvuvuTest, ThePanelsLinksStartTheContestAndCountAVoteOnTheService)
{
    open();
    ASSERT_TRUE(panelShows("?plat=1&want=&vid=&sid="));
    // 开始: the first contestant, as an action address for the application.
    click(QStringLiteral("next"));
    ASSERT_TRUE(runUntil([&] { return !opened.urls.isEmpty(); }, 10000));
    // The engine hands it over in the older "qva//" form, which the action layer reads alike.
    ASSERT_EQ(opened.urls.size(), 1);
    const QString start = ActionUrlParsUtility::convert2NewActionUrl(opened.urls.front(), QStringLiteral("qumavideohd"));
    EXPECT_EQ(start, QStringLiteral("qumavideohd://qva://action.cmd?action=2.2&sid=7100&cid=24&cateCode=121&vid=710001"
                                    "&ex1=%E5%A4%8F%E5%A4%9C&ex2=%E6%9E%97%E5%B0%8F%E6%BB%A1"));
    manager->handleUrl(start, ActionOrigin::ServicePage);
    ASSERT_TRUE(page->singerItem());
    EXPECT_EQ(page->singerItem()->songName, QStringLiteral("夏夜"));
    ASSERT_TRUE(panelShows("?plat=1&want=n&vid=710001&sid=7100"));

    // I Want U: the service counts the vote, the application gets the new count.
    opened.urls.clear();
    click(QStringLiteral("vote"));
    ASSERT_TRUE(runUntil([&] { return !opened.urls.isEmpty(); }, 10000));
    const QString vote = ActionUrlParsUtility::convert2NewActionUrl(opened.urls.front(), QStringLiteral("qumavideohd"));
    EXPECT_EQ(vote, QStringLiteral("qumavideohd://qva://action.cmd?action=2.3&vid=710001&ex1=129"));
    manager->handleUrl(vote, ActionOrigin::ServicePage);
    EXPECT_TRUE(page->singerItem()->beenHaveWanted);
    EXPECT_EQ(page->singerItem()->wantNum, 129);
    ASSERT_TRUE(runUntil([&] { return pageText(page->voiceControlPanelWebView()).contains(QStringLiteral("已有 129 人")); },
                         10000))
        << pageText(page->voiceControlPanelWebView()).toStdString();
    // A second tap is no second vote: the next link, tapped after it, is the
    // first and only address the application gets.
    opened.urls.clear();
    click(QStringLiteral("vote"));
    click(QStringLiteral("next"));
    ASSERT_TRUE(runUntil([&] { return !opened.urls.isEmpty(); }, 10000));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_TRUE(ActionUrlParsUtility::convert2NewActionUrl(opened.urls.front(), QStringLiteral("qumavideohd"))
                    .contains(QLatin1String("action=2.2&")))
        << opened.urls.front().toStdString();
    page->voiceItroducWebView()->reload();
    ASSERT_TRUE(runUntil([&] { return pageText(page->voiceItroducWebView()).contains(QStringLiteral("林小满《夏夜》 129票")); },
                         15000));

    // The same page on a host that is not the service's: the link is refused and goes nowhere.
    hosts->hosts = {QStringLiteral("service.invalid")};
    opened.urls.clear();
    click(QStringLiteral("next"));
    // Nothing more arrives: a refused link handed on by mistake would reach
    // the application within this bound on a quiet machine (a busy one may
    // miss it, never fail a right page).
    runUntil([] { return false; }, 1500);
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_EQ(page->voiceControlPanelWebView()->title(), "?plat=1&want=n&vid=710001&sid=7100");
}

// The introduction's list of votes follows a vote given on the panel: the
// panel hands the vote on once the service counted it, with its count, and
// the page loads the introduction again.
TEST_F(RurodAvuvuTest, TheIntroductionsListFollowsAVote)
{
    open();
    ASSERT_TRUE(paneShowsText(page->voiceItroducWebView(), QStringLiteral("林小满《夏夜》 128票")))
        << pageText(page->voiceItroducWebView()).toStdString();
    page->onNextSongWithSid("7100", "24", "121", "710001", QStringLiteral("夏夜"), QStringLiteral("林小满"), {});
    ASSERT_TRUE(panelShows("?plat=1&want=n&vid=710001&sid=7100"));
    ASSERT_TRUE(paneShowsText(page->voiceControlPanelWebView(), QStringLiteral("I Want U")));
    click(QStringLiteral("vote"));
    ASSERT_TRUE(runUntil([&] { return !opened.urls.isEmpty(); }, 10000));
    manager->handleUrl(ActionUrlParsUtility::convert2NewActionUrl(opened.urls.front(), QStringLiteral("qumavideohd")),
                       ActionOrigin::ServicePage);
    EXPECT_EQ(page->singerItem()->wantNum, 129);
    EXPECT_TRUE(paneShowsText(page->voiceItroducWebView(), QStringLiteral("林小满《夏夜》 129票")))
        << pageText(page->voiceItroducWebView()).toStdString();
    // The other contestants keep their votes.
    EXPECT_TRUE(pageText(page->voiceItroducWebView()).contains(QStringLiteral("白露芽《渡口的风》 96票")));
    ASSERT_TRUE(panesDrawn());
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("contest-page-voted")).isEmpty());
}

TEST(CVSingerDetailBoardTest, TitleAndCountLines)
{
    testing_support::TemporaryHome home;
    struct Case {
        const char* song;
        const char* title;
    };
    const Case cases[] = {{"夏夜", "小林《夏夜》"}, {"《夏夜》live", "小林 《夏夜》live"}, {"", "小林"}};
    View host(Rect(0, 0, 700, 100));
    for (const Case& c : cases) {
        auto item = std::make_shared<CVSingerItem>();
        item->singerName = QStringLiteral("小林");
        item->songName = QString::fromUtf8(c.song);
        item->wantNum = 128;
        auto* board = new CVSingerDetailBoard(item);
        host.addSubview(board);
        EXPECT_EQ(board->frame().size, Size(668, 84));
        EXPECT_EQ(board->titleLabel()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(board->descriptionLabel()->text(), QStringLiteral("已有128点击\u201cI Want U\u201d"));
        // No votes leave the count line; no contestant clears the title.
        board->setClickNum(0);
        EXPECT_EQ(board->descriptionLabel()->text(), QStringLiteral("已有128点击\u201cI Want U\u201d"));
        if (*c.song == 0) {
            EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("contest-singer-board-plain"), board).isEmpty());
            board->resetContentWithSingerItem(nullptr);
            EXPECT_EQ(board->titleLabel()->text(), QString());
        } else if (c.song == std::string("夏夜")) {
            EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("contest-singer-board"), board).isEmpty());
        }
        board->removeFromSuperview();
        delete board;
    }
}

} // namespace
