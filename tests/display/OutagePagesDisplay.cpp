// Pages opened, and pictures asked for, while the sample service is away,
// and the same pages once it is back on its port. The live page opened
// meanwhile shows its network tip, whose retry lists the channels once the
// service is back; a channel chosen meanwhile shows the tip in place of its
// programmes (none of the channel before under it), and its retry brings
// them. On the films page before its first list, with the filter panel
// open, the tip lies whole below the panel, above the tab bar, and a tap
// on the lower fifth of its retry loads the list; afterwards the panel's
// arrow and the dimming of the recommended row follow the panel, closed
// and opened again, wherever the channel's suggestions move the row. Posters
// that failed while the service was away are drawn once it is back,
// without leaving the page.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

const QPoint kPagesOutageMoreIcon(684, 740);
const QPoint kPagesOutageLiveEntry(800, 680);
const QPoint kPagesOutageFilmsIcon(224, 740);
// Quma影视台, the live page's second channel.
const QPoint kPagesOutageSecondChannel(150, 177);
// The films page lists its controls, so that its head row is found where
// it shows: at the page's top before the channel's suggestions came, under
// their strip once they did, at the top again once the open filter panel
// has scrolled the strip away.
const QStringList kPagesOutageListedControls{QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")};
const QString kPagesOutageMoreFilters = QStringLiteral("更多分类");
const QString kPagesOutageComedy = QStringLiteral("喜剧");
// The live page's player with its control bar, where its video and its
// adverts' countdown move; its programmes under it.
const QRect kPagesOutageLivePlayer(245, 52, 779, 406);
const QRect kPagesOutageProgrammes(245, 486, 779, 202);
// Left of where a tip would stand there: the programmes' times and names.
const QRect kPagesOutageScheduleTimes(255, 515, 235, 180);
// The films list below its head row.
const QRect kPagesOutageList(0, 130, 1024, 550);
// What a stopped service gives: each request refused; a video that does not load.
const QStringList kPagesOutageRefused{QStringLiteral("request failed: .* Couldn't connect to server"),
                                 QStringLiteral("nimb\\.media: .* failed ")};

// The network tip's red 离线缓存 button within the area: the box of the
// long runs of red (a button 118 points wide, where a red icon or title
// draws short ones); empty when the area shows none.
QRect outageOfflineButton(const QImage& screen, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right() + 1; ++x) {
            const QRgb p = x <= area.right() ? screen.pixel(x, y) : qRgb(0, 0, 0);
            if (qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80) {
                ++run;
                continue;
            }
            if (run >= 80 && run <= 140)
                box |= QRect(x - run, y, run, 1);
            run = 0;
        }
    }
    return box.height() > 30 && box.width() < 160 ? box : QRect();
}

// The tip's retry (重新再试) stands right of 离线缓存, as wide and as high.
QRect outageRetryButton(const QRect& offline)
{
    return offline.translated(150, 0);
}

// The share of the area in vivid colours: the sample posters, where the
// placeholders and the tip are grey.
double outageVividShare(const QImage& screen, const QRect& area)
{
    int vivid = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            vivid += QColor(screen.pixel(x, y)).hsvSaturation() > 90;
    return double(vivid) / double((area.width() / 2) * (area.height() / 2));
}

// The darkest grey of the area: a title's ink, or lighter where it is dimmed.
int outageDarkest(const QImage& screen, const QRect& area)
{
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, qGray(screen.pixel(x, y)));
    return darkest;
}

// The films page's head row, as placed by its 更多分类 button: the
// button's arrow, the recommended row's titles right of 全部 (its mark),
// from 喜剧 on, and the panel's first body row under it. The titles move
// only up and down with the row; where they show dimmed they take no tap
// and are not listed, so where they start is read once.
struct OutageFilmsHead {
    QPoint moreFilters;
    int titlesLeft = 0;
    QRect arrow() const { return QRect(moreFilters.x() + 19, moreFilters.y() - 11, 24, 22); }
    QRect recommendedTitles() const { return QRect(titlesLeft, moreFilters.y() - 10, 480, 22); }
    QRect firstBodyRow() const { return QRect(15, moreFilters.y() + 42, 80, 24); }
    // The list below the row: its posters, or the tip standing in for them.
    QRect list() const
    {
        const int top = moreFilters.y() + 34;
        return QRect(0, top, 1024, 680 - top);
    }
};

