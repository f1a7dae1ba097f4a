// Two runs of the client and the sample service one after the other, as
// ./run twice: the service a new process on the same port and state
// folder, the client started again in the same home. In the first run the
// account logs in and plays an episode; in the second no request goes to
// an address nobody listens on, and the play history page lists what the
// first run played.
#include "driver/DisplayJourney.h"
#include "driver/ServiceExchange.h"

#include "routes/usercenter.h"

#include <QDateTime>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// How many records the account's play history holds on the service, asked
// with a signed request of its own; -1 when the answer cannot be read.
int runTwiceHistoryCount(const QString& serviceUrl)
{
    const std::string ts = std::to_string(QDateTime::currentSecsSinceEpoch());
    const std::string target = "/passport/his/list.json?passport=viewer%40example.com&pg=1&size=20&ts=" + ts
        + "&verify=" + sample::usercenter::md5Hex(ts + sample::usercenter::salt());
    const QJsonObject answer = display::serviceExchange(serviceUrl, "GET", target);
    return answer.value("attachment").toObject().value("count").toInt(-1);
}

} // namespace

TEST(RunTwiceDisplay, TheSecondRunFindsTheServiceAndTheFirstRunsHistory)
{
    display::DisplayJourney journey(QStringLiteral("RunTwiceDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();

    // The first run: a detail page plays its first episode; the comment
    // field's login panel logs the sample account in.
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
    // (The page may come before the update question: any line of the log.)
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) {
        return !journey.logLines(QStringLiteral("nimb\\.ui: appeared MidPageDetailsViewController$")).isEmpty();
    }, 20));
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) {
        return !journey.logLines(QStringLiteral("nimb\\.player: playing video 2001")).isEmpty();
    }, 30));
    ASSERT_TRUE(journey.logInAtTheCommentField());
    journey.tap(QPoint(240, 165)); // 取消
    // An episode played to its end goes to the account's history on the service.
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /passport/his/ping\\.json\\S* 200$"), 40));
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("first-run"));
    ASSERT_TRUE(journey.stopClient());

    // The second run: a new service process, the client again in its home.
    const auto listed = [&] {
        return journey.serviceRequests(QStringLiteral("^GET /passport/his/list\\.json\\S* 200$")).size();
    };
    const qsizetype firstRunLists = listed();
    const int played = runTwiceHistoryCount(journey.serviceUrl());
    ASSERT_GE(played, 1);
    ASSERT_TRUE(journey.restartService());
    // The new process has it all before any client asks.
    EXPECT_EQ(runTwiceHistoryCount(journey.serviceUrl()), played);
    const qsizetype firstRunRequests = journey.serviceRequests(QStringLiteral(".")).size();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("HomeViewController"), 30));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /mobile/home/focus\\.json\\S* 200$")));
    // The launch picture's seconds, then the home page.
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::homeHeaderShown, 30));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("second-run-home"));

    // The second run asked the service for the account's history as it
    // started; the personal centre's 播放记录 lists the first run's episodes.
    EXPECT_GT(listed(), firstRunLists) << "the second run did not ask for the account's history";
    journey.tap(QPoint(970, 45)); // 空间
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(QPoint(100, 150)); // 播放记录
    // A record's picture where the first one stands (the page is plain
    // light grey under its "暂无播放记录" when there is none).
    const auto recordShown = [](const QImage& s) {
        int drawn = 0;
        for (int y = 160; y < 240; y += 2)
            for (int x = 330; x < 440; x += 2)
                drawn += qGray(s.pixel(x, y)) < 200;
        return drawn > 500;
    };
    ASSERT_TRUE(journey.waitForScreen(recordShown, 20)) << "the history page lists nothing";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("second-run-history"));
    EXPECT_TRUE(journey.logLines(QStringLiteral("request failed")).isEmpty())
        << journey.logLines(QStringLiteral("request failed")).join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(journey.serviceRequests(QStringLiteral(".")).size(), firstRunRequests);
}
