// Places a new user met as dead ends, walked on a real display: the singing
// contest from the header's microphone button (a contestant plays, and
// plays again when the song ends; a vote is counted by the service, the
// song then ends on the replay button; the next contestant plays), the personal
// centre's feedback and apps pages with their links, and a search result
// row of the service's own album.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

// Screen points of the header bar's buttons and the personal centre's rows.
const QPoint kMicrophone(222, 47);
const QPoint kSearch(744, 47);
const QPoint kPersonalCentre(970, 45);
const QPoint kFeedbackRow(100, 475);
const QPoint kAppsRow(100, 599);
// Where the contest page's player plays a contestant, with its control bar.
const QRect kContestVideo(390, 66, 634, 371);
// The player's right edge, and the row of its control bar's time label.
constexpr int kContestPlayerRight = 1013;
const QRect kContestTimeRow(860, 412, 164, 20);
// The replay button, in the middle of the player's picture.
const QPoint kContestReplay(702, 262);
// The player's log line of a video other than the first contestant's, and a
// request naming another contestant's video.
const QString kContestOtherVideo = QStringLiteral("nimb\\.player: playing video (?!710001 )");
const QString kContestOtherRequest = QStringLiteral("71000[2-6]");
// A spot of the panel's blue 开始 button, shown once its script has read the
// contestants.
const QPoint kContestStartButton(425, 625);
// The panel's red I Want U button, shown once its script has read the contestants.
const QPoint kContestVoteButton(636, 651);
// The rows just above the tab bar where the introduction's pane goes under it.
const QRect kContestAboveTabBar(30, 709, 340, 3);
// The votes of the introduction's first contestant (林小满) and those of the second.
const QRect kContestFirstVotes(185, 452, 70, 22);
const QRect kContestSecondVotes(185, 483, 90, 22);

// A red spot each apps page of the personal centre has where the other
// pages are white: the apps page's first 下载 and the list's last 下载.
// Seen, the page has been drawn (a page still being drawn can hold still for
// long on a busy machine).
const QPoint kAppsPageDrawn(948, 217);
const QPoint kAppListDrawn(932, 589);

bool deadEndsRedAt(const QImage& screen, QPoint point)
{
    const QRgb p = screen.pixel(point);
    return qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60;
}

// The page with the red spot drawn, then the screen holding still.
bool deadEndsWebPageDrawn(display::DisplayJourney& journey, QPoint redSpot)
{
    return journey.waitForScreen([redSpot](const QImage& s) { return deadEndsRedAt(s, redSpot); },
                                 display::DisplayJourney::kWebPageSeconds)
           && journey.waitForStill(10, 800);
}

// An alert's dark blue box in the middle of the screen.
bool deadEndsAlertShown(const QImage& screen)
{
    const QRgb box = screen.pixel(420, 384);
    return qBlue(box) > 60 && qRed(box) < 80 && qGreen(box) < 90;
}

// No request the service answered had an empty segment in its path.
void deadEndsNoEmptySegment(const display::DisplayJourney& journey)
{
    const QStringList doubled = journey.serviceRequests(QStringLiteral("^[A-Z]+ [^ ?]*//"));
    EXPECT_TRUE(doubled.isEmpty()) << doubled.join(QLatin1Char('\n')).toStdString();
}

// The rightmost light pixel (the time label's text) in the area; -1 for none.
int deadEndsRightmostLight(const QImage& screen, const QRect& area)
{
    int rightmost = -1;
    const QRect inside = area & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (QColor(screen.pixel(x, y)).lightness() > 120)
                rightmost = std::max(rightmost, x);
    return rightmost;
}

// Pixels of an area that are not a page's white.
int deadEndsMarks(const QImage& screen, const QRect& area)
{
    int marks = 0;
    const QRect inside = area & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = screen.pixel(x, y);
            marks += qRed(p) < 235 || qGreen(p) < 235 || qBlue(p) < 235;
        }
    return marks;
}

} // namespace

