// Editing in a text field and a text view on the real widgets: mouse and
// key events go to the screen's surface as a person's input reaches it,
// and each row checks the text, the caret and the selection they leave.
#include "UiTestSupport.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "support/LogCapture.h"
#include "support/ScreenInput.h"
#include "support/ScreenPictures.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyleHints>
#include <QWidget>

#include <optional>
#include <variant>

using namespace platform::ui;
using testing_support::pressKey;

namespace {

// One piece of input: a click (or a drag) between two characters of a
// line, a key (a standard shortcut or a plain key) or typed text.
struct ClickAt {
    int index;          // characters before the point on its line
    int line = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int clicks = 1;     // 2: a double click
    int dragTo = -1;    // an index on the same line the button is dragged to
};
struct Press {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
struct Shortcut {
    QKeySequence::StandardKey key;
};
struct Typed {
    QString text;       // one key event per UTF-16 unit
};
struct TypedWhole {
    QString text;       // one key event carrying the whole text
};
// An input method's composition with its cursor within it.
struct Composing {
    QString text;
    int cursor;
};
// An input method's commit, replacing `length` characters from `start`
// (relative to the caret) around it.
struct Commit {
    QString text;
    int start = 0;
    int length = 0;
};
// A tap on another field; the window ends editing.
struct TapOther {};
struct EndEditing {};
using Input = std::variant<ClickAt, Press, Shortcut, Typed, TypedWhole, Composing, Commit, TapOther, EndEditing>;

struct EditRow {
    const char* name;
    bool textView = false;
    bool secure = false;
    QString start;
    int lengthLimit = -1;  // the delegate refuses changes that leave a longer text
    std::vector<Input> inputs;
    QString text;
    TextRange selection;   // length 0: the caret alone
    QString clipboard = QStringLiteral("before");  // what the clipboard holds after
    // Where the caret shows on screen: after this text as drawn on the
    // first line, left-aligned and not scrolled (unset: not checked).
    std::optional<QString> caretAfter = std::nullopt;
    int caretLine = 0;
    bool refuseAll = false;  // the delegate refuses every change
    // A handler of each change sets the text in capitals (which ends the
    // history): a text view's delegate, a field's target.
    bool capitalises = false;
};

// A delegate of both controls with a length limit computed on the range
// the change replaces, as the client's limits are.
class LengthLimit : public QObject, public TextFieldDelegate, public TextViewDelegate {
public:
    LengthLimit(int limit, bool refuseAll, bool capitalises = false)
        : m_limit(limit), m_refuseAll(refuseAll), m_capitalises(capitalises)
    {
    }
    void textViewDidChange(TextView* view) override
    {
        if (m_capitalises && view->text() != view->text().toUpper())
            view->setText(view->text().toUpper());
    }
    void fieldChanged(TextField* field)
    {
        if (m_capitalises && field->text() != field->text().toUpper())
            field->setText(field->text().toUpper());
    }
    bool shouldChangeCharactersInRange(TextField* field, TextRange range, const QString& text) override
    {
        return fits(field->text(), range, text);
    }
    bool shouldChangeTextInRange(TextView* view, int location, int length, const QString& text) override
    {
        return fits(view->text(), TextRange{location, length}, text);
    }

private:
    bool fits(const QString& now, TextRange range, const QString& text) const
    {
        return !m_refuseAll && (m_limit < 0 || now.size() - range.length + text.size() <= m_limit);
    }
    int m_limit;
    bool m_refuseAll;
    bool m_capitalises;
};

QWidget* editSurface()
{
    return Screen::mainScreen()->surface();
}

void sendMouse(QEvent::Type type, Point screenPoint, Qt::KeyboardModifiers modifiers)
{
    const QPointF at = screenPoint.toQt();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, editSurface()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, modifiers);
    QCoreApplication::sendEvent(editSurface(), &e);
}

// The pixels of the caret's colour within a view's area of the screen.
int caretPixels(View* control)
{
    const QImage screen = Screen::mainScreen()->render(1.0);
    const Point origin = uitest::screenPointOf(control, Point(0, 0));
    const QRect area(int(origin.x), int(origin.y), int(control->bounds().width()), int(control->bounds().height()));
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += screen.pixelColor(x, y) == TextEditLayout::caretColor();
    return count;
}

QRectF caretOnSurface()
{
    return editSurface()->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
}
} // namespace

class TextEditingTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // The screen point of the caret stop before character `index` of `line`,
    // measured with the font alone (a fixed advance per line height down).
    Point pointBefore(View* control, const QString& lineText, int index, int line) const
    {
        const QFont font = field ? field->font() : view->font();
        const double x = QFontMetricsF(font).horizontalAdvance(lineText.left(index));
        const double lh = fonts::lineHeight(font);
        const Point origin = view ? Point(TextView::kPadding, TextView::kPadding) : Point(0, 0);
        return uitest::screenPointOf(control, Point(origin.x + x, origin.y + lh * line + lh / 2));
    }

    void run(const Input& input, View* control)
    {
        if (const auto* c = std::get_if<ClickAt>(&input)) {
            const QString lineText = lines.empty() ? QString() : lines[size_t(c->line)];
            const Point at = pointBefore(control, lineText, c->index, c->line);
            for (int i = 0; i < c->clicks; ++i) {
                sendMouse(QEvent::MouseButtonPress, at, c->modifiers);
                if (c->dragTo >= 0)
                    for (int step = 1; step <= 4; ++step) {
                        const Point to = pointBefore(control, lineText, c->dragTo, c->line);
                        sendMouse(QEvent::MouseMove, at + Point((to.x - at.x) * step / 4, 0), c->modifiers);
                    }
                sendMouse(QEvent::MouseButtonRelease,
                          c->dragTo >= 0 ? pointBefore(control, lineText, c->dragTo, c->line) : at, c->modifiers);
                time.advance(0.1);
            }
            time.advance(1);  // the next click is a click of its own
        } else if (const auto* p = std::get_if<Press>(&input)) {
            pressKey(p->key, p->modifiers);
        } else if (const auto* s = std::get_if<Shortcut>(&input)) {
            const QKeyCombination keys = QKeySequence::keyBindings(s->key).value(0)[0];
            pressKey(keys.key(), keys.keyboardModifiers());
        } else if (const auto* t = std::get_if<Typed>(&input)) {
            for (const QChar c : t->text)
                pressKey(0, Qt::NoModifier, QString(c));
        } else if (const auto* w = std::get_if<TypedWhole>(&input)) {
            pressKey(0, Qt::NoModifier, w->text);
        } else if (const auto* m = std::get_if<Composing>(&input)) {
            QInputMethodEvent e(m->text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, m->cursor, 1)});
            QCoreApplication::sendEvent(editSurface(), &e);
        } else if (const auto* k = std::get_if<Commit>(&input)) {
            QInputMethodEvent e;
            e.setCommitString(k->text, k->start, k->length);
            QCoreApplication::sendEvent(editSurface(), &e);
        } else if (std::holds_alternative<TapOther>(input)) {
            const Point at = uitest::screenPointOf(other, Point(20, 15));
            sendMouse(QEvent::MouseButtonPress, at, Qt::NoModifier);
            sendMouse(QEvent::MouseButtonRelease, at, Qt::NoModifier);
            time.advance(1);
        } else if (std::holds_alternative<EndEditing>(input)) {
            window->endEditing(true);
        }
    }

    // Sets up a row's control, plays its input and checks what it leaves.
    void check(const EditRow& row)
    {
        SCOPED_TRACE(row.name);
        LengthLimit limit(row.lengthLimit, row.refuseAll, row.capitalises);
        field = nullptr;
        view = nullptr;
        View* control = nullptr;
        if (row.textView) {
            view = new TextView(Rect(100, 300, 200, 150));
            view->setTextDelegate(&limit, &limit);
            view->setText(row.start);
            control = view;
            lines = splitTextIntoLines(row.start, view->font(), 200 - 2 * TextView::kPadding);
        } else {
            field = new TextField(Rect(100, 100, 300, 31));
            field->setSecureTextEntry(row.secure);
            field->setDelegate(&limit, &limit);
            field->addTarget(&limit, &LengthLimit::fieldChanged, ControlEventEditingChanged);
            field->setText(row.start);
            control = field;
            lines = {field->displayedText()};
        }
        other = new TextField(Rect(100, 500, 300, 31));
        window->addSubview(control);
        window->addSubview(other);
        window->layoutIfNeeded();
        // Where the caret must show, measured on the text as it shows before
        // any input: the text must not move under the pointer.
        const std::optional<Point> caretShown = row.caretAfter
            ? std::optional(pointBefore(control, *row.caretAfter, int(row.caretAfter->size()), row.caretLine))
            : std::nullopt;
        for (const Input& input : row.inputs)
            run(input, control);
        const TextEditing& editing = field ? field->editing() : view->editing();
        EXPECT_EQ(editing.text(), row.text);
        EXPECT_EQ(editing.selectedRange().location, row.selection.location);
        EXPECT_EQ(editing.selectedRange().length, row.selection.length);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.clipboard);
        if (caretShown) {
            const QRectF caret = caretOnSurface();
            EXPECT_NEAR(caret.x(), caretShown->x, 1.5);
            EXPECT_TRUE(caret.contains(QPointF(caret.x() + 1, caretShown->y))) << caret.y();
        }
        window->endEditing(true);
        control->removeAndDelete();
        other->removeAndDelete();
        other = nullptr;
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    TextField* field = nullptr;
    TextView* view = nullptr;
    // A field beside the one edited, for a tap elsewhere.
    TextField* other = nullptr;
    // The lines of a text view's text as it wraps (one for a field).
    std::vector<QString> lines;
};

