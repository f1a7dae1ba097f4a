#include "platform/ui/TextEditor.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace platform::ui {

namespace {
// After this long without a move the caret stops blinking and stays shown,
// so that a field left with the focus does not keep the program awake.
constexpr int kBlinksBeforeRest = 20;

enum class CaretMove { PreviousChar, NextChar, PreviousWord, NextWord, LineStart, LineEnd, Start, End, Up, Down };

struct MoveKey {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    CaretMove where;
};

constexpr MoveKey kMoveKeys[] = {
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, CaretMove::PreviousChar},
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, CaretMove::NextChar},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, CaretMove::PreviousWord},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, CaretMove::NextWord},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, CaretMove::LineStart},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, CaretMove::LineEnd},
    {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, CaretMove::LineStart},
    {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, CaretMove::LineEnd},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, CaretMove::Start},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, CaretMove::End},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, CaretMove::Up},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, CaretMove::Down},
};

void tellInputMethod(Qt::InputMethodQueries queries)
{
    if (QInputMethod* im = QGuiApplication::inputMethod())
        im->update(queries);
}
} // namespace

TextEditor::TextEditor(View& view, TextEditorClient& client, Lines lines)
    : m_view(view), m_client(client), m_lines(lines), m_blink(view)
{
}

void TextEditor::setText(const QString& text)
{
    m_editing.setText(text);
    if (m_active)
        caretMoved();
}

QString TextEditor::shownText() const
{
    if (m_secure)
        return QString(m_editing.text().size(), QChar(0x25CF));
    return m_editing.text();
}

const TextEditLayout& TextEditor::layout() const
{
    // Laid out again when the text or the composition changes, not as the caret moves.
    const int markedAt = m_editing.hasMarkedText() ? m_editing.caret() : 0;
    m_layout.update(shownText(), m_editing.markedText(), markedAt, m_font, m_lines == Lines::Many ? m_wrapWidth : 0,
                    m_alignment);
    return m_layout;
}

// ---------------------------------------------------------------- editing

void TextEditor::beginEditing()
{
    m_active = true;
    m_editing.moveCaret(int(m_editing.text().size()));
    m_goalX = -1;
    caretMoved();
    tellInputMethod(Qt::ImQueryAll);
}

void TextEditor::endEditing()
{
    if (!m_active)
        return;
    m_active = false;
    m_blink.invalidate();
    m_editing.moveCaret(m_editing.caret());
    if (m_editing.hasMarkedText()) {
        m_editing.setMarkedText(QString(), 0);
        if (QInputMethod* im = QGuiApplication::inputMethod())
            im->reset();
    }
    m_client.textEditorDidMoveCaret();
    tellInputMethod(Qt::ImEnabled | Qt::ImHints);
}

bool TextEditor::replace(TextRange range, const QString& replacement)
{
    if (range.length == 0 && replacement.isEmpty())
        return false;
    QPointer<View> alive(&m_view);
    if (!m_client.textEditorShouldReplace(range, replacement) || !alive)
        return false;
    m_editing.replace(range, replacement);
    m_goalX = -1;
    caretMoved();
    m_client.textEditorDidChange();
    return true;
}

bool TextEditor::insertText(const QString& text)
{
    if (!m_active || text.isEmpty())
        return false;
    m_editing.setMarkedText(QString(), 0);
    QString t = text;
    if (m_lines == Lines::One) {
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return replace(m_editing.selectedRange(), t);
}

bool TextEditor::deleteBackward()
{
    return m_active && replace(m_editing.rangeToDeleteBackward(), QString());
}

bool TextEditor::deleteForward()
{
    return m_active && replace(m_editing.rangeToDeleteForward(), QString());
}

void TextEditor::selectAll()
{
    if (!m_active)
        return;
    m_editing.selectAll();
    caretMoved();
}

void TextEditor::copy() const
{
    if (m_secure || !m_editing.hasSelection())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_editing.selectedText());
}

void TextEditor::cut()
{
    if (!m_active || m_secure || !m_editing.hasSelection())
        return;
    const QString taken = m_editing.selectedText();
    QPointer<View> alive(&m_view);
    if (replace(m_editing.selectedRange(), QString()) && alive)
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(taken);
}

void TextEditor::paste()
{
    if (!m_active)
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        insertText(clipboard->text());
}

// ---------------------------------------------------------------- caret

void TextEditor::moveCaret(int position, bool extend)
{
    m_editing.moveCaret(position, extend);
    caretMoved();
}

