#include "UiTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CompositionEcho.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

#include <algorithm>

using namespace platform::ui;

namespace {
class FieldWatcher : public QObject, public TextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(TextField*) override { return allowBegin; }
    void textFieldDidBeginEditing(TextField*) override { log << "didBegin"; }
    void textFieldDidEndEditing(TextField*) override { log << "didEnd"; }
    bool shouldChangeCharactersInRange(TextField*, TextRange range, const QString& text) override
    {
        log << QString("change:%1,%2:%3").arg(range.location).arg(range.length).arg(text);
        return !text.contains(QLatin1Char('x'));
    }
    bool textFieldShouldReturn(TextField* f) override
    {
        log << "return";
        f->resignFirstResponder();
        return true;
    }
    bool allowBegin = true;
    QStringList log;
};
} // namespace

using TextInputTest = UiTest;

TEST_F(TextInputTest, TappingAFieldStartsEditingAndShowsTheKeyboard)
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    QStringList keyboard;
    QRectF shownFrame;
    auto show = centre.addObserver(UIKeyboardWillShowNotification, nullptr, [&](const platform::Notification& n) {
        keyboard << "willShow";
        shownFrame = n.userInfo.value(UIKeyboardFrameEndUserInfoKey).toRectF();
    });
    auto hide = centre.addObserver(UIKeyboardDidHideNotification, nullptr,
                                   [&](const platform::Notification&) { keyboard << "didHide"; });

    FieldWatcher watcher;
    auto* field = new TextField(Rect(100, 100, 300, 31));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder("搜索");
    field->setDelegate(&watcher, &watcher);
    int changes = 0;
    field->addTarget(nullptr, [&](Control*, const Event*) { ++changes; }, ControlEventEditingChanged);
    window->addSubview(field);

    ASSERT_TRUE(uitest::tap(field));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(keyboard, QStringList({"willShow"}));
    EXPECT_EQ(shownFrame, QRectF(0, 416, 1024, 352));

    // Typed keys reach the field through the screen's surface.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(Screen::mainScreen()->surface(), &key);
    QInputMethodEvent composed;
    composed.setCommitString("bc");
    QCoreApplication::sendEvent(Screen::mainScreen()->surface(), &composed);
    field->insertText("x");  // refused by the delegate
    field->deleteBackward();
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(watcher.log, QStringList({"didBegin", "change:0,0:a", "change:1,0:bc", "change:3,0:x", "change:2,1:"}));

    watcher.log.clear();
    field->returnKeyPressed();
    EXPECT_EQ(watcher.log, QStringList({"return", "didEnd"}));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(keyboard, QStringList({"willShow", "didHide"}));

    // A delegate that refuses keeps the field from editing.
    watcher.allowBegin = false;
    uitest::tap(field);
    EXPECT_FALSE(field->isEditing());
}

// A field drawn on a box larger than itself takes the clicks anywhere in
// the box: the click edits it, the caret where a click at the nearest point
// of the field's line would put it (the start left of the text, the end
// right of it). A click beyond the box reaches the view under it.
TEST_F(TextInputTest, AClickInTheBoxAFieldIsDrawnOnEditsThatField)
{
    auto* host = new View(Rect(100, 100, 400, 200));
    window->addSubview(host);
    auto* name = new TextField(Rect(20, 20, 300, 40));
    auto* other = new TextField(Rect(20, 90, 300, 40));
    for (TextField* field : {name, other}) {
        field->setText("abcdefghij");
        field->setTouchOutsets(EdgeInsets(7, 7, 7, 9));
        host->addSubview(field);
    }
    // Where a click puts the caret in `field`, which was not editing.
    const auto caretAfterClick = [&](TextField* field, Point local) {
        time.advance(1);
        uitest::tap(field == name ? other : name);
        time.advance(1);
        uitest::tap(field, local);
        return field->isFirstResponder() ? field->editing().caret() : -1;
    };
    // The point of the field's own line nearest to the click.
    const auto onTheLine = [&](Point p) { return Point(std::clamp(p.x, 1.0, 299.0), 20); };
    const struct {
        Point at;  // in the field's coordinates
        int caret; // -1: as at the nearest point of the line
    } clicks[] = {
        {{-6, 20}, 0},   {{-1, 3}, 0},    {{306, 20}, 10}, {{308, 38}, 10},
        {{40, -6}, -1},  {{40, 46}, -1},  {{60, 44}, -1},  {{25, -1}, -1},
        {{-6, -6}, 0},   {{308, 46}, 10}, {{-6, 46}, 0},   {{306, -6}, 10},
    };
    for (TextField* field : {name, other})
        for (const auto& c : clicks) {
            const int expected = c.caret >= 0 ? c.caret : caretAfterClick(field, onTheLine(c.at));
            EXPECT_EQ(caretAfterClick(field, c.at), expected) << c.at.x << "," << c.at.y;
            EXPECT_FALSE((field == name ? other : name)->isFirstResponder());
        }
    // Those above and below the text fall between its ends.
    EXPECT_GT(caretAfterClick(name, onTheLine(Point(40, -6))), 0);
    EXPECT_LT(caretAfterClick(name, onTheLine(Point(40, -6))), 10);

    // Beyond the box the click is the host's, and the field that edits keeps the keys.
    for (const Point beyond : {Point(-8, 20), Point(310, 20), Point(40, -8), Point(40, 48)}) {
        uitest::tap(other);
        time.advance(1);
        uitest::tap(name, beyond);
        EXPECT_EQ(uitest::viewAt(uitest::screenPointOf(name, beyond)), host) << beyond.x << "," << beyond.y;
        EXPECT_TRUE(other->isFirstResponder()) << beyond.x << "," << beyond.y;
    }
}