TEST_F(TextEditingTest, ClicksKeysAndPastesEditAtTheCaret)
{
    // Thirty ideographs wrap in a text view 200 points wide: ten on a line.
    const QString cjk = QStringLiteral("今天的视频很好看我们一起来讨论剧情和演员的表现吧大家都喜欢看");
    ASSERT_EQ(splitTextIntoLines(cjk, fonts::systemFont(17), 200 - 2 * TextView::kPadding).front().size(), 10)
        << "the rows with ideographs count ten on a line";
    const EditRow rows[] = {
        {"an edit in the middle", false, false, "Mossy", -1,
         {ClickAt{3}, Typed{"X"}, Press{Qt::Key_Delete}, Press{Qt::Key_Left}, Press{Qt::Key_Backspace}},
         "MoXy", {2, 0}},
        {"Home and End", false, false, "hello world", -1,
         {ClickAt{5}, Press{Qt::Key_Home}, Typed{"A"}, Press{Qt::Key_End}, Typed{"Z"}},
         "Ahello worldZ", {13, 0}},
        {"a Shift selection replaced by typing", false, false, "hello world", -1,
         {ClickAt{6}, Press{Qt::Key_Right, Qt::ShiftModifier}, Press{Qt::Key_End, Qt::ShiftModifier},
          Typed{"there"}},
         "hello there", {11, 0}},
        {"Shift+click and a drag select", false, false, "hello world", -1,
         {ClickAt{0}, ClickAt{2, 0, Qt::NoModifier, 1, 4}, ClickAt{8, 0, Qt::ShiftModifier}},
         "hello world", {2, 6}},
        {"a paste over a double-clicked word", false, false, "hello world", -1,
         {ClickAt{8, 0, Qt::NoModifier, 2}, Shortcut{QKeySequence::Paste}},
         "hello before", {12, 0}},
        {"copy and cut a selection", false, false, "hello world", -1,
         {ClickAt{0}, Press{Qt::Key_End, Qt::ShiftModifier}, Press{Qt::Key_Left, Qt::ShiftModifier},
          Shortcut{QKeySequence::Copy}, Press{Qt::Key_Home}, Press{Qt::Key_Right, Qt::ShiftModifier},
          Shortcut{QKeySequence::Cut}},
         "ello world", {0, 0}, "h"},
        {"a paste the length limit refuses", false, false, "hello", 8,
         {ClickAt{2}, Shortcut{QKeySequence::Paste}, Typed{"!"}},
         "he!llo", {3, 0}},
        {"a paste over a selection within the limit", false, false, "hello", 8,
         {ClickAt{1}, Press{Qt::Key_End, Qt::ShiftModifier}, Shortcut{QKeySequence::Paste}},
         "hbefore", {7, 0}},
        {"a secure field copies and cuts nothing", false, true, "secret", -1,
         {ClickAt{3}, Shortcut{QKeySequence::SelectAll}, Shortcut{QKeySequence::Copy}, Shortcut{QKeySequence::Cut}},
         "secret", {0, 6}},
        {"a click places the caret on a wrapped line of ideographs", true, false, cjk, -1,
         {ClickAt{3, 1}, Typed{"X"}},
         cjk.left(13) + "X" + cjk.mid(13), {14, 0}},
        {"up and down keep the caret's column", true, false, cjk, -1,
         {ClickAt{4, 1}, Press{Qt::Key_Up}, Press{Qt::Key_Down}, Press{Qt::Key_Down}},
         cjk, {24, 0}},
        {"up and down keep the caret's column across a shorter line", true, false, "abcdefgh\nab\nabcdefgh", -1,
         {ClickAt{6}, Press{Qt::Key_Down}, Press{Qt::Key_Down}},
         "abcdefgh\nab\nabcdefgh", {18, 0}},
        {.name = "a refused Ctrl+Backspace leaves the caret where it was",
         .start = "hello world",
         .inputs = {ClickAt{11}, Shortcut{QKeySequence::DeleteStartOfWord}},
         .text = "hello world", .selection = {11, 0}, .refuseAll = true},
        {.name = "a refused Ctrl+Delete leaves the caret where it was",
         .start = "hello world",
         .inputs = {ClickAt{6}, Shortcut{QKeySequence::DeleteEndOfWord}, Typed{"X"}},
         .text = "hello world", .selection = {6, 0}, .refuseAll = true},
        {"left and right move the caret on screen in right-to-left text", false, false,
         QStringLiteral("\u05D0\u05D1\u05D2\u05D3"), -1,
         {ClickAt{0}, Press{Qt::Key_Home}, Press{Qt::Key_Left}, Press{Qt::Key_Left}, Press{Qt::Key_Right},
          Press{Qt::Key_Left}, Press{Qt::Key_Left}},
         QStringLiteral("\u05D0\u05D1\u05D2\u05D3"), {3, 0}},
        {.name = "the click that begins editing leaves the text where it was",
         .start = "a search word far longer than the field is wide, so that it scrolls",
         .inputs = {ClickAt{9}},
         .text = "a search word far longer than the field is wide, so that it scrolls", .selection = {9, 0},
         .caretAfter = QStringLiteral("a search ")},
        {.name = "the click that begins editing a text view leaves it where it was", .textView = true,
         .start = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten",
         .inputs = {ClickAt{2, 1}},
         .text = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten", .selection = {6, 0},
         .caretAfter = QStringLiteral("tw"), .caretLine = 1},
    };
    for (const EditRow& row : rows)
        check(row);
}