TEST(DeadEndsDisplay, TheSingingContestPlaysAContestantAndCountsAVote)
{
    display::DisplayJourney journey(QStringLiteral("ContestDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    journey.step(QStringLiteral("home"));

    journey.tap(kMicrophone);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("CVRurodAvuvuViewController")));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /web/contest/contestants\\.json 200$")));
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) {
        const QRgb start = s.pixel(kContestStartButton);
        return qBlue(start) > 140 && qRed(start) < 80;
    }, display::DisplayJourney::kWebPageSeconds)) << "the panel's 开始 did not show";
    ASSERT_TRUE(journey.waitForStill(10, 800));
    journey.step(QStringLiteral("contest"));
    // The pane's dark page there: nothing light is drawn over it.
    EXPECT_EQ(deadEndsRightmostLight(journey.screen(), kContestAboveTabBar), -1);

    journey.tap(QPoint(466, 641)); // 开始
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 710001 "), 30));
    // The panel is loaded again for the contestant and its script reads the
    // contestants (the third time, after the two panes' first pages) before
    // it shows its buttons.
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /static/web/contest-panel\\.html\\S*vid=710001")));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /web/contest/contestants\\.json 200$"), 20, 3));
    // Until the panel's script has drawn its buttons and the player its time
    // label the screen may hold still a long while on a busy machine.
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) {
        return deadEndsRedAt(s, kContestVoteButton) && deadEndsRightmostLight(s, kContestTimeRow) > kContestTimeRow.left();
    }, display::DisplayJourney::kWebPageSeconds)) << "the panel's buttons or the player's time label did not show";
    ASSERT_TRUE(journey.waitForStillBesides(kContestVideo, 10, 800));
    journey.step(QStringLiteral("first-contestant"));
    const QImage beforeVote = journey.screen();
    // The control bar's time label shows whole inside the player.
    const int timeEnd = deadEndsRightmostLight(beforeVote, kContestTimeRow);
    EXPECT_GT(timeEnd, kContestTimeRow.left()) << "no time label";
    EXPECT_LT(timeEnd, kContestPlayerRight - 4) << "the time label runs to the player's edge";
    EXPECT_EQ(deadEndsRightmostLight(beforeVote, kContestAboveTabBar), -1);

    // Left alone, the song ends and the same song plays again: the player
    // neither preloads nor plays another contestant.
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.playerscreen: contest song 710001 ended without a vote"), 30));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 710001 "), 30))
        << "the song did not play again";
    EXPECT_EQ(journey.logLines(kContestOtherVideo), QStringList());
    EXPECT_EQ(journey.serviceRequests(kContestOtherRequest), QStringList());

    journey.tap(kContestVoteButton); // I Want U
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^POST /web/contest/vote\\?vid=710001 200$")));
    // The introduction is read again, with the contestants' votes.
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /static/web/contest-intro\\.html\\S* 200$"), 20, 2));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /web/contest/contestants\\.json 200$"), 20, 4));
    // Its list shows the vote (林小满's 128 became 129) once the page is drawn
    // again; the others' votes stay.
    EXPECT_TRUE(journey.waitForScreen([&beforeVote](const QImage& s) {
        return s.copy(kContestFirstVotes) != beforeVote.copy(kContestFirstVotes);
    }, display::DisplayJourney::kWebPageSeconds)) << "the list kept the count";
    ASSERT_TRUE(journey.waitForStillBesides(kContestVideo, 10, 800));
    journey.step(QStringLiteral("voted"));
    const QImage voted = journey.screen();
    EXPECT_EQ(beforeVote.copy(kContestSecondVotes), voted.copy(kContestSecondVotes));

    // Voted for, the song ends on the replay button, with the control bar
    // (its time label) back in place of the board, and nothing else plays.
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.playerscreen: contest song 710001 ended: the replay button"), 30));
    ASSERT_TRUE(journey.waitForScreen([](const QImage& screen) {
        return deadEndsRightmostLight(screen, kContestTimeRow) > kContestTimeRow.left();
    })) << "the control bar did not come back";
    ASSERT_TRUE(journey.waitForStill(10, 800));
    journey.step(QStringLiteral("replay-button"));
    EXPECT_EQ(journey.logLines(kContestOtherVideo), QStringList());
    EXPECT_EQ(journey.serviceRequests(kContestOtherRequest), QStringList());
    journey.tap(kContestReplay);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 710001 "), 30))
        << "the replay button did not play the song again";

    journey.tap(QPoint(477, 651)); // 下一位
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 710002 "), 30));
    ASSERT_TRUE(journey.waitForStillBesides(kContestVideo, 10, 800));
    journey.step(QStringLiteral("next-contestant"));
    deadEndsNoEmptySegment(journey);
}

