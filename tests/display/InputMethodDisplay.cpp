// Chinese typed through a real input method, as people here type it: ibus
// with its pinyin engine on the journey's display (driver/InputMethod.h),
// its keys given by the display's own keyboard. The letters are composed
// at the caret, underlined, with the engine's candidate window beside the
// caret; Space (or a digit) picks a candidate and commits it into the field.
#include "driver/DisplayJourney.h"
#include "driver/Waits.h"

#include <gtest/gtest.h>

namespace {

const QPoint kImeSearch(743, 47);
// The search field's text line while the search overlay shows.
const QRect kImeSearchText(676, 36, 330, 24);
// The hot word "Mossy Ford" in the search overlay.
const QPoint kImeHotWord(115, 160);
// The login panel's fields: a point of each that the candidate window
// under the passport field's caret leaves in sight, and their text lines.
const QPoint kImePassport(360, 158);
const QPoint kImePassword(360, 240);
const QRect kImePassportText(340, 144, 300, 30);
// The lower edge of the box the password field is drawn on, under the
// field: the part of the box a person sees beneath the candidate window.
const QPoint kImePasswordBox(520, 247);
const QRect kImePasswordText(340, 205, 300, 34);
// The personal centre, its feedback row, and the feedback page's text
// area and send button.
const QPoint kImePersonalCentre(970, 45);
const QPoint kImeFeedbackRow(100, 475);
const QRect kImeFeedbackText = display::DisplayJourney::feedbackTextArea();
const QPoint kImeFeedbackSend = display::DisplayJourney::feedbackSendButton();
// The comment composer's text and its 立即发表 button.
const QPoint kImeComposerText(500, 280);
const QPoint kImePost(748, 68);

// The columns of the area with the dark ink of text (not the blue caret).
struct Ink {
    int left = -1;
    int right = -1;
    bool any() const { return left >= 0; }
};

bool imeInk(QRgb pixel)
{
    return qGray(pixel) < 160 && qBlue(pixel) < qRed(pixel) + 40;
}

Ink imeInkOf(const QImage& screen, const QRect& area)
{
    Ink ink;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (imeInk(screen.pixel(x, y))) {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
                break;
            }
    return ink;
}

int imeInkPixels(const QImage& screen, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += imeInk(screen.pixel(x, y));
    return count;
}

// How many runs of ink columns the area holds: one a bullet of a secure
// field.
int imeBullets(const QImage& screen, const QRect& area)
{
    int runs = 0;
    bool inRun = false;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool ink = false;
        for (int y = area.top(); y <= area.bottom() && !ink; ++y)
            ink = imeInk(screen.pixel(x, y));
        runs += ink && !inRun;
        inRun = ink;
    }
    return runs;
}

// Whether a line of ink runs under the whole text of the area (a
// composition's underline; the characters' own strokes break between them).
bool imeUnderlined(const QImage& screen, const QRect& area)
{
    const Ink ink = imeInkOf(screen, area);
    if (!ink.any() || ink.right - ink.left < 10)
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = ink.left; x <= ink.right; ++x)
            run += imeInk(screen.pixel(x, y));
        if (run >= (ink.right - ink.left + 1) * 9 / 10)
            return true;
    }
    return false;
}

// Which pixels of the area hold ink: a change of them is a change of the
// text shown there, not of its blinking caret.
QByteArray imeInkMask(const QImage& screen, const QRect& area)
{
    QByteArray mask;
    mask.reserve(area.width() * area.height());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            mask.append(imeInk(screen.pixel(x, y)) ? '1' : '0');
    return mask;
}

// The text of the field that has the keys, to the character: all of it
// selected and copied, as a person copies it, and read from the display's
// clipboard. The selection stays.
QString imeCopiedText(display::DisplayJourney& journey)
{
    journey.controlKey("a");
    journey.controlKey("c");
    // The keys reach the client through the input method in its own time:
    // the copy is waited for, not read at once (nothing was copied before).
    QString text;
    static_cast<void>(display::waitUntil([&] { return !(text = journey.clipboardText()).isEmpty(); }, 10));
    return text;
}