// A character is a character as drawn: what a key types comes whole, and
// the caret, a click, the arrows, Backspace and Delete step over a cluster
// (an emoji with a skin tone, a flag, a letter with an accent, a joined
// emoji), never into it. Backspace takes the whole cluster too, accent and
// all, so that what the caret steps over is what a key removes.
TEST_F(TextEditingTest, WholeCharactersAreTypedSteppedOverAndDeleted)
{
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");                     // 4 units
    const QString flag = QStringLiteral("\U0001F1E8\U0001F1F3");                      // 4 units
    const QString accented = QStringLiteral("e\u0301");                               // 2 units
    const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467");  // 8 units
    const QString rare = QStringLiteral("\U00020000");                                // 2 units
    const EditRow rows[] = {
        {"a key's character outside the basic plane is typed whole", false, false, "ab", -1,
         {ClickAt{1}, TypedWhole{rare}, TypedWhole{thumb}},
         "a" + rare + thumb + "b", {7, 0}},
        {"a key's joined emoji is typed whole", false, false, "", -1,
         {ClickAt{0}, TypedWhole{family}},
         family, {8, 0}},
        {"left and right step over a skin tone and a flag", false, false, "a" + thumb + flag + "b", -1,
         {ClickAt{0}, Press{Qt::Key_End}, Press{Qt::Key_Left}, Press{Qt::Key_Left}, Press{Qt::Key_Left},
          Press{Qt::Key_Right, Qt::ShiftModifier}},
         "a" + thumb + flag + "b", {1, 4}},
        {"Backspace takes a letter with its accent and a joined emoji", false, false,
         "x" + accented + family + "y", -1,
         {ClickAt{0}, Press{Qt::Key_End}, Press{Qt::Key_Left}, Press{Qt::Key_Backspace},
          Press{Qt::Key_Backspace}},
         "xy", {1, 0}},
        {"a click between a letter and its accent lands after both", false, false, "a" + accented + "b", -1,
         {ClickAt{2}, Typed{"X"}},
         "a" + accented + "Xb", {4, 0}},
        {"Delete takes a flag", false, false, "a" + flag + "b", -1,
         {ClickAt{0}, Press{Qt::Key_Home}, Press{Qt::Key_Right}, Press{Qt::Key_Delete}},
         "ab", {1, 0}},
        {"a secure field shows a bullet per character and a click lands between them", false, true,
         "a" + rare + thumb + "b", -1,
         {ClickAt{2}, Typed{"Z"}},
         "a" + rare + "Z" + thumb + "b", {4, 0}},
        {"a secure field's arrows step over a character", false, true, "a" + rare + "b", -1,
         {ClickAt{0}, Press{Qt::Key_End}, Press{Qt::Key_Left}, Press{Qt::Key_Left}, Press{Qt::Key_Delete}},
         "ab", {1, 0}},
    };
    for (const EditRow& row : rows)
        check(row);

    // One bullet for each character.
    field = new TextField(Rect(100, 100, 300, 31));
    field->setSecureTextEntry(true);
    field->setText("a" + rare + thumb + flag + family);
    EXPECT_EQ(field->displayedText(), QString(5, QChar(0x25CF)));
    delete field;
    field = nullptr;
}