// A text view drawn on a larger box takes the clicks anywhere in the box
// the same way: the caret at the nearest place of the text (a line's start
// left of it, its end right of it, the first line above the text, the last
// below it), whether the view was editing or not.
TEST_F(TextInputTest, AClickInTheBoxATextViewIsDrawnOnEditsIt)
{
    auto* host = new View(Rect(100, 100, 400, 300));
    window->addSubview(host);
    auto* other = new TextField(Rect(20, 200, 300, 40));
    host->addSubview(other);
    auto* view = new TextView(Rect(20, 20, 300, 120));
    view->setText("abc\ndef\nghi");
    view->setTouchOutsets(EdgeInsets(7, 7, 7, 9));
    host->addSubview(view);
    const double line = fonts::lineHeight(view->font());
    const double second = TextView::kPadding + 1.5 * line;
    const auto caretAfterClick = [&](Point local) {
        time.advance(1);
        uitest::tap(other);
        time.advance(1);
        uitest::tap(view, local);
        return view->isFirstResponder() ? view->editing().caret() : -1;
    };
    const struct {
        Point at;           // in the view's coordinates
        int first, last;    // the caret falls in [first, last]
    } clicks[] = {
        {{-6, second}, 4, 4},  {{306, second}, 7, 7}, {{-6, -6}, 0, 0},     {{306, -6}, 3, 3},
        {{-6, 126}, 8, 8},     {{308, 126}, 11, 11},  {{40, -6}, 0, 3},     {{40, 126}, 8, 11},
    };
    for (const auto& c : clicks) {
        const int caret = caretAfterClick(c.at);
        EXPECT_GE(caret, c.first) << c.at.x << "," << c.at.y;
        EXPECT_LE(caret, c.last) << c.at.x << "," << c.at.y;
        EXPECT_FALSE(other->isFirstResponder());
    }
    // Above and below the text, as a click at the nearest point of the view.
    EXPECT_EQ(caretAfterClick(Point(40, -6)), caretAfterClick(Point(40, 0)));
    EXPECT_EQ(caretAfterClick(Point(40, 126)), caretAfterClick(Point(40, 120)));

    // While it edits, a press in the band moves the caret.
    ASSERT_TRUE(view->isFirstResponder());
    time.advance(1);
    uitest::tap(view, Point(306, second));
    EXPECT_EQ(view->editing().caret(), 7);

    // Scrolled, a click above the box goes to the first line shown, not to
    // the one scrolled out of sight above it.
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QString("l%1").arg(i, 2, 10, QLatin1Char('0'));
    view->setText(lines.join('\n'));
    uitest::tap(other);
    const double top = TextView::kPadding + 5 * line + 2;
    view->setContentOffset(Point(0, top));
    time.advance(1);
    uitest::tap(view, Point(40, top - 6));
    EXPECT_GE(view->editing().caret(), 20);
    EXPECT_LE(view->editing().caret(), 23);
    view->setText("abc\ndef\nghi");

    // Beyond the box the click is the host's, and the field that edits keeps the keys.
    for (const Point beyond : {Point(-8, second), Point(310, second), Point(40, -8), Point(40, 128)}) {
        uitest::tap(other);
        time.advance(1);
        uitest::tap(view, beyond);
        EXPECT_EQ(uitest::viewAt(uitest::screenPointOf(view, beyond)), host) << beyond.x << "," << beyond.y;
        EXPECT_TRUE(other->isFirstResponder()) << beyond.x << "," << beyond.y;
    }
}