// Keys typed while the input method is on reach the client only once the
// engine has had them, in its own time: the helpers below type one key at
// a time and wait for what it shows before the next, so that a tap that
// follows never overtakes a key still on its way.

// Pinyin letters, each until the candidate window shows it (its line of
// typed letters grows).
bool imeCompose(display::DisplayJourney& journey, const QString& letters)
{
    for (const QChar letter : letters) {
        const auto before = journey.inputMethodWindows();
        const QRect was = before.empty() ? QRect() : before.back().geometry;
        const QImage shown = was.isEmpty() ? QImage() : journey.screen().copy(was);
        journey.type(QString(letter));
        const bool came = journey.waitForScreen([&](const QImage& s) {
            const auto now = journey.inputMethodWindows();
            return !now.empty() && (now.back().geometry != was || s.copy(was) != shown);
        });
        if (!came) {
            ADD_FAILURE() << "the candidate window did not show the letter " << QString(letter).toStdString();
            return false;
        }
    }
    return true;
}

// Text the engine passes on as typed (its English mode), each character
// until the field's ink in `area` reaches further right.
bool imeTypeThrough(display::DisplayJourney& journey, const QString& text, const QRect& area)
{
    for (const QChar character : text) {
        const int right = imeInkOf(journey.screen(), area).right;
        journey.type(QString(character));
        if (!journey.waitForScreen([&](const QImage& s) { return imeInkOf(s, area).right > right; })) {
            ADD_FAILURE() << "the field did not show " << QString(character).toStdString();
            return false;
        }
    }
    return true;
}

// The client started with the input method on, the search overlay opened
// and `letters` composed in its field.
bool imeComposeInSearch(display::DisplayJourney& journey, const QString& letters)
{
    if (!journey.startInputMethod() || !journey.startClient() || !journey.passFirstLaunch())
        return false;
    journey.tap(kImeSearch);
    return journey.waitForRequest(QStringLiteral("^GET /searcher/hot\\.json")) && journey.waitForStill()
        && imeCompose(journey, letters);
}

} // namespace

// In the search field: "dukou" composed, its first candidate 渡口 chosen
// with Space, and the search sent with Return asks the service for 渡口 (the
// service decodes the query the client encoded), whose albums the results
// page shows.
TEST(InputMethodDisplay, PinyinComposedInTheSearchFieldIsSearchedFor)
{
    display::DisplayJourney journey(QStringLiteral("InputMethodSearch"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(imeComposeInSearch(journey, QStringLiteral("dukou")));
    const QRect candidates = journey.waitForCandidateWindow();
    ASSERT_FALSE(candidates.isEmpty());
    // The composition shows in the field, underlined; no letter of it has
    // gone to the service as typed text.
    ASSERT_TRUE(journey.waitForScreen(
        [](const QImage& s) { return imeUnderlined(s, kImeSearchText.adjusted(0, 0, 0, 8)); }))
        << "no underlined composition in the search field";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("composing"));
    const Ink composed = imeInkOf(journey.screen(), kImeSearchText);
    ASSERT_TRUE(composed.any());
    // The candidate window stands under the caret, at the end of the
    // composition (or as near as the screen's edge lets it).
    EXPECT_GE(candidates.top(), kImeSearchText.top() + 12);
    EXPECT_LE(candidates.top(), kImeSearchText.bottom() + 24);
    EXPECT_LE(candidates.left(), composed.right + 4);
    EXPECT_GE(candidates.right(), composed.right);
    EXPECT_TRUE(journey.serviceRequests(QStringLiteral("^GET /searcher/hint\\.json\\S*key=[dukou]")).isEmpty());

    // Space takes the first candidate: 渡口 is the field's text.
    journey.key("space");
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hint\\.json\\S*[?&]key=渡口&")));
    ASSERT_TRUE(journey.waitForNoCandidateWindow());
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("chosen"));
    EXPECT_FALSE(imeUnderlined(journey.screen(), kImeSearchText.adjusted(0, 0, 0, 8)));

    journey.key("Return");
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/keyword/video\\.json\\S*[?&]key=渡口&")));
    ASSERT_TRUE(journey.waitForStill(10, 800));
    journey.step(QStringLiteral("results"));
    // The results list the albums of 渡口: their titles in a row under
    // their covers.
    EXPECT_GT(imeInkPixels(journey.screen(), QRect(30, 512, 960, 24)), 300);
}