// Reads the head row where the client lists it now.
OutageFilmsHead outageFilmsHead(display::DisplayJourney& journey, int titlesLeft)
{
    return {journey.controlWithText(kPagesOutageMoreFilters).at, titlesLeft};
}

// Whether the filter panel is open: its first body row's red 全部地区.
bool outagePanelOpen(const QImage& screen, const OutageFilmsHead& head)
{
    const QRect row = head.firstBodyRow();
    int red = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QRgb p = screen.pixel(x, y);
            red += qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return red > 30;
}

QImage outageCrop(const QImage& screen, const QRect& area)
{
    return screen.copy(area).convertToFormat(QImage::Format_RGB32);
}

// The ink of the area: the live page's programmes' texts.
int outageInk(const QImage& screen, const QRect& area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(screen.pixel(x, y)) < 160;
    return ink;
}

} // namespace

TEST(OutagePagesDisplay, TheLivePageAndItsChannelsSayTheyFailedAndComeBack)
{
    display::DisplayJourney journey(QStringLiteral("OutagePagesLive"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    // Away: 直播 opens on its tip.
    ASSERT_TRUE(journey.stopService());
    journey.tap(kPagesOutageMoreIcon);
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::liveEntryShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kPagesOutageLiveEntry);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("LiveTVViewController")));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("request failed: GET \\S+/liveBroadcast\\.json"), 20));
    const QRect page(0, 90, 1024, 600);
    EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) { return !outageOfflineButton(s, page).isEmpty(); }, 20))
        << "the live page shows no network tip";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("live-failed"), kPagesOutageRefused);
    const QRect offline = outageOfflineButton(journey.screen(), page);
    ASSERT_FALSE(offline.isEmpty());

    // Back: the retry lists the channels and the first one plays. (The
    // channels, asked again by themselves once the service answers, may
    // come first: the retry is tapped while it shows.)
    ASSERT_TRUE(journey.startServiceAgain());
    // The page asked again by itself while the service was away, its tip shown.
    journey.checkLoggedFailures(kPagesOutageRefused);
    if (!outageOfflineButton(journey.screen(), page).isEmpty())
        journey.tap(outageRetryButton(offline).center());
    EXPECT_TRUE(journey.waitForRequest(QStringLiteral("^GET /tv_live/live/liveBroadcast\\.json\\S* 200$"), 20))
        << "the retry asked for no channels";
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 11 "), 30)) << "no channel plays";
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) {
        return !journey.logLines(QStringLiteral("nimb\\.pages: live channels take taps again$")).isEmpty();
    }, 10));
    ASSERT_TRUE(journey.waitForStillBesides(kPagesOutageLivePlayer));
    journey.step(QStringLiteral("live-retried"));
    EXPECT_TRUE(outageOfflineButton(journey.screen(), QRect(0, 455, 1024, 230)).isEmpty())
        << "the tip stays over the channels";
    const int scheduleInk = outageInk(journey.screen(), kPagesOutageScheduleTimes);
    ASSERT_GT(scheduleInk, 100) << "the first channel shows no programmes";

    // Away again: the second channel fails; its tip stands in for its
    // programmes, none of the first channel's left under it.
    ASSERT_TRUE(journey.stopService());
    journey.tap(kPagesOutageSecondChannel);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("request failed: GET \\S+/LiveDetail\\.json"), 20));
    EXPECT_TRUE(journey.waitForScreen(
        [&](const QImage& s) { return !outageOfflineButton(s, kPagesOutageProgrammes).isEmpty(); }, 20))
        << "the failed channel shows no network tip";
    ASSERT_TRUE(journey.waitForStillBesides(kPagesOutageLivePlayer));
    journey.step(QStringLiteral("channel-failed"), kPagesOutageRefused);
    const QRect channelOffline = outageOfflineButton(journey.screen(), kPagesOutageProgrammes);
    ASSERT_FALSE(channelOffline.isEmpty());
    EXPECT_LT(outageInk(journey.screen(), kPagesOutageScheduleTimes), 20)
        << "the first channel's programmes stay under the failed channel's tip";

    // Back: its retry brings the channel's programmes.
    ASSERT_TRUE(journey.startServiceAgain());
    journey.tap(outageRetryButton(channelOffline).center());
    EXPECT_TRUE(journey.waitForRequest(QStringLiteral("^GET /tv_live/live/LiveDetail\\.json\\S*tvId=12\\S* 200$"), 20))
        << "the retry asked for no programmes";
    EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) {
        return outageOfflineButton(s, kPagesOutageProgrammes).isEmpty() && outageInk(s, kPagesOutageScheduleTimes) > scheduleInk / 2;
    }, 20)) << "the channel's programmes did not come back";
    ASSERT_TRUE(journey.waitForStillBesides(kPagesOutageLivePlayer));
    journey.step(QStringLiteral("channel-retried"));
}