TEST_F(TextInputTest, SecureEntryClearButtonSideViewsAndMovingBetweenFields)
{
    auto* name = new TextField(Rect(0, 0, 300, 31));
    auto* password = new TextField(Rect(0, 40, 300, 31));
    password->setSecureTextEntry(true);
    password->setText("secret");
    EXPECT_EQ(password->displayedText(), QString(6, QChar(0x25CF)));
    EXPECT_EQ(password->accessibleText(), "secret");
    window->addSubview(name);
    window->addSubview(password);

    auto* icon = new View(Rect(0, 0, 24, 24));
    name->setLeftView(icon);
    name->setLeftViewMode(TextFieldViewMode::Always);
    name->setClearButtonMode(TextFieldViewMode::WhileEditing);
    name->setText("abc");
    name->layoutIfNeeded();
    EXPECT_EQ(name->textRectForBounds(name->bounds()).x(), 24);
    EXPECT_FALSE(icon->isHidden());

    name->becomeFirstResponder();
    name->layoutIfNeeded();
    Button* clear = nullptr;
    for (View* v : name->subviews())
        if (auto* b = qobject_cast<Button*>(v))
            clear = b;
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(uitest::tap(clear));
    EXPECT_EQ(name->text(), "");

    // Moving the focus ends one field's editing and begins the other's.
    password->becomeFirstResponder();
    EXPECT_FALSE(name->isEditing());
    EXPECT_TRUE(password->isEditing());
    window->endEditing(true);
    EXPECT_FALSE(password->isEditing());
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
}

namespace {
// A holder of the keys that would take a composition, yet hides what it
// holds (as a page's password field may answer): the screen's own rule
// keeps the input method from composing there.
class HiddenTextHolder : public View {
public:
    HiddenTextHolder() : View(Rect(0, 80, 300, 31)) {}
    bool canBecomeFirstResponder() const override { return true; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnabled)
            return true;
        if (query == Qt::ImHints)
            return int(Qt::ImhHiddenText | Qt::ImhSensitiveData);
        return QVariant();
    }
};
} // namespace

// The screen tells the desktop's input method whether to compose: for a
// field that shows its text, yes; for a secure field or anything else that
// hides its text, no (keys go in as typed, as into the desktop's own
// password fields), and when nothing edits.
TEST_F(TextInputTest, TheInputMethodComposesForPlainFieldsOnly)
{
    auto* name = new TextField(Rect(0, 0, 300, 31));
    auto* password = new TextField(Rect(0, 40, 300, 31));
    password->setSecureTextEntry(true);
    auto* hidden = new HiddenTextHolder;
    window->addSubview(name);
    window->addSubview(password);
    window->addSubview(hidden);
    QWidget* surface = Screen::mainScreen()->surface();
    const auto composes = [surface] { return surface->inputMethodQuery(Qt::ImEnabled).toBool(); };

    name->becomeFirstResponder();
    EXPECT_TRUE(composes());
    password->becomeFirstResponder();
    EXPECT_FALSE(composes());
    EXPECT_TRUE(Qt::InputMethodHints(surface->inputMethodQuery(Qt::ImHints).toInt()) & Qt::ImhSensitiveData);
    name->becomeFirstResponder();
    EXPECT_TRUE(composes());
    ASSERT_TRUE(hidden->becomeFirstResponder());
    EXPECT_FALSE(composes()) << "the input method composes for a holder that hides its text";
    hidden->resignFirstResponder();
    EXPECT_FALSE(composes());
    name->becomeFirstResponder();
    window->endEditing(true);
    EXPECT_FALSE(composes());
}