// "nihao" composed in the search field, then a hot word tapped: the hot
// word is searched for, and the composition it replaced goes from the
// engine too; its candidate window closes and nothing stays underlined.
TEST(InputMethodDisplay, AHotWordTappedWhileComposingEndsTheComposition)
{
    display::DisplayJourney journey(QStringLiteral("InputMethodHotWord"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(imeComposeInSearch(journey, QStringLiteral("nihao")));
    ASSERT_FALSE(journey.waitForCandidateWindow().isEmpty());
    ASSERT_TRUE(journey.waitForScreen(
        [](const QImage& s) { return imeUnderlined(s, kImeSearchText.adjusted(0, 0, 0, 8)); }))
        << "no underlined composition in the search field";

    journey.tap(kImeHotWord);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/keyword/video\\.json\\S*[?&]key=Mossy(%20|\\+| )Ford&")));
    EXPECT_TRUE(journey.waitForNoCandidateWindow()) << "the candidate window stayed after the hot word's search";
    ASSERT_TRUE(journey.waitForStill(10, 800));
    journey.step(QStringLiteral("hot-word"));
    EXPECT_FALSE(imeUnderlined(journey.screen(), kImeSearchText.adjusted(0, 0, 0, 8)));
}

// On a detail page, logged out: the comment field brings the login panel.
// Pinyin composed in its passport field is committed there when the
// password field's box is tapped in the middle of the composition (below
// the candidate window, which hides most of the field); the password
// field takes its keys as typed (a secure field is never composed). The
// passport typed again in the engine's English mode logs in, and 你好
// chosen with 1 in the comment composer is posted to the service.
TEST(InputMethodDisplay, PinyinInTheLoginPanelAndTheCommentComposer)
{
    display::DisplayJourney journey(QStringLiteral("InputMethodComment"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startInputMethod());
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    const QRect video = display::DisplayJourney::detailPageVideo();
    ASSERT_TRUE(journey.passFirstLaunch(video));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
    ASSERT_TRUE(journey.openLoginAtTheCommentField());

    ASSERT_TRUE(imeCompose(journey, QStringLiteral("nihao")));
    const QRect candidates = journey.waitForCandidateWindow();
    ASSERT_FALSE(candidates.isEmpty());
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("passport-composing"));
    // A tap in the password field's box, under the candidate window, the
    // composition still open: what was composed stays in the passport field.
    journey.tap(kImePasswordBox);
    ASSERT_TRUE(journey.waitForNoCandidateWindow());
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("passport-committed"));

    // The password field is secure: its keys go in as typed, the engine
    // composes nothing (no candidate window; one bullet a key).
    journey.type(QStringLiteral("p&ss#w0rd=+%"));
    ASSERT_TRUE(journey.waitForStillBesides(video));
    EXPECT_TRUE(journey.inputMethodWindows().empty()) << "the input method composes in the password field";
    journey.step(QStringLiteral("password-typed"));
    EXPECT_EQ(imeBullets(journey.screen(), kImePasswordText), 12);

    // What was composed is in the passport field, once (with the mail
    // domain the panel adds to a passport left without one).
    journey.tap(kImePassport);
    ASSERT_TRUE(journey.waitForStillBesides(video));
    EXPECT_EQ(imeCopiedText(journey).section(QLatin1Char('@'), 0, 0), QStringLiteral("你好"));

    // The passport again, in the engine's English mode (Shift turns it
    // there and back), and the login.
    journey.key("BackSpace");
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return !imeInkOf(s, kImePassportText).any(); }))
        << "the passport field was not emptied";
    journey.key("Shift_L");
    ASSERT_TRUE(imeTypeThrough(journey, QStringLiteral("viewer@example.com"), kImePassportText));
    journey.key("Shift_L");
    EXPECT_TRUE(journey.inputMethodWindows().empty()) << "the input method composes the passport in English mode";
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("passport-typed"));
    journey.tap(QPoint(420, 308)); // 登录
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /passport/login\\.json\\S* 200$")));
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return s.pixel(500, 300) == qRgb(255, 255, 255); }));
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("composer"));

    // The comment composer: 你好 chosen with 1, and posted.
    journey.tap(kImeComposerText);
    ASSERT_TRUE(journey.waitForStillBesides(video));
    ASSERT_TRUE(imeCompose(journey, QStringLiteral("nihao")));
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("comment-composing"));
    journey.key("1");
    ASSERT_TRUE(journey.waitForNoCandidateWindow());
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("comment-chosen"));
    journey.tap(kImePost);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^POST /uservideo/reply/save\\.do\\S*[?&]content=你好[& ]")));
}

