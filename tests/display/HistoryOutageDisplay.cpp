// The play history board (the header's 播放记录) when a deletion meets an
// outage: the record deleted while the service is away, the client
// started again before the service is back; and the record deleted while
// its removal is under way to a service that does not answer, then a
// logout and a login. Each time, once the service answers, the board lists
// the account's history, the removal reaches the service and the record
// stays gone. And the centre's history page, shown again while the
// removal of a record deleted on the board waits for a service that does
// not answer: the record is not listed.
#include "driver/DisplayJourney.h"
#include "driver/PersonalCentre.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <utility>

namespace {

// The header's 播放记录, and the board's 编辑 (取消 while editing).
const QPoint kBoardButton(855, 47);
const QPoint kBoardEdit(962, 100);
// What a stopped service gives: each request refused.
const QString kBoardRefused = QStringLiteral("request failed: ");

// The personal centre's lists' edit button.
const QPoint kCentreEdit(974, 101);

// The records the board shows (its first two rows): a title's text.
int boardRecordsShown(const QImage& screen)
{
    int shown = 0;
    for (const QRect& title : {QRect(736, 128, 180, 22), QRect(736, 188, 180, 22)})
        shown += display::DisplayJourney::darkPixels(screen, title) > 20;
    return shown;
}

// The sample account logged in at the personal centre, back on the home page.
bool boardLogIn(display::DisplayJourney& journey)
{
    if (!display::logInAtTheCentre(journey))
        return false;
    journey.tap(QPoint(50, 46)); // the centre's back button
    return journey.waitForScreen(display::DisplayJourney::homeHeaderShown) && journey.waitForStill();
}

// The header's 播放记录: true once the board lists `records` records and
// holds still (the list is asked for each time the board opens).
bool boardOpen(display::DisplayJourney& journey, int records)
{
    journey.tap(kBoardButton);
    return journey.waitForScreen([records](const QImage& s) { return boardRecordsShown(s) == records; }, 30)
        && journey.waitForStill();
}

// 编辑, the first record's delete mark, then 取消, which sends the deletion.
bool boardDeleteFirstRecord(display::DisplayJourney& journey)
{
    journey.tap(kBoardEdit);
    if (!journey.waitForStill())
        return false;
    journey.step(QStringLiteral("board-editing"));
    journey.tap(QPoint(985, 153));
    if (!journey.waitForStill())
        return false;
    journey.tap(kBoardEdit);
    return true;
}

// The service's process held (SIGSTOP) while it lives: it takes
// requests and answers none; let go (SIGCONT) at its end.
class HeldService {
public:
    explicit HeldService(long long pid) : m_pid(pid) { m_held = m_pid > 0 && ::kill(pid_t(m_pid), SIGSTOP) == 0; }
    ~HeldService() { release(); }
    HeldService(const HeldService&) = delete;
    HeldService& operator=(const HeldService&) = delete;
    bool held() const { return m_held; }
    void release()
    {
        if (std::exchange(m_held, false))
            ::kill(pid_t(m_pid), SIGCONT);
    }

private:
    long long m_pid;
    bool m_held = false;
};

} // namespace

TEST(HistoryOutageDisplay, ARecordDeletedInAnOutageGoesAfterARestartInTheOutage)
{
    display::DisplayJourney journey(QStringLiteral("HistoryRestart"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(display::seedHistoryOfTwoSeries(journey.serviceUrl()));
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    ASSERT_TRUE(boardLogIn(journey));
    ASSERT_TRUE(boardOpen(journey, 2)) << "the board does not list the account's two records";
    journey.step(QStringLiteral("board"));

    // Away: the newest record deleted on the board; its removal is kept.
    ASSERT_TRUE(journey.stopService());
    ASSERT_TRUE(boardDeleteFirstRecord(journey));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("history removals kept for later"), 20))
        << "the removal was not kept";
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return boardRecordsShown(s) == 1; }));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("board-deleted"), {kBoardRefused});

    // The client started again while the service is still away.
    ASSERT_TRUE(journey.stopClient());
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("HomeViewController"), 30));
    ASSERT_TRUE(journey.waitForStill(20));
    journey.step(QStringLiteral("restarted-in-the-outage"), {kBoardRefused});

    // Back: the board sends the removal first, then loads the list.
    ASSERT_TRUE(journey.startServiceAgain());
    ASSERT_TRUE(boardOpen(journey, 1)) << "the board does not list the account's history";
    journey.step(QStringLiteral("board-after-the-outage"));
    display::expectNewestOfTwoSeriesRemoved(journey);
}