void TextEditor::caretMoved()
{
    if (m_active) {
        View* view = &m_view;
        m_blink.start(kBlinkSeconds, [this, view] {
            if (m_blink.intervalsSinceStart() >= kBlinksBeforeRest)
                m_blink.invalidate();
            view->setNeedsDisplay();
        });
    }
    m_client.textEditorDidMoveCaret();
    if (m_active)
        tellInputMethod(Qt::ImCursorRectangle | Qt::ImAnchorRectangle | Qt::ImCursorPosition | Qt::ImAnchorPosition
                        | Qt::ImSurroundingText | Qt::ImCurrentSelection);
}

bool TextEditor::caretShown() const
{
    if (!m_active || m_editing.hasSelection())
        return false;
    return !m_blink.isStarted() || m_blink.intervalsSinceStart() % 2 == 0;
}

Rect TextEditor::caretRect() const
{
    const TextEditLayout& l = layout();
    if (m_editing.hasMarkedText())
        return l.caretRect(m_editing.caret(), true, m_editing.markedCursor());
    return l.caretRect(m_editing.caret());
}

int TextEditor::verticalMove(int lines) const
{
    const TextEditLayout& l = layout();
    const int line = l.lineOf(m_editing.caret()) + lines;
    if (line < 0)
        return 0;
    if (line >= l.lineCount())
        return int(m_editing.text().size());
    return l.positionOnLine(line, m_goalX);
}

bool TextEditor::moveKey(const QKeyEvent& event)
{
    for (const MoveKey& key : kMoveKeys) {
        const bool select = event.matches(key.select);
        if (!select && !event.matches(key.move))
            continue;
        const bool vertical = key.where == CaretMove::Up || key.where == CaretMove::Down;
        if (vertical && m_lines == Lines::One)
            return false;
        if (vertical && m_goalX < 0)
            m_goalX = caretRect().x();
        const int caret = m_editing.caret();
        const TextRange selected = m_editing.selectedRange();
        const TextEditLayout& l = layout();
        int to = caret;
        switch (key.where) {
        case CaretMove::PreviousChar:
            // An arrow without Shift leaves a selection at its near end.
            to = !select && m_editing.hasSelection() ? selected.location : m_editing.previousPosition(caret);
            break;
        case CaretMove::NextChar:
            to = !select && m_editing.hasSelection() ? selected.end() : m_editing.nextPosition(caret);
            break;
        case CaretMove::PreviousWord:
            to = m_editing.previousWordStart(caret);
            break;
        case CaretMove::NextWord:
            to = m_editing.nextWordEnd(caret);
            break;
        case CaretMove::LineStart:
            to = m_lines == Lines::One ? 0 : l.lineStart(l.lineOf(caret));
            break;
        case CaretMove::LineEnd:
            to = m_lines == Lines::One ? int(m_editing.text().size()) : l.lineEnd(l.lineOf(caret));
            break;
        case CaretMove::Start:
            to = 0;
            break;
        case CaretMove::End:
            to = int(m_editing.text().size());
            break;
        case CaretMove::Up:
            to = verticalMove(-1);
            break;
        case CaretMove::Down:
            to = verticalMove(1);
            break;
        }
        const double goal = m_goalX;
        moveCaret(to, select);
        m_goalX = vertical ? goal : -1;
        return true;
    }
    return false;
}

bool TextEditor::editKey(const QKeyEvent& event)
{
    if (event.matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event.matches(QKeySequence::Copy)) {
        copy();
    } else if (event.matches(QKeySequence::Cut)) {
        cut();
    } else if (event.matches(QKeySequence::Paste)) {
        paste();
    } else if (event.matches(QKeySequence::Delete)) {
        deleteForward();
    } else if (event.matches(QKeySequence::DeleteStartOfWord)) {
        if (!m_editing.hasSelection())
            m_editing.moveCaret(m_editing.previousWordStart(m_editing.caret()), true);
        replace(m_editing.selectedRange(), QString());
    } else if (event.matches(QKeySequence::DeleteEndOfWord)) {
        if (!m_editing.hasSelection())
            m_editing.moveCaret(m_editing.nextWordEnd(m_editing.caret()), true);
        replace(m_editing.selectedRange(), QString());
    } else if (event.matches(QKeySequence::Backspace) || event.key() == Qt::Key_Backspace) {
        deleteBackward();
    } else {
        return false;
    }
    return true;
}