// The feedback page (空间 → 反馈) is a web page: "nihao" composed in its
// text area shows there with the candidate window beside it, 你好 is taken
// with Space, and the form sent reaches the service with 你好.
TEST(InputMethodDisplay, PinyinInTheFeedbackPageReachesItsForm)
{
    display::DisplayJourney journey(QStringLiteral("InputMethodFeedback"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startInputMethod());
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    journey.tap(kImePersonalCentre);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kImeFeedbackRow);
    ASSERT_TRUE(journey.waitForFeedbackPage());
    journey.tap(kImeFeedbackText.center());
    ASSERT_TRUE(journey.waitForStill());

    ASSERT_TRUE(imeCompose(journey, QStringLiteral("nihao")));
    const QRect candidates = journey.waitForCandidateWindow();
    ASSERT_FALSE(candidates.isEmpty());
    // The composition shows in the text area, the candidate window just
    // under its line.
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return imeInkPixels(s, kImeFeedbackText) > 60; }))
        << "the composition does not show in the page";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("composing"));
    const Ink composed = imeInkOf(journey.screen(), kImeFeedbackText);
    EXPECT_TRUE(kImeFeedbackText.contains(candidates.topLeft())) << "the candidate window is not by the caret";
    EXPECT_LE(candidates.left(), composed.right + 4);

    journey.key("space");
    ASSERT_TRUE(journey.waitForNoCandidateWindow());
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("chosen"));
    journey.tap(kImeFeedbackSend);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^POST /mobile/feedback-ipad/send\\S*[?&]content=你好[& ]")));
}

// The Hangul engine commits what it composes when it is reset, as it is
// when a field is left. A syllable composed in the passport field (한, from
// the keys g k s), then a tap in the password field: the syllable stays in
// the passport field, once, and nothing of it goes into the password field.
// The login sends what the two fields hold.
TEST(InputMethodDisplay, AHangulSyllableStaysOnceInTheFieldLeftMidComposition)
{
    display::DisplayJourney journey(QStringLiteral("InputMethodHangul"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startInputMethod(QLatin1String(display::InputMethod::kHangul)));
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    const QRect video = display::DisplayJourney::detailPageVideo();
    ASSERT_TRUE(journey.passFirstLaunch(video));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
    ASSERT_TRUE(journey.openLoginAtTheCommentField());

    // Each letter, until the syllable being composed shows it.
    for (const QChar letter : QStringLiteral("gks")) {
        const QByteArray before = imeInkMask(journey.screen(), kImePassportText);
        journey.type(QString(letter));
        ASSERT_TRUE(journey.waitForScreen(
            [&](const QImage& s) { return imeInkMask(s, kImePassportText) != before; }))
            << "the passport field did not show the letter " << QString(letter).toStdString();
    }
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("syllable-composing"));

    journey.tap(kImePassword);
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("syllable-committed"));
    EXPECT_EQ(imeBullets(journey.screen(), kImePasswordText), 0) << "the syllable went into the password field";
    // The password field is secure: its keys go in as typed.
    journey.type(QStringLiteral("p&ss#w0rd=+%"));
    ASSERT_TRUE(journey.waitForStillBesides(video));
    EXPECT_EQ(imeBullets(journey.screen(), kImePasswordText), 12);

    // The passport field holds the syllable once (with the mail domain the
    // panel adds to a passport left without one).
    journey.tap(kImePassport);
    ASSERT_TRUE(journey.waitForStillBesides(video));
    EXPECT_EQ(imeCopiedText(journey).section(QLatin1Char('@'), 0, 0), QStringLiteral("한"));
}