// The text an input method composes ends committed where it stood, and
// the input method's own commits and cursor are taken as it gives them.
TEST_F(TextEditingTest, ACompositionEndsCommittedWhereItStood)
{
    const EditRow rows[] = {
        {"a tap on another field commits the composition", false, false, "ab", -1,
         {ClickAt{1}, Composing{"ni", 2}, TapOther{}},
         "anib", {3, 0}},
        {"the end of editing commits the composition", false, false, "ab", -1,
         {ClickAt{1}, Composing{"ni", 2}, EndEditing{}},
         "anib", {3, 0}},
        {"a click in the field commits the composition, then places the caret", false, false, "ab", -1,
         {ClickAt{1}, Composing{"ni", 2}, ClickAt{0}},
         "anib", {0, 0}},
        {"a text view commits its composition at the end of editing", true, false, "ab", -1,
         {ClickAt{1}, Composing{QStringLiteral("你"), 1}, EndEditing{}},
         QStringLiteral("a你b"), {2, 0}},
        {"a commit replaces the characters it names before the caret", false, false, "abc", -1,
         {ClickAt{3}, Commit{"X", -1, 1}},
         "abX", {3, 0}},
        {"a commit replaces the characters it names after the caret", false, false, "abcd", -1,
         {ClickAt{1}, Commit{"XY", 1, 2}},
         "abXY", {4, 0}},
        {.name = "the input method's cursor stands inside its composition",
         .start = "ab",
         .inputs = {ClickAt{1}, Composing{"nihao", 2}},
         .text = "ab", .selection = {1, 0}, .caretAfter = QStringLiteral("ani")},
        {"a secure field takes no composition", false, true, "ab", -1,
         {ClickAt{2}, Composing{"ni", 2}, TapOther{}},
         "ab", {2, 0}},
    };
    for (const EditRow& row : rows)
        check(row);
}

// Undo and redo step back and forth by what a person did: a run of typing,
// a paste, a cut, a deletion, a replaced selection; each goes through the
// delegate like any other change, and a secure field keeps no history.
TEST_F(TextEditingTest, UndoAndRedoStepByWhatWasDone)
{
    const auto undo = Shortcut{QKeySequence::Undo};
    const auto redo = Shortcut{QKeySequence::Redo};
    const EditRow rows[] = {
        {"a run of typing is one step", false, false, "ab", -1,
         {ClickAt{1}, Typed{"xyz"}, undo},
         "ab", {1, 0}},
        {"a run of typing broken by a caret move is two steps", false, false, "ab", -1,
         {ClickAt{1}, Typed{"xy"}, Press{Qt::Key_End}, Typed{"z"}, undo},
         "axyb", {4, 0}},
        {"redo types the run again", false, false, "ab", -1,
         {ClickAt{1}, Typed{"xyz"}, undo, redo},
         "axyzb", {4, 0}},
        {"a paste is one step after the typing", false, false, "ab", -1,
         {ClickAt{1}, Typed{"x"}, Shortcut{QKeySequence::Paste}, undo},
         "axb", {2, 0}},
        {"a cut is one step and its undo selects what came back", false, false, "hello", -1,
         {ClickAt{1}, Press{Qt::Key_End, Qt::ShiftModifier}, Shortcut{QKeySequence::Cut}, undo},
         "hello", {1, 4}, "ello"},
        {"each deletion is a step", false, false, "hello", -1,
         {ClickAt{5}, Press{Qt::Key_Backspace}, Press{Qt::Key_Backspace}, undo},
         "hell", {4, 0}},
        {"a replaced selection is one step", false, false, "hello world", -1,
         {ClickAt{6}, Typed{"big "}, Press{Qt::Key_End, Qt::ShiftModifier}, Typed{"there"}, undo},
         "hello big world", {10, 5}},
        {"undo then redo then undo again", false, false, "hello world", -1,
         {ClickAt{6}, Press{Qt::Key_End, Qt::ShiftModifier}, Typed{"there"}, undo, redo, undo, undo},
         "hello world", {6, 5}},
        {"an undo the delegate refuses changes nothing", false, false, "hello world", 8,
         {ClickAt{0}, Shortcut{QKeySequence::SelectAll}, Shortcut{QKeySequence::Cut}, undo},
         "", {0, 0}, "hello world"},
        {"a new edit after an undo ends the redo", false, false, "ab", -1,
         {ClickAt{2}, Typed{"x"}, undo, Typed{"y"}, redo},
         "aby", {3, 0}},
        {"a secure field keeps no history", false, true, "secret", -1,
         {ClickAt{6}, Shortcut{QKeySequence::SelectAll}, Typed{"x"}, undo},
         "x", {1, 0}},
        {"a text view undoes a run of typing with its line breaks", true, false, "ab", -1,
         {ClickAt{2}, Typed{"cd"}, Press{Qt::Key_Return}, Typed{"ef"}, undo},
         "ab", {2, 0}},
        // A handler that sets the text leaves no history: the undo finds
        // no step, and takes none of the handler's characters away.
        {.name = "a field's handler sets the text, then undo",
         .start = "ab",
         .inputs = {ClickAt{2}, Typed{"cd"}, undo},
         .text = "ABCD", .selection = {4, 0}, .capitalises = true},
        {.name = "a text view's handler sets the text, then undo",
         .textView = true,
         .start = "ab",
         .inputs = {ClickAt{1}, Typed{"x"}, undo},
         .text = "AXB", .selection = {3, 0}, .capitalises = true},
        {.name = "an undo whose handler sets the text has the handler's caret",
         .start = "AbC",
         .inputs = {ClickAt{2}, Press{Qt::Key_Backspace}, undo},
         .text = "ABC", .selection = {3, 0}, .capitalises = true},
    };
    for (const EditRow& row : rows)
        check(row);
}

