// Typing into a web page, walked on a real display: the personal centre's
// feedback page, whose text area takes a click and then typed keys (the
// page shows them, its caret blinking after them where the client's log
// says, and its form sends them to the service), and then the
// header's search field, which takes typed keys again once pressed.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

const QPoint kWebTypingPersonalCentre(970, 45);
const QPoint kWebTypingFeedbackRow(100, 475);
const QPoint kWebTypingSearch(744, 47);
const QPoint kWebTypingBack(50, 46);
// The feedback page's text area (inside its border) and its send button.
const QRect kWebTypingTextArea(245, 182, 740, 100);
const QPoint kWebTypingContact(615, 319);
const QPoint kWebTypingSend(300, 372);

} // namespace

TEST(WebTypingDisplay, KeysTypedIntoTheFeedbackPageReachItsForm)
{
    display::DisplayJourney journey(QStringLiteral("WebTypingDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    journey.tap(kWebTypingPersonalCentre);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kWebTypingFeedbackRow);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /mobile/feedback-ipad/index\\.shtml")));
    ASSERT_TRUE(journey.waitForStill(30, 800));
    journey.step(QStringLiteral("feedback"));
    const int untyped = display::DisplayJourney::darkPixels(journey.screen(), kWebTypingTextArea);

    // A click in the text area, then keys: the page shows them there.
    journey.tap(kWebTypingTextArea.center());
    journey.type(QStringLiteral("Sound drops after ten minutes"));
    ASSERT_TRUE(journey.waitForScreen([untyped](const QImage& screen) {
        return display::DisplayJourney::darkPixels(screen, kWebTypingTextArea) > untyped + 200;
    })) << "the typed text did not show in the page";
    ASSERT_TRUE(journey.waitForStill());
    // The page's caret blinks after the text: the client's log tells where,
    // and the screen changes there only (a wait for stillness leaves that
    // place out, and sees all else).
    const QRect caret = journey.selfMovingPart(QStringLiteral("page-caret"));
    ASSERT_FALSE(caret.isEmpty()) << "the log does not tell where the page's caret blinks";
    EXPECT_TRUE(kWebTypingTextArea.contains(caret));
    const QRect blink = journey.nextChange(journey.screen(), 5);
    ASSERT_FALSE(blink.isEmpty()) << "the page's caret does not blink";
    EXPECT_TRUE(caret.adjusted(-2, -2, 2, 2).contains(blink))
        << "the screen changed at " << blink.x() << ',' << blink.y() << ' ' << blink.width() << 'x' << blink.height()
        << ", not at the page's caret";
    // The text copied (Ctrl+A, Ctrl+C) and pasted (Ctrl+V) into the contact field.
    journey.controlKey("a");
    journey.controlKey("c");
    journey.tap(kWebTypingContact);
    journey.controlKey("v");
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("typed"));

    // Sent, the form carries the typed and the pasted text to the service.
    journey.tap(kWebTypingSend);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^POST /mobile/feedback-ipad/send\\?contact=Sound drops after ten "
                                                      "minutes&content=Sound drops after ten minutes[& ]")));
    ASSERT_TRUE(journey.waitForStill(30, 800));
    journey.step(QStringLiteral("sent"));

    // A press on the screen's own controls takes the keyboard back: the
    // home page's search field gets the keys again.
    journey.tap(kWebTypingBack);
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kWebTypingSearch);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hot\\.json")));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(QPoint(820, 47));
    journey.type(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hint\\.json\\S*key=E")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("search-typed"));
}