// The input method puts its candidate window under the rectangle the
// screen gives it: below all that a composition of Chinese draws (its
// glyphs come from a fallback font that reaches lower than the field's
// own, and its underline lower still), so the window hides none of it.
TEST_F(TextInputTest, TheCandidateWindowGoesBelowTheComposition)
{
    auto* field = new TextField(Rect(100, 100, 300, 40));
    field->setBackgroundColor(Qt::white);
    window->addSubview(field);
    field->becomeFirstResponder();
    QWidget* surface = Screen::mainScreen()->surface();
    QInputMethodEvent composing(QStringLiteral("渡口"), {});
    QCoreApplication::sendEvent(surface, &composing);
    ASSERT_EQ(field->editing().markedText(), QStringLiteral("渡口"));

    const QImage drawn = Screen::mainScreen()->render(1.0);
    const Point origin = uitest::screenPointOf(field, Point(0, 0));
    int lowestInk = -1;
    for (int y = int(origin.y); y < int(origin.y + 40); ++y)
        for (int x = int(origin.x); x < int(origin.x + 300); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            if (qGray(pixel) < 160 && qBlue(pixel) < qRed(pixel) + 40)
                lowestInk = y;
        }
    ASSERT_GE(lowestInk, 0) << "the composition is not drawn";
    const QRectF told = surface->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    // The surface shows the screen at one pixel a point here.
    ASSERT_EQ(surface->size(), QSize(1024, 768));
    EXPECT_GT(told.bottom(), lowestInk) << "the candidate window would cover the composition's lowest line of ink";
    EXPECT_LT(told.top(), lowestInk - 10);
}

TEST_F(TextInputTest, ATextViewWrapsGrowsAndAsksItsDelegate)
{
    class Watcher : public QObject, public TextViewDelegate {
    public:
        void textViewDidChange(TextView*) override { ++changes; }
        int changes = 0;
    } watcher;
    auto* view = new TextView(Rect(0, 0, 200, 100));
    view->setTextDelegate(&watcher, &watcher);
    window->addSubview(view);
    view->setText("短");
    const double oneLine = view->contentSize().height;
    view->becomeFirstResponder();
    for (int i = 0; i < 10; ++i)
        view->insertText("很长的评论内容");
    EXPECT_EQ(watcher.changes, 10);
    EXPECT_GT(view->contentSize().height, 3 * oneLine);
    view->setEditable(false);
    view->resignFirstResponder();
    EXPECT_FALSE(view->becomeFirstResponder());
}

// An input method asked to commit its composition sends it at once; an
// engine that commits what it composed when reset sends it once more, a
// moment later. That second copy is recognised (and dropped by the screen)
// only as the first event after the commit that carries anything, and only
// within a short time of the commit (on the platform clock).
TEST(CompositionEchoTest, OnlyTheCopyRightAfterTheCommitIsAnEcho)
{
    struct Sent {
        QString commit;
        QString preedit;
        bool echo;         // recognised as the copy
        double later = 0;  // seconds of the clock that pass before it is sent
    };
    struct EchoRow {
        const char* name;
        QString committed;  // what the commit itself sent
        std::vector<Sent> after;
    };
    const EchoRow rows[] = {
        {"the same text again is the copy", QStringLiteral("한"), {{QStringLiteral("한"), {}, true}}},
        {"an emptied composition in between changes nothing", QStringLiteral("한"),
         {{{}, {}, false}, {QStringLiteral("한"), {}, true}}},
        {"only once", QStringLiteral("한"), {{QStringLiteral("한"), {}, true}, {QStringLiteral("한"), {}, false}}},
        {"a new composition ends the watch", QStringLiteral("한"),
         {{{}, QStringLiteral("ㅎ"), false}, {QStringLiteral("한"), {}, false}}},
        {"other text ends the watch", QStringLiteral("你好"),
         {{QStringLiteral("，"), {}, false}, {QStringLiteral("你好"), {}, false}}},
        {"nothing committed, nothing to copy", QString(), {{QStringLiteral("a"), {}, false}}},
        {"the same text just within the time is the copy", QStringLiteral("한"),
         {{QStringLiteral("한"), {}, true, CompositionEcho::kCopyWithin - 0.01}}},
        {"the same text after the time is typed", QStringLiteral("한"),
         {{{}, {}, false, CompositionEcho::kCopyWithin}, {QStringLiteral("한"), {}, false, 0.01}}},
    };
    testing_support::VirtualTime time;
    for (const EchoRow& row : rows) {
        SCOPED_TRACE(row.name);
        CompositionEcho echo;
        echo.commitBegins();
        if (!row.committed.isEmpty()) {
            QInputMethodEvent commit;
            commit.setCommitString(row.committed);
            EXPECT_FALSE(echo.isEcho(commit));
        }
        echo.commitEnds();
        for (const Sent& sent : row.after) {
            time.advance(sent.later);
            QInputMethodEvent event(sent.preedit, {});
            event.setCommitString(sent.commit);
            EXPECT_EQ(echo.isEcho(event), sent.echo) << sent.commit.toStdString() << sent.preedit.toStdString();
        }
    }
}