TEST_F(TextEditingTest, CompositionShowsAtTheCaretWhereTheInputMethodIsToldItIs)
{
    field = new TextField(Rect(100, 100, 300, 31));
    field->setText("ab");
    window->addSubview(field);
    lines = {"ab"};
    run(ClickAt{1}, field);
    const QRectF before = caretOnSurface();
    const Point expected = pointBefore(field, "ab", 1, 0);
    EXPECT_NEAR(before.x(), expected.x, 1.5);
    EXPECT_TRUE(before.contains(expected.toQt()));
    EXPECT_EQ(editSurface()->inputMethodQuery(Qt::ImEnabled).toBool(), true);
    EXPECT_EQ(editSurface()->inputMethodQuery(Qt::ImSurroundingText).toString(), "ab");
    EXPECT_EQ(editSurface()->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);

    // Pinyin being composed shows at the caret, underlined, and is not yet text.
    QInputMethodEvent composing(QStringLiteral("ni"),
                                {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1, QVariant())});
    QCoreApplication::sendEvent(editSurface(), &composing);
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(field->editing().markedText(), "ni");
    const double composedWidth = QFontMetricsF(field->font()).horizontalAdvance("ni");
    EXPECT_NEAR(caretOnSurface().x(), before.x() + composedWidth, 1.5);

    // The committed text takes its place.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(editSurface(), &committed);
    EXPECT_EQ(field->text(), "a你b");
    EXPECT_FALSE(field->editing().hasMarkedText());
    EXPECT_EQ(field->editing().caret(), 2);

    // Nothing edits: the input method is off.
    window->endEditing(true);
    EXPECT_EQ(editSurface()->inputMethodQuery(Qt::ImEnabled).toBool(), false);
}

TEST_F(TextEditingTest, LongTextKeepsTheCaretInSightAndTheCaretBlinks)
{
    // A one-line field scrolls its text to the caret.
    field = new TextField(Rect(100, 100, 120, 31));
    field->setText(QStringLiteral("a search word far longer than the field is wide"));
    window->addSubview(field);
    ASSERT_TRUE(uitest::tap(field, Point(60, 15)));
    time.advance(1);
    pressKey(Qt::Key_End, Qt::NoModifier);
    const Point fieldLeft = uitest::screenPointOf(field, Point(0, 0));
    QRectF caret = caretOnSurface();
    EXPECT_GT(caret.x(), fieldLeft.x + 100);
    EXPECT_LE(caret.right(), fieldLeft.x + 120);
    pressKey(Qt::Key_Home, Qt::NoModifier);
    EXPECT_NEAR(caretOnSurface().x(), fieldLeft.x, 1);

    // The caret blinks on the platform clock while editing, and rests shown
    // once nothing has moved it for a while.
    EXPECT_GT(caretPixels(field), 10);
    time.advance(TextEditor::blinkSeconds());
    EXPECT_EQ(caretPixels(field), 0);
    time.advance(TextEditor::blinkSeconds());
    EXPECT_GT(caretPixels(field), 10);
    time.advance(60);
    EXPECT_GT(caretPixels(field), 10);
    window->endEditing(true);
    EXPECT_EQ(caretPixels(field), 0);

    // A text view scrolls to the caret as it moves down and back up.
    view = new TextView(Rect(400, 100, 200, 120));
    QString many;
    for (int i = 0; i < 30; ++i)
        many += QStringLiteral("line %1\n").arg(i);
    view->setText(many + "end");
    window->addSubview(view);
    ASSERT_TRUE(uitest::tap(view, Point(50, 20)));
    time.advance(1);
    EXPECT_EQ(view->contentOffset().y, 0);
    // In "line 0", where the tap fell.
    EXPECT_GT(view->editing().caret(), 0);
    EXPECT_LT(view->editing().caret(), 7);
    pressKey(Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(view->contentOffset().y, 300);
    const double top = uitest::screenPointOf(view, view->contentOffset()).y;
    caret = caretOnSurface();
    EXPECT_GE(caret.top(), top);
    EXPECT_LE(caret.bottom(), top + 120);
    pressKey(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->contentOffset().y, 0);
    EXPECT_EQ(view->editing().caret(), 0);
}

namespace {
// The caret's lines of the UI kit's log so far: where it was told to move
// by itself ("x,y wxh"), or "no more".
QStringList caretReports(const testing_support::LogCapture& log)
{
    static const QRegularExpression told(QStringLiteral("^caret moves by itself (at (.*)|no more)$"));
    QStringList reports;
    for (const testing_support::LoggedLine& line : log.lines(QtDebugMsg, QStringLiteral("nimb.ui"))) {
        const QRegularExpressionMatch m = told.match(line.text);
        if (m.hasMatch())
            reports << (m.captured(2).isEmpty() ? m.captured(1) : m.captured(2));
    }
    return reports;
}

// The screen rectangle of a report ("x,y wxh").
QRect reportedArea(const QString& report)
{
    static const QRegularExpression area(QStringLiteral("^(-?\\d+),(-?\\d+) (\\d+)x(\\d+)$"));
    const QRegularExpressionMatch m = area.match(report);
    return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                m.captured(4).toInt())
                        : QRect();
}

// Where the caret's colour shows on the screen, within a view's area.
QRect caretPixelsArea(View* control)
{
    const QImage screen = Screen::mainScreen()->render(1.0);
    const Point origin = uitest::screenPointOf(control, Point(0, 0));
    const QRect area(int(origin.x), int(origin.y), int(control->bounds().width()), int(control->bounds().height()));
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (screen.pixelColor(x, y) == TextEditLayout::caretColor())
                found |= QRect(x, y, 1, 1);
    return found;
}
} // namespace

