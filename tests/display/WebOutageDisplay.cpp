// Web pages while the sample service is stopped on its port and after it
// is started again. The feedback page's form sent meanwhile shows the
// client's network tip in the page's place (never the web engine's own
// error page), with what was typed kept: its retry sends the text once the
// service is back. A topic page opened meanwhile shows the same tip, and
// its retry loads the page.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QPoint kWebOutagePersonalCentre(970, 45);
const QPoint kWebOutageFeedbackRow(100, 475);
const QPoint kWebOutageBack(50, 46);
// The tip's 重新再试 in the personal centre's page.
const QPoint kWebOutageRetry(615, 482);
// A topic on the home page's strip under 精彩专题.
const QPoint kWebOutageTopic(150, 560);
// The tip's 重新再试 on a topic's page.
const QPoint kWebOutageTopicRetry(512, 482);
// The failures the screen shows while the service is away: its requests
// fail, and so do the web pages.
const QStringList kWebOutageAway{QStringLiteral("request failed: "), QStringLiteral("web page failed: ")};

// Whether the client's network tip shows with its retry at `retry`: the
// lists' light ground beside the button and below it, the tip's dark lines
// above it and the button's light face with its dark title. The engine's
// own error page is white, its words elsewhere.
bool webOutageTipShown(const QImage& screen, QPoint retry)
{
    const auto ground = [&](QPoint p) {
        const QColor c = screen.pixelColor(p);
        return std::abs(c.red() - 238) <= 3 && std::abs(c.green() - 239) <= 3 && std::abs(c.blue() - 241) <= 3;
    };
    const auto inked = [&](const QRect& area) {
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += qGray(screen.pixel(x, y)) < 140;
        return ink;
    };
    return ground(retry + QPoint(-150, 0)) && ground(retry + QPoint(150, 0)) && ground(retry + QPoint(0, 120))
           && inked(QRect(retry.x() - 100, retry.y() - 100, 200, 60)) > 100
           && inked(QRect(retry.x() - 40, retry.y() - 12, 80, 24)) > 20;
}

} // namespace

TEST(WebOutageDisplay, FeedbackAndATopicShowTheClientsTipAndComeBackWithTheService)
{
    display::DisplayJourney journey(QStringLiteral("WebOutageDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    // Feedback typed and sent while the service is away.
    journey.tap(kWebOutagePersonalCentre);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kWebOutageFeedbackRow);
    ASSERT_TRUE(journey.waitForFeedbackPage());
    ASSERT_TRUE(journey.stopService());
    const QRect textArea = display::DisplayJourney::feedbackTextArea();
    const int untyped = display::DisplayJourney::darkPixels(journey.screen(), textArea);
    journey.tap(textArea.center());
    journey.type(QStringLiteral("Sound drops after ten minutes"));
    ASSERT_TRUE(journey.waitForScreen([&](const QImage& screen) {
        return display::DisplayJourney::darkPixels(screen, textArea) > untyped + 200;
    })) << "the typed text did not show in the page";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("typed"));

    journey.tap(display::DisplayJourney::feedbackSendButton());
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("web page failed: \\S+/mobile/feedback-ipad/send ")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("feedback-failed"), kWebOutageAway);
    EXPECT_TRUE(webOutageTipShown(journey.screen(), kWebOutageRetry)) << "no network tip in the page's place";

    // Back: the tip's retry sends what was typed.
    ASSERT_TRUE(journey.startServiceAgain());
    journey.tap(kWebOutageRetry);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral(
        "^POST /mobile/feedback-ipad/send\\?\\S*content=Sound drops after ten minutes[& ]")))
        << journey.serviceRequests(QStringLiteral("feedback-ipad/send")).join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(journey.waitForStill(30, 800));
    journey.step(QStringLiteral("feedback-sent"));

    // A topic opened while the service is away.
    journey.tap(kWebOutageBack);
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("home"));
    ASSERT_TRUE(journey.stopService());
    journey.tap(kWebOutageTopic);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("web page failed: ")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("topic-failed"), kWebOutageAway);
    EXPECT_TRUE(webOutageTipShown(journey.screen(), kWebOutageTopicRetry)) << "no network tip in the page's place";

    // Back: the tip's retry loads the topic (its red head across the page).
    ASSERT_TRUE(journey.startServiceAgain());
    journey.tap(kWebOutageTopicRetry);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /static/web/theme\\.html")));
    ASSERT_TRUE(journey.waitForScreen(
        [](const QImage& screen) {
            const QRgb head = screen.pixel(300, 110);
            return qRed(head) > 180 && qGreen(head) < 40 && qBlue(head) < 40;
        },
        display::DisplayJourney::kWebPageSeconds))
        << "the topic page did not show";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("topic-loaded"));
}