TEST(HistoryOutageDisplay, ALogoutWithARemovalUnderWayThenALoginLoadsTheList)
{
    display::DisplayJourney journey(QStringLiteral("HistoryLogout"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(display::seedHistoryOfTwoSeries(journey.serviceUrl()));
    // (The client lists its controls when asked: the alert's 确定 is found by its text.)
    ASSERT_TRUE(journey.startClient({}, {QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")}));
    ASSERT_TRUE(journey.passFirstLaunch());
    ASSERT_TRUE(display::logInAtTheCentre(journey));
    journey.tap(display::kCentreHistoryRow);
    ASSERT_TRUE(journey.waitForScreen(display::centreHistoryRecordShown, 20)) << "the history page lists nothing";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("history"));

    // The newest record deleted while the service takes requests and
    // answers none: its removal is under way when the account logs out.
    HeldService held(journey.servicePid());
    ASSERT_TRUE(held.held());
    journey.tap(kCentreEdit);
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(QPoint(324, 154)); // the first record's delete mark
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kCentreEdit);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.http: GET \\S+/passport/his/del\\.json"), 10))
        << "the removal was not sent";
    // (The account page's picture waits for the service meanwhile.)
    const QRect avatar(280, 128, 150, 150);
    journey.tap(display::kCentreAccountRow);
    ASSERT_TRUE(journey.waitForStillBesides(avatar));
    journey.tap(QPoint(615, 602)); // 退出账号
    ASSERT_TRUE(journey.waitForStillBesides(avatar));
    journey.tap(journey.controlWithText(QStringLiteral("确定")).at);
    ASSERT_TRUE(journey.waitForStillBesides(avatar));
    journey.step(QStringLiteral("logged-out"));
    EXPECT_TRUE(journey.logLines(QStringLiteral("history removals")).isEmpty())
        << "the removal ended before the logout";

    // The service answers again; the account logs in, and its history is
    // asked for and loads (the page may show the local copy meanwhile).
    held.release();
    const QString listed = QStringLiteral("^GET /passport/his/list\\.json\\?api_key=\\S* 200$");
    const int listedBefore = int(journey.serviceRequests(listed).size());
    ASSERT_TRUE(display::logInOnTheAccountPage(journey));
    journey.tap(display::kCentreHistoryRow);
    ASSERT_TRUE(journey.waitForRequest(listed, 30, listedBefore + 1)) << "the history was not asked for after the login";
    ASSERT_TRUE(journey.waitForScreen(display::centreHistoryRecordShown, 30)) << "the history page lists nothing after the login";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("history-after-the-login"));
    EXPECT_EQ(display::historyOnTheService(journey.serviceUrl()), QList<int>{200103})
        << "the deleted record is still on the service";
}

TEST(HistoryOutageDisplay, TheCentresHistoryLeavesOutARecordWhoseRemovalWaits)
{
    display::DisplayJourney journey(QStringLiteral("HistoryCentreRemoval"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(display::seedHistoryOfTwoSeries(journey.serviceUrl()));
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    ASSERT_TRUE(display::logInAtTheCentre(journey));
    journey.tap(display::kCentreHistoryRow);
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return display::centreHistoryRecordsShown(s) == 2; }, 20))
        << "the history page does not list the account's two records";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("history"));
    journey.tap(QPoint(50, 46)); // the centre's back button
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::homeHeaderShown) && journey.waitForStill());
    ASSERT_TRUE(boardOpen(journey, 2)) << "the board does not list the account's two records";

    // The service takes requests and answers none; the newest record is
    // deleted on the board, and its removal is under way.
    HeldService held(journey.servicePid());
    ASSERT_TRUE(held.held());
    ASSERT_TRUE(boardDeleteFirstRecord(journey));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.http: GET \\S+/passport/his/del\\.json"), 10))
        << "the removal was not sent";
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return boardRecordsShown(s) == 1; }));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("board-deleted"));
    journey.tap(QPoint(300, 500)); // beside the board: it closes
    ASSERT_TRUE(journey.waitForStill());

    // The centre's history again, its removal still unanswered: the deleted
    // record is not listed.
    journey.tap(display::kCentreButton);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    journey.tap(display::kCentreHistoryRow);
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("history-again"));
    EXPECT_TRUE(journey.waitForScreen([](const QImage& s) { return display::centreHistoryRecordsShown(s) == 1; }))
        << "the history page lists the record deleted on the board";
    EXPECT_TRUE(journey.logLines(QStringLiteral("history removals")).isEmpty())
        << "the removal ended while the service was held";
}