// Whoever compares pictures of the screen leaves out what moves by itself:
// the caret of the control that edits is told to the kit's log while it
// blinks, a secure field's too. With the desktop's cursor flash time at 0
// the caret shows steady, and nothing is told.
TEST_F(TextEditingTest, ABlinkingCaretIsToldAsMovingByItself)
{
    struct ReportRow {
        const char* name;
        bool textView;
        bool secure;
        int flashTime;  // milliseconds; -1: the desktop's own
    };
    const ReportRow rows[] = {
        {"a field's caret blinks", false, false, -1},
        {"a secure field's caret blinks", false, true, -1},
        {"a text view's caret blinks", true, false, -1},
        {"a secure field's caret blinks at the desktop's pace", false, true, 600},
        {"with the flash time at 0 a field's caret is steady", false, false, 0},
        {"with the flash time at 0 a secure field's caret is steady", false, true, 0},
        {"with the flash time at 0 a text view's caret is steady", true, false, 0},
    };
    QLoggingCategory::setFilterRules(QStringLiteral("nimb.ui.debug=true"));
    const auto restore = qScopeGuard([] {
        QLoggingCategory::setFilterRules(QString());
        QGuiApplication::styleHints()->setCursorFlashTime(-1);
    });
    for (const ReportRow& row : rows) {
        SCOPED_TRACE(row.name);
        QGuiApplication::styleHints()->setCursorFlashTime(row.flashTime);
        View* control = nullptr;
        if (row.textView) {
            control = new TextView(Rect(100, 300, 200, 150));
            static_cast<TextView*>(control)->setText(QStringLiteral("some text"));
        } else {
            auto* f = new TextField(Rect(100, 100, 300, 31));
            f->setSecureTextEntry(row.secure);
            f->setText(QStringLiteral("some text"));
            control = f;
        }
        window->addSubview(control);
        testing_support::paintPosted();
        testing_support::LogCapture log;
        ASSERT_TRUE(control->becomeFirstResponder());
        testing_support::paintPosted();
        const QRect shown = caretPixelsArea(control);
        ASSERT_FALSE(shown.isEmpty()) << "no caret shows";
        const QStringList told = caretReports(log);
        if (row.flashTime == 0) {
            EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1String("; ")).toStdString();
            // Steady: it still shows a while later.
            time.advance(1.7);
            testing_support::paintPosted();
            EXPECT_EQ(caretPixelsArea(control), shown);
            EXPECT_TRUE(caretReports(log).isEmpty());
        } else if (told.size() != 1) {
            ADD_FAILURE() << "told " << told.size() << " times: " << told.join(QLatin1String("; ")).toStdString();
        } else {
            const QRect area = reportedArea(told.front());
            EXPECT_TRUE(area.contains(shown)) << told.front().toStdString() << " leaves out some of the caret";
            EXPECT_LE(area.width(), shown.width() + 2);
            // It blinks at half the flash time, told once.
            const double blink = TextEditor::blinkSeconds();
            EXPECT_EQ(blink, (row.flashTime < 0 ? QGuiApplication::styleHints()->cursorFlashTime() : row.flashTime)
                                 / 2000.0);
            time.advance(blink);
            testing_support::paintPosted();
            EXPECT_TRUE(caretPixelsArea(control).isEmpty()) << "the caret did not blink";
            time.advance(blink);
            testing_support::paintPosted();
            EXPECT_EQ(caretPixelsArea(control), shown);
            EXPECT_EQ(caretReports(log).size(), 1);
        }
        // Editing ends: the caret goes, and so does what was told of it.
        window->endEditing(true);
        testing_support::paintPosted();
        const QStringList after = caretReports(log);
        if (!after.isEmpty())
            EXPECT_EQ(after.back(), QStringLiteral("no more"));
        control->removeAndDelete();
        testing_support::paintPosted();
    }
}