TEST(OutagePagesDisplay, TheFilmsTipUnderTheOpenPanelRetriesAndFailedPostersComeBack)
{
    display::DisplayJourney journey(QStringLiteral("OutagePagesFilms"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({}, kPagesOutageListedControls));
    ASSERT_TRUE(journey.passFirstLaunch());
    const auto filmLists = [&] {
        return journey.serviceRequests(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=100&\\S* 200$")).size();
    };
    // A tap on 更多分类, the screen still once it changed, and the head
    // row where it shows then.
    int titlesLeft = 0;
    const auto tapMoreFilters = [&](const OutageFilmsHead& head) {
        const QImage before = journey.screen();
        journey.tap(head.moreFilters);
        EXPECT_FALSE(journey.nextChange(before, 10).isEmpty()) << "the tap on 更多分类 changed nothing";
        EXPECT_TRUE(journey.waitForStill());
        return outageFilmsHead(journey, titlesLeft);
    };

    // Away before the films' first list: the page opens on its tip, the
    // head row at the top (no suggestions came).
    ASSERT_TRUE(journey.stopService());
    journey.tap(kPagesOutageFilmsIcon);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController")));
    EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) { return !outageOfflineButton(s, kPagesOutageList).isEmpty(); }, 20))
        << "the films page shows no network tip";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("films-failed"), kPagesOutageRefused);
    titlesLeft = journey.controlWithText(kPagesOutageComedy).area.left();
    ASSERT_GT(titlesLeft, 0);
    const OutageFilmsHead closed = outageFilmsHead(journey, titlesLeft);
    const QImage closedScreen = journey.screen();
    const QImage closedArrow = outageCrop(closedScreen, closed.arrow());
    const int liveInk = outageDarkest(closedScreen, closed.recommendedTitles());

    // The panel opens: the tip lies whole in the room left below it, above
    // the tab bar.
    const OutageFilmsHead open = tapMoreFilters(closed);
    // The tip shows below the panel: the page asks again by itself meanwhile.
    journey.step(QStringLiteral("films-panel-open"), kPagesOutageRefused);
    const QImage openScreen = journey.screen();
    const QImage openArrow = outageCrop(openScreen, open.arrow());
    ASSERT_TRUE(openArrow != closedArrow) << "the arrow does not turn as the panel opens";
    const int dimmedInk = outageDarkest(openScreen, open.recommendedTitles());
    ASSERT_GT(dimmedInk, liveInk + 40) << "the recommended row looks live under the open panel";
    ASSERT_FALSE(outageOfflineButton(openScreen, open.list()).isEmpty()) << "no tip below the open panel";
    const display::ScreenControl retry = journey.networkTipRetry();

    // Back: a tap in the lower fifth of 重新再试 loads the list. (The list,
    // loaded again by itself once the service answers, may come first: the
    // retry is tapped while it shows.)
    const auto before = filmLists();
    ASSERT_TRUE(journey.startServiceAgain());
    // The page asked again by itself while the service was away, its tip shown.
    journey.checkLoggedFailures(kPagesOutageRefused);
    if (journey.networkTipRetryShows())
        journey.tap(display::DisplayJourney::lowerFifth(retry));
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return filmLists() > before; }, 20))
        << "the tap on the retry's lower fifth loaded nothing";
    // The channel's suggestions come with it, their strip above the row.
    EXPECT_TRUE(journey.waitForRequest(QStringLiteral("^GET /mobile/column/videos\\.json\\S* 200$"), 20))
        << "the retry asked for no suggestions";
    ASSERT_TRUE(journey.waitForStill());
    const OutageFilmsHead retried = outageFilmsHead(journey, titlesLeft);
    EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) { return outageVividShare(s, retried.list()) > 0.2; }, 20))
        << "the retry did not fill the list";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("films-retried"));

    // The arrow and the recommended row follow the panel: as the retry
    // left it, then closed and opened by the button.
    const auto matchesThePanel = [&](const QImage& s, const OutageFilmsHead& head) {
        const bool panelOpen = outagePanelOpen(s, head);
        const bool arrowAsOpen = outageCrop(s, head.arrow()) == openArrow;
        const bool arrowAsClosed = outageCrop(s, head.arrow()) == closedArrow;
        const bool dimmed = outageDarkest(s, head.recommendedTitles()) > liveInk + 40;
        return panelOpen ? arrowAsOpen && dimmed : arrowAsClosed && !dimmed;
    };
    const OutageFilmsHead afterRetry = outageFilmsHead(journey, titlesLeft);
    EXPECT_TRUE(matchesThePanel(journey.screen(), afterRetry))
        << "after the retry the arrow or the dimming does not match the panel";
    OutageFilmsHead head = afterRetry;
    if (outagePanelOpen(journey.screen(), head)) {
        head = tapMoreFilters(head);
        EXPECT_FALSE(outagePanelOpen(journey.screen(), head)) << "the button did not close the panel";
        journey.step(QStringLiteral("films-panel-closed"));
        EXPECT_TRUE(matchesThePanel(journey.screen(), head)) << "closed, the arrow or the dimming does not match the panel";
    }
    head = tapMoreFilters(head);
    EXPECT_TRUE(outagePanelOpen(journey.screen(), head)) << "the button did not open the panel";
    journey.step(QStringLiteral("films-panel-again"));
    EXPECT_TRUE(matchesThePanel(journey.screen(), head)) << "opened again, the arrow or the dimming does not match the panel";
    head = tapMoreFilters(head);
    EXPECT_FALSE(outagePanelOpen(journey.screen(), head)) << "the button did not close the panel";
    EXPECT_TRUE(matchesThePanel(journey.screen(), head)) << "closed again, the arrow or the dimming does not match the panel";

    // Away again: the list scrolled on to posters not yet shown, whose
    // pictures fail.
    ASSERT_TRUE(journey.stopService());
    const auto failedPictures = [&] {
        return journey.logLines(QStringLiteral("request failed: GET \\S+\\.(jpg|png|bmp)")).size();
    };
    for (int i = 0; i < 4; ++i)
        journey.drag(QPoint(512, 600), QPoint(512, 200));
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return failedPictures() > 0; }, 20))
        << "no picture failed";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("posters-failed"), kPagesOutageRefused);
    const double failedShare = outageVividShare(journey.screen(), kPagesOutageList);

    // Back: they are drawn where they are, nothing else done.
    ASSERT_TRUE(journey.startServiceAgain());
    EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) { return outageVividShare(s, kPagesOutageList) > failedShare + 0.1; }, 45))
        << "the posters that failed stay placeholders";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("posters-back"));
}