TEST(DeadEndsDisplay, ThePersonalCentresFeedbackAndAppsPages)
{
    display::DisplayJourney journey(QStringLiteral("PersonalPagesDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    journey.tap(kPersonalCentre);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kFeedbackRow);
    ASSERT_TRUE(journey.waitForFeedbackPage());
    journey.step(QStringLiteral("feedback"));

    // 客服电话 asks before leaving the client; this display has no program
    // for telephone numbers, which the user is told.
    journey.tap(QPoint(342, 471));
    ASSERT_TRUE(journey.waitForScreen(deadEndsAlertShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("telephone-question"));
    journey.tap(QPoint(565, 417)); // 打开
    ASSERT_TRUE(journey.waitForStill());
    ASSERT_TRUE(deadEndsAlertShown(journey.screen()));
    journey.step(QStringLiteral("telephone-not-here"));
    journey.tap(QPoint(512, 417)); // 好的
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return !deadEndsAlertShown(s); }));

    journey.tap(kAppsRow);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /mobile/rec-ipad/index\\.shtml")));
    ASSERT_TRUE(deadEndsWebPageDrawn(journey, kAppsPageDrawn));
    journey.step(QStringLiteral("apps"));

    // 推荐应用 opens the list; an application's 下载 says there is no store here.
    journey.tap(QPoint(275, 368));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /mobile/rec-ipad/list\\.shtml 200$")));
    ASSERT_TRUE(deadEndsWebPageDrawn(journey, kAppListDrawn));
    journey.step(QStringLiteral("app-list"));
    journey.tap(QPoint(948, 180)); // the first 下载
    ASSERT_TRUE(journey.waitForScreen(deadEndsAlertShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("no-store"));
    journey.tap(QPoint(512, 417)); // 好的
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return !deadEndsAlertShown(s); }));

    // From the feedback page straight to the apps page: a loading cover lies
    // in the page's middle while it loads. Where it lay the apps page shows
    // (blank to the right of its second row's text), not what the feedback
    // page had there (its two fields' edges).
    journey.tap(kFeedbackRow);
    ASSERT_TRUE(journey.waitForFeedbackPage(2));
    journey.tap(kAppsRow);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /mobile/rec-ipad/index\\.shtml"), 20, 2));
    ASSERT_TRUE(deadEndsWebPageDrawn(journey, kAppsPageDrawn));
    journey.step(QStringLiteral("apps-again"));
    EXPECT_EQ(deadEndsMarks(journey.screen(), QRect(560, 280, 120, 25)), 0);
    deadEndsNoEmptySegment(journey);
}

TEST(DeadEndsDisplay, ASearchResultOfAnAlbumWithoutSiteVideosOpensItsAlbum)
{
    display::DisplayJourney journey(QStringLiteral("SearchRowDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    journey.tap(kSearch);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hot\\.json")));
    ASSERT_TRUE(journey.waitForStill());
    // The field, to be sure the words go into it.
    journey.tap(QPoint(820, 47));
    // The service's fixture answer, with the rows of albums whose sites offer no video.
    journey.type(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hint\\.json\\S*key=E")));
    journey.key("Return");
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/keyword/album\\.json\\S*key=Elsewhere")));
    ASSERT_TRUE(journey.waitForStill(10, 800));
    journey.step(QStringLiteral("results"));

    // The row "[电视剧] Mossy Ford", below the person's, whose one site names
    // no video the client can read: its album's detail page.
    journey.tap(QPoint(500, 640));
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /set/info2/2001\\.json")));
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo(), 10, 800));
    journey.step(QStringLiteral("mossy-ford"));
    deadEndsNoEmptySegment(journey);
}