namespace {
// The pixels of a colour on a stretch of one row of the screen.
int pixelsOfColour(const QImage& screen, int y, double fromX, double toX, const QColor& colour)
{
    int count = 0;
    for (int x = int(fromX); x < int(toX); ++x)
        count += screen.pixelColor(x, y) == colour;
    return count;
}

// The longest run of dark pixels (an underline) on any row of a box.
int longestDarkRun(const QImage& screen, const QRect& box)
{
    int longest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int run = 0;
        for (int x = box.left(); x <= box.right(); ++x) {
            run = screen.pixelColor(x, y).lightness() < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The columns of a box holding the caret's colour.
std::vector<int> caretColumns(const QImage& screen, const QRect& box)
{
    std::vector<int> columns;
    for (int x = box.left(); x <= box.right(); ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (screen.pixelColor(x, y) == TextEditLayout::caretColor()) {
                columns.push_back(x);
                break;
            }
    return columns;
}
} // namespace

// The caret, a selection and a composition as drawn: the caret's pixels,
// the selection's colour behind the selected words only, the composition
// underlined with the input method's cursor inside it. The pictures are
// kept to look at.
TEST_F(TextEditingTest, PicturesOfTheCaretASelectionAndAComposition)
{
    field = new TextField(Rect(100, 100, 300, 31));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setText(QStringLiteral("Mossy Ford 搜索"));
    window->addSubview(field);
    window->layoutIfNeeded();
    ASSERT_TRUE(uitest::tap(field, Point(60, 15)));
    time.advance(1);
    EXPECT_GT(caretPixels(field), 10);
    testing_support::saveViewPicture("text-field-caret", field, 2.0);
    pressKey(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(caretPixels(field), 0);
    const QImage selected = Screen::mainScreen()->render(1.0);
    const Point at = uitest::screenPointOf(field, Point(0, 0));
    const int highlighted = pixelsOfColour(selected, int(at.y + 15), at.x, at.x + 300, TextEditLayout::selectionColor());
    EXPECT_GT(highlighted, 20);
    EXPECT_LT(highlighted, 200);
    testing_support::saveViewPicture("text-field-selection", field, 2.0);

    // Pinyin composed at the end, the input method's cursor after "zhong".
    pressKey(Qt::Key_Right, Qt::NoModifier);
    const double composedAt = caretOnSurface().x();
    QInputMethodEvent composing(QStringLiteral("zhong wen"),
                                {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 5, 1, QVariant())});
    QCoreApplication::sendEvent(editSurface(), &composing);
    time.advance(TextEditor::blinkSeconds() * 2);  // the caret shows
    const QFontMetricsF metrics(field->font());
    const double composedWidth = metrics.horizontalAdvance(QStringLiteral("zhong wen"));
    const QImage composed = Screen::mainScreen()->render(1.0);
    const QRect composition(int(composedAt) + 1, int(at.y) + 2, int(composedWidth) - 2, 27);
    EXPECT_GE(longestDarkRun(composed, composition), int(composedWidth * 0.8)) << "the composition is underlined";
    const QRect line(int(at.x) + 2, int(at.y) + 2, 296, 27);
    const std::vector<int> caret = caretColumns(composed, line);
    ASSERT_FALSE(caret.empty());
    EXPECT_NEAR(caret.front(), composedAt + metrics.horizontalAdvance(QStringLiteral("zhong")), 1.5);
    EXPECT_LE(caret.back() - caret.front(), 2);
    testing_support::saveViewPicture("text-field-composition", field, 2.0);

    // A text view's selection from the tap down to the same place a line
    // below: the rest of the first line and the start of the second.
    view = new TextView(Rect(100, 200, 200, 120));
    view->setText(QStringLiteral("今天的视频很好看我们一起来讨论剧情和演员的表现吧大家都喜欢看"));
    window->addSubview(view);
    window->layoutIfNeeded();
    ASSERT_TRUE(uitest::tap(view, Point(50, 20)));
    time.advance(1);
    pressKey(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(caretPixels(view), 0);
    const QImage viewShown = Screen::mainScreen()->render(1.0);
    const Point top = uitest::screenPointOf(view, Point(0, 0));
    const double lh = fonts::lineHeight(view->font());
    const int firstLine = int(top.y + TextView::kPadding + lh / 2);
    const int secondLine = int(top.y + TextView::kPadding + lh * 1.5);
    const QColor colour = TextEditLayout::selectionColor();
    EXPECT_EQ(pixelsOfColour(viewShown, firstLine, top.x + 10, top.x + 35, colour), 0);
    EXPECT_GT(pixelsOfColour(viewShown, firstLine, top.x + 65, top.x + 180, colour), 20);
    EXPECT_GT(pixelsOfColour(viewShown, secondLine, top.x + 10, top.x + 35, colour), 5);
    EXPECT_EQ(pixelsOfColour(viewShown, secondLine, top.x + 65, top.x + 180, colour), 0);
    testing_support::saveViewPicture("text-view-selection", view, 2.0);
}