bool TextEditor::keyPressed(const QKeyEvent& event)
{
    if (!m_active)
        return false;
    if (moveKey(event) || editKey(event))
        return true;
    const QString typed = event.text();
    if (typed.isEmpty() || !typed.at(0).isPrint() || (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    insertText(typed);
    return true;
}

// ---------------------------------------------------------------- pointer

void TextEditor::pressAt(Point point, int tapCount, bool extend)
{
    if (!m_active)
        return;
    if (m_editing.hasMarkedText()) {
        // A click ends the composition where it stood.
        m_editing.setMarkedText(QString(), 0);
        if (QInputMethod* im = QGuiApplication::inputMethod())
            im->reset();
    }
    const int position = layout().positionAt(point);
    m_goalX = -1;
    if (tapCount >= 3) {
        m_pressed = TextRange{0, int(m_editing.text().size())};
        m_editing.select(m_pressed);
    } else if (tapCount == 2) {
        m_pressed = m_editing.wordAt(position);
        m_editing.select(m_pressed);
    } else if (extend) {
        m_pressed = TextRange{m_editing.anchor(), 0};
        m_editing.moveCaret(position, true);
    } else {
        m_pressed = TextRange{position, 0};
        m_editing.moveCaret(position);
    }
    caretMoved();
}

void TextEditor::dragTo(Point point)
{
    if (!m_active)
        return;
    const int position = layout().positionAt(point);
    if (position < m_pressed.location) {
        m_editing.moveCaret(m_pressed.end());
        m_editing.moveCaret(position, true);
    } else if (position > m_pressed.end()) {
        m_editing.moveCaret(m_pressed.location);
        m_editing.moveCaret(position, true);
    } else {
        m_editing.select(m_pressed);
    }
    caretMoved();
}

// ---------------------------------------------------------------- input method

void TextEditor::setMarkedText(const QString& text, int cursor)
{
    if (!m_active || (text.isEmpty() && !m_editing.hasMarkedText()))
        return;
    // A composition begun over a selection takes its place.
    QPointer<View> alive(&m_view);
    if (!text.isEmpty() && !m_editing.hasMarkedText() && m_editing.hasSelection())
        replace(m_editing.selectedRange(), QString());
    if (!alive)
        return;
    m_editing.setMarkedText(text, cursor);
    caretMoved();
}

Rect TextEditor::toScreen(const Rect& inLayout) const
{
    const Point origin = m_client.textEditorOrigin();
    const Rect inView(inLayout.x() + origin.x, inLayout.y() + origin.y, inLayout.width(), inLayout.height());
    const Rect inWindow = m_view.convertRectToView(inView, nullptr);
    Point windowOrigin;
    if (Window* w = m_view.window())
        windowOrigin = w->frame().origin;
    return Rect(inWindow.x() + windowOrigin.x, inWindow.y() + windowOrigin.y, inWindow.width(), inWindow.height());
}

QVariant TextEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (!m_active)
        return query == Qt::ImEnabled ? QVariant(false) : QVariant();
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // Its candidate window goes under this: below all the line draws.
        return toScreen(m_editing.hasMarkedText()
                            ? layout().caretLineRect(m_editing.caret(), true, m_editing.markedCursor())
                            : layout().caretLineRect(m_editing.caret()))
            .toQt();
    case Qt::ImAnchorRectangle:
        return toScreen(layout().caretRect(m_editing.anchor())).toQt();
    case Qt::ImCursorPosition:
        return m_editing.caret();
    case Qt::ImAnchorPosition:
        return m_editing.anchor();
    case Qt::ImSurroundingText:
        return shownText();
    case Qt::ImCurrentSelection:
        return m_secure ? QString() : m_editing.selectedText();
    case Qt::ImTextBeforeCursor:
        return shownText().left(m_editing.caret());
    case Qt::ImTextAfterCursor:
        return shownText().mid(m_editing.caret());
    case Qt::ImFont:
        return m_font;
    case Qt::ImHints: {
        Qt::InputMethodHints hints = Qt::ImhNone;
        if (m_secure)
            hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
        if (m_lines == Lines::Many)
            hints |= Qt::ImhMultiLine;
        return int(hints);
    }
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------- drawing

void TextEditor::draw(QPainter& painter, Point origin, const QColor& color, bool caretOnly)
{
    m_blink.viewDraws();
    if (!caretOnly)
        layout().draw(painter, origin, color, m_editing.selectedRange());
    if (caretShown()) {
        const Rect caret = caretRect();
        painter.fillRect(QRectF(origin.x + caret.x(), origin.y + caret.y(), caret.width(), caret.height()),
                         TextEditLayout::caretColor());
    }
}

} // namespace platform::ui
