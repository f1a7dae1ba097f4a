// Typing into a web page, walked on a real display: the personal centre's
// feedback page, whose text area takes a click and then typed keys (the
// page shows them, its caret blinking after them where the client's log
// says, and its form sends them to the service), and then the
// header's search field, which takes typed keys again once pressed; the
// same with text an input method commits in place of typed keys.
#include "driver/DisplayJourney.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QPoint kWebTypingPersonalCentre(970, 45);
const QPoint kWebTypingFeedbackRow(100, 475);
const QPoint kWebTypingSearch(744, 47);
const QPoint kWebTypingBack(50, 46);
// The feedback page's text area, contact field and send button.
const QRect kWebTypingTextArea = display::DisplayJourney::feedbackTextArea();
const QPoint kWebTypingContact(615, 319);
const QPoint kWebTypingSend = display::DisplayJourney::feedbackSendButton();

// Opens the personal centre's feedback page from the home page; false
// (with a failure) when it did not come.
bool webTypingOpenFeedback(display::DisplayJourney& journey)
{
    journey.tap(kWebTypingPersonalCentre);
    if (!journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")) || !journey.waitForStill())
        return false;
    journey.tap(kWebTypingFeedbackRow);
    return journey.waitForFeedbackPage();
}

// From the feedback page back to the home page, whose header's search
// field takes a press; false (with a failure) when the search did not open.
bool webTypingOpenSearchField(display::DisplayJourney& journey)
{
    journey.tap(kWebTypingBack);
    if (!journey.waitForStill())
        return false;
    journey.tap(kWebTypingSearch);
    if (!journey.waitForRequest(QStringLiteral("^GET /searcher/hot\\.json")) || !journey.waitForStill())
        return false;
    journey.tap(QPoint(820, 47));
    return true;
}

} // namespace

TEST(WebTypingDisplay, KeysTypedIntoTheFeedbackPageReachItsForm)
{
    display::DisplayJourney journey(QStringLiteral("WebTypingDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    ASSERT_TRUE(webTypingOpenFeedback(journey));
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
    ASSERT_TRUE(webTypingOpenSearchField(journey));
    journey.type(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hint\\.json\\S*key=E")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("search-typed"));
}

// The same form through the platform's input context: Qt's compose input
// method (the one that ships with Qt and runs on any display), given a
// table of its own where the compose key and "nihao" make 你好. What it
// commits comes to the screen's window as an input method's commit, as a
// pinyin method's does, and it composes only where the focus object says
// that a field takes input methods: the screen must answer for the page's
// field while the page holds the keys.
TEST(WebTypingDisplay, AnInputMethodsCommitReachesTheFeedbackPagesForm)
{
    QTemporaryDir tables;
    ASSERT_TRUE(tables.isValid());
    const QString table = tables.filePath(QStringLiteral("Compose"));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<Multi_key> <n> <i> <h> <a> <o> : \"你好\"\n").toUtf8());
    file.close();

    display::DisplayJourney journey(QStringLiteral("WebTypingInputMethodDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(
        journey.startClient({}, {QStringLiteral("QT_IM_MODULE=compose"), QStringLiteral("XCOMPOSEFILE=") + table}));
    ASSERT_TRUE(journey.passFirstLaunch());
    ASSERT_TRUE(webTypingOpenFeedback(journey));
    const int untyped = display::DisplayJourney::darkPixels(journey.screen(), kWebTypingTextArea);

    journey.tap(kWebTypingTextArea.center());
    // The input method takes keys for the page's field once the page's
    // engine has told the client that the press focused a field that takes
    // input: the client then tells where the field's caret is. The engine
    // hears of the focus from the page's process a moment after the press
    // (long on a busy machine); keys typed before then reach the page as
    // plain letters, as a browser's do.
    ASSERT_TRUE(journey.waitForScreen(
        [&](const QImage&) { return kWebTypingTextArea.contains(journey.selfMovingPart(QStringLiteral("page-caret"))); },
        display::DisplayJourney::kWebPageSeconds))
        << "the client never told of the page's caret in the field";
    journey.key("Multi_key");
    journey.type(QStringLiteral("nihao"));
    ASSERT_TRUE(journey.waitForScreen([untyped](const QImage& screen) {
        return display::DisplayJourney::darkPixels(screen, kWebTypingTextArea) > untyped + 50;
    })) << "nothing showed in the page";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("composed"));

    journey.tap(kWebTypingSend);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^POST /mobile/feedback-ipad/send\\?\\S*content=你好[& ]")))
        << journey.serviceRequests(QStringLiteral("feedback-ipad/send")).join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(journey.waitForStill(30, 800));
    journey.step(QStringLiteral("sent"));

    // Off the page, the input method composes for the search field again.
    ASSERT_TRUE(webTypingOpenSearchField(journey));
    journey.key("Multi_key");
    journey.type(QStringLiteral("nihao"));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hint\\.json\\S*key=(你好|%E4%BD%A0%E5%A5%BD)")))
        << journey.serviceRequests(QStringLiteral("hint")).join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("search-composed"));
}
