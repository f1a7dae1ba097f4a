/*
 * Turns keys, presses, input method events and clipboard commands into changes of one text with
 * its caret and selection, and draws the result. Typing, deleting, pasting, undo and redo end in
 * apply, which asks the client, changes the text, lets the history follow and then spreads the
 * news; setText goes past that question. Positions exist in two forms, in the real text and in the
 * text as shown, and toShown and fromShown cross between them where the layout is involved. A
 * client call may destroy the control, which is why several methods hold a QPointer to the view
 * across one.
 */
#include "platform/ui/TextEditor.h"

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>

#include <algorithm>
#include <cstdlib>

namespace platform::ui {

namespace {
// After this long without a move the caret stops blinking and stays shown,
// so that a field left with the focus does not keep the program awake.
constexpr int kBlinksBeforeRest = 20;

// LineStart and LineEnd serve the block keys as well as the line keys in kMoveKeys, so a move to
// the start of a block stops at the start of the layout's line.
enum class CaretMove { PreviousChar, NextChar, PreviousWord, NextWord, LineStart, LineEnd, Start, End, Up, Down };

struct MoveKey {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    CaretMove where;
};

// moveKey walks this table in order and the first match wins, so a key that the desktop binds to
// two of these moves takes the earlier one.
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

} // namespace

// The client is only kept here, not called, so a control can pass itself while it is still being
// built.
TextEditor::TextEditor(View& view, TextEditorClient& client, Lines lines)
    : m_view(view), m_client(client), m_lines(lines), m_blink(view)
{
    // A change of the desktop's setting shows on the caret editing now.
    if (const QStyleHints* hints = QGuiApplication::styleHints())
        m_flashTimeWatch = QObject::connect(hints, &QStyleHints::cursorFlashTimeChanged, &view, [this] {
            // An idle editor has no caret to blink; beginEditing reads the setting afresh through
            // caretMoved.
            if (m_active) {
                restartBlink();
                m_view.setNeedsDisplay();
            }
        });
}

TextEditor::~TextEditor()
{
    // The connection's context is the view, which outlives an editor that is its member. The
    // handler holds this editor, so it must be cut here and not left to the view's end.
    QObject::disconnect(m_flashTimeWatch);
}

// Does not call textEditorDidChange; a caller that wants the change announced does so itself, as
// TextField::clearText does.
void TextEditor::setText(const QString& text)
{
    // A text set in code replaces everything, a composition too: the input
    // method is told to forget it, or its candidate window stays up and its
    // next key brings the old letters back.
    const bool composing = m_editing.hasMarkedText();
    m_editing.setText(text);
    // The recorded steps name places in the text just replaced; applied to the new one they would
    // cut out the wrong characters.
    m_history.clear();
    // While idle there is no caret on screen and no input method to keep in step, so neither is
    // told.
    if (!m_active)
        return;
    caretMoved();
    if (composing)
        if (QInputMethod* im = QGuiApplication::inputMethod())
            im->reset();
}

void TextEditor::setSecure(bool secure)
{
    m_secure = secure;
    // Steps recorded so far may hold the text in plain letters. They go on each call, even one
    // that leaves the flag as it was.
    m_history.clear();
}

QString TextEditor::shownText() const
{
    // The size counts UTF-16 units, while charactersBefore counts characters, so the bullets can
    // be fewer than the units of the text.
    if (m_secure)
        return QString(m_editing.charactersBefore(int(m_editing.text().size())), QChar(0x25CF));
    return m_editing.text();
}

int TextEditor::toShown(int position) const
{
    // The index of a bullet is the number of characters before it: if the first two characters
    // take three units, position 3 becomes 2.
    return m_secure ? m_editing.charactersBefore(position) : position;
}

int TextEditor::fromShown(int position) const
{
    // The inverse of toShown: with the same text, bullet position 2 becomes 3, the unit after the
    // second character.
    return m_secure ? m_editing.positionAfterCharacters(position) : position;
}

const TextEditLayout& TextEditor::layout() const
{
    // Laid out again when the text or the composition changes, not as the caret moves.
    const int markedAt = m_editing.hasMarkedText() ? toShown(m_editing.caret()) : 0;
    // Runs on each call, so callers get a layout that fits the text of the moment, and const
    // methods can ask because m_layout is mutable. Without a composition markedAt stays 0, which
    // keeps a moved caret out of the arguments. The returned reference is to the one shared
    // layout, which a later call updates in place.
    m_layout.update(shownText(), m_editing.markedText(), markedAt, m_font, m_lines == Lines::Many ? m_wrapWidth : 0,
                    m_alignment);
    return m_layout;
}

// ---------------------------------------------------------------- editing

void TextEditor::beginEditing()
{
    // Set before caretMoved, which starts the blink and tells the input method only while the
    // editor is active.
    m_active = true;
    m_editing.moveCaret(int(m_editing.text().size()));
    // Typing from now on must not join a run left over from an earlier session.
    m_history.endRun();
    m_goalX = -1;
    caretMoved();
    // caretMoved reports only the caret and the text near it; the input method also has to learn
    // that input is enabled, and the hints and the font.
    tellInputMethod(Qt::ImQueryAll);
}

void TextEditor::endEditing()
{
    if (!m_active)
        return;
    QPointer<View> alive(&m_view);
    // Has to come before m_active goes false, as commitText refuses an inactive editor and the
    // composition would be lost.
    commitComposition();
    if (!alive)
        return;
    m_active = false;
    m_blink.invalidate();
    // Moving the caret to where it already is, without extending, drops the selection.
    m_editing.moveCaret(m_editing.caret());
    m_client.textEditorDidMoveCaret();
    tellInputMethod(Qt::ImEnabled | Qt::ImHints);
}

bool TextEditor::replace(TextRange range, const QString& replacement, TextEditHistory::Kind kind)
{
    // Taken before the change, while the removed text, the caret and the anchor can still be read.
    // Typing "s" after "cat" gives location 3, nothing removed, "s" inserted, and caret and anchor
    // at 3.
    const TextEditStep step{range.location, m_editing.text().mid(range.location, range.length), replacement,
                            m_editing.caret(), m_editing.anchor()};
    return apply(range, replacement, [&] {
        // A secure entry keeps no history that could show its text.
        if (!m_secure)
            m_history.record(kind, step);
    });
}

bool TextEditor::apply(TextRange range, const QString& replacement, const std::function<void()>& changed)
{
    // Nothing for nothing is no edit, as when an empty clipboard is pasted without a selection;
    // the client is not asked and no step is recorded.
    if (range.length == 0 && replacement.isEmpty())
        return false;
    QPointer<View> alive(&m_view);
    // The client may destroy the control while it answers, and this editor with it, so alive is
    // tested before any member is touched again.
    if (!m_client.textEditorShouldReplace(range, replacement) || !alive)
        return false;
    m_editing.replace(range, replacement);
    // An edit ends a run of up and down moves; the next one takes its x from the new caret.
    m_goalX = -1;
    // The history follows the change before anyone hears of it: a handler
    // that sets the text (and clears the history) then has the last word.
    if (changed)
        changed();
    caretMoved();
    // Comes last, since the handler may destroy the control. The true returned next means that the
    // text changed, not that the editor still exists.
    m_client.textEditorDidChange();
    return true;
}

QString TextEditor::asTyped(const QString& text) const
{
    QString t = text;
    if (m_lines == Lines::One) {
        // The pair goes first: done singly, "a\r\nb" would end up with two spaces between the
        // letters and not one.
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return t;
}

bool TextEditor::insertText(const QString& text)
{
    // A start and length of 0 name no range, so commitText falls back to the selection.
    return !text.isEmpty() && commitText(text, 0, 0);
}

bool TextEditor::commitText(const QString& text, int replacementStart, int replacementLength)
{
    if (!m_active)
        return false;
    const bool composing = m_editing.hasMarkedText();
    // The composition is taken away first, so that the range below is worked out on the committed
    // text alone.
    m_editing.setMarkedText(QString(), 0);
    TextRange range = m_editing.selectedRange();
    if (replacementStart != 0 || replacementLength > 0) {
        const int size = int(m_editing.text().size());
        // Both ends are held inside the text. With 6 units and the caret at 5, a start of -2 and a
        // length of 10 give location 3 and length 3.
        const int from = std::clamp(m_editing.caret() + replacementStart, 0, size);
        range = TextRange{from, std::clamp(replacementLength, 0, size - from)};
    }
    QPointer<View> alive(&m_view);
    if (replace(range, asTyped(text), TextEditHistory::Kind::Typing))
        return true;
    // The composition went even when nothing was put in its place.
    if (composing && alive)
        caretMoved();
    return false;
}

void TextEditor::commitComposition()
{
    if (!m_editing.hasMarkedText())
        return;
    QPointer<View> alive(&m_view);
    QInputMethod* im = QGuiApplication::inputMethod();
    // While this control takes the keys, the input method commits what it
    // composes as it does in Qt's own controls; the commit comes back
    // through commitText, and the screen drops a copy that a reset sends.
    if (im && m_view.isFirstResponder()) {
        // Without a window or a screen, the input method is asked directly.
        Window* window = m_view.window();
        if (Screen* screen = window ? window->screen() : nullptr)
            screen->commitComposition();
        else
            im->commit();
    }
    // The commit may already have come back through commitText and its client calls, so by now the
    // composition can be settled or the view gone.
    if (!alive || !m_editing.hasMarkedText())
        return;
    // It did not come back (no input method, or the keys went elsewhere
    // already): what shows goes in where it stands, and the input method
    // forgets it.
    const QString composed = m_editing.markedText();
    // Works on a copy, because commitText clears the marked text before it inserts anything.
    commitText(composed, 0, 0);
    if (alive && im)
        im->reset();
}

bool TextEditor::deleteBackward()
{
    // Recorded under the default kind, so a deletion is a step of its own and not part of a run of
    // typing.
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
    // Typing over the selection then starts a new step to undo.
    m_history.endRun();
    caretMoved();
}

void TextEditor::undo()
{
    stepThroughHistory(true);
}

void TextEditor::redo()
{
    stepThroughHistory(false);
}

void TextEditor::stepThroughHistory(bool back)
{
    const TextEditStep* found = back ? m_history.stepToUndo() : m_history.stepToRedo();
    if (!m_active || m_editing.hasMarkedText() || !found)
        return;
    // Copied, because the client is asked before the step is used, and a handler that calls
    // setText clears the history that the pointer leads into.
    const TextEditStep step = *found;
    // Back, what the step put in goes and what it took out returns;
    // forward, the other way round.
    const QString& out = back ? step.inserted : step.removed;
    // For "s" typed after "cat", undo replaces one unit at 3 with nothing, and redo replaces
    // nothing at 3 with "s".
    const QString& in = back ? step.removed : step.inserted;
    // Calls apply and not replace, which would record the undo itself as a new step. The history
    // moves on only inside the callback, so a refusal by the client leaves the step available.
    apply(TextRange{step.location, int(out.size())}, in, [&] {
        if (!back) {
            m_history.redid();
            return;
        }
        m_history.undid();
        // The selection comes back as it was before the step.
        m_editing.moveCaret(step.anchorBefore);
        // The anchor is set first and the caret then stretched from it: anchor 2 and caret 5 bring
        // back the selection from 2 to 5 with the caret at its right end.
        m_editing.moveCaret(step.caretBefore, true);
    });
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
    // Read before the replacement, which leaves nothing selected to read.
    const QString taken = m_editing.selectedText();
    QPointer<View> alive(&m_view);
    // The clipboard is written only after the text has gone, so a cut that the client refuses
    // leaves the clipboard as it was.
    if (replace(m_editing.selectedRange(), QString()) && alive)
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(taken);
}

void TextEditor::paste()
{
    if (!m_active)
        return;
    // The pasted text is one step in the history. Only copy and cut refuse a secure entry; pasting
    // into one works.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        replace(m_editing.selectedRange(), asTyped(clipboard->text()));
}

// ---------------------------------------------------------------- caret

void TextEditor::moveCaret(int position, bool extend)
{
    m_editing.moveCaret(position, extend);
    // Typing before and after a move of the caret is undone separately.
    m_history.endRun();
    caretMoved();
}

double TextEditor::blinkSeconds()
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    const int flash = hints ? hints->cursorFlashTime() : 0;
    // Qt gives the whole cycle in milliseconds; half of it in seconds is a division by 2000, so
    // 1000 gives 0.5.
    return flash > 0 ? flash / 2000.0 : 0;
}

void TextEditor::restartBlink()
{
    const double blink = blinkSeconds();
    // A stopped timer counts as a steady caret in caretShown, which is what a desktop without
    // blinking asks for.
    if (!m_active || blink <= 0) {
        m_blink.invalidate();
        return;
    }
    View* view = &m_view;
    m_blink.start(blink, [this, view] {
        // At half a second for each interval, the caret comes to rest after 20 of them, or 10
        // seconds.
        if (m_blink.intervalsSinceStart() >= kBlinksBeforeRest)
            m_blink.invalidate();
        // Asked for after the stop as well, so that the caret is painted steady once the timer is
        // off.
        view->setNeedsDisplay();
    });
}

void TextEditor::caretMoved()
{
    if (m_active)
        restartBlink();
    // The client goes first: TextField scrolls in this call, and the rectangles the input method
    // asks for depend on the origin that the scroll sets.
    m_client.textEditorDidMoveCaret();
    if (m_active)
        tellInputMethod(Qt::ImCursorRectangle | Qt::ImAnchorRectangle | Qt::ImCursorPosition | Qt::ImAnchorPosition
                        | Qt::ImSurroundingText | Qt::ImCurrentSelection);
}

bool TextEditor::caretShown() const
{
    if (!m_active || m_editing.hasSelection())
        return false;
    // Even intervals show and odd ones hide: 0, just after a move, shows, 1 hides, 2 shows again.
    return !m_blink.isStarted() || m_blink.intervalsSinceStart() % 2 == 0;
}

std::optional<Rect> TextEditor::blinkingCaret() const
{
    // Asks only whether the timer runs, so the rectangle is returned during the hidden intervals
    // too.
    if (!m_active || m_editing.hasSelection() || !m_blink.isStarted())
        return std::nullopt;
    return toScreen(caretRect());
}

Rect TextEditor::caretRect() const
{
    const TextEditLayout& l = layout();
    // The layout holds the composition at the caret, so the caret drawn is the input method's own
    // cursor within it.
    if (m_editing.hasMarkedText())
        return l.caretRect(toShown(m_editing.caret()), true, m_editing.markedCursor());
    return l.caretRect(toShown(m_editing.caret()));
}

int TextEditor::verticalMove(int lines) const
{
    const TextEditLayout& l = layout();
    // From the first line, up gives line -1 and goes to the start of the text; down from the last
    // line goes to its end. Otherwise the place comes from m_goalX, which moveKey must have set
    // before.
    const int line = l.lineOf(toShown(m_editing.caret())) + lines;
    if (line < 0)
        return 0;
    if (line >= l.lineCount())
        return int(m_editing.text().size());
    return fromShown(l.positionOnLine(line, m_goalX));
}

bool TextEditor::moveKey(const QKeyEvent& event)
{
    for (const MoveKey& key : kMoveKeys) {
        const bool select = event.matches(key.select);
        if (!select && !event.matches(key.move))
            continue;
        const bool vertical = key.where == CaretMove::Up || key.where == CaretMove::Down;
        // A single line has nowhere to go up or down, so the key is left for others to use.
        if (vertical && m_lines == Lines::One)
            return false;
        // Taken only by the first of a run of vertical moves. Starting at x 80 and passing a short
        // line, the caret returns to x 80 on the next long one.
        if (vertical && m_goalX < 0)
            m_goalX = caretRect().x();
        const int caret = m_editing.caret();
        const TextRange selected = m_editing.selectedRange();
        const TextEditLayout& l = layout();
        int to = caret;
        switch (key.where) {
        // The arrows move the caret on screen, whole characters at a time
        // (backwards in right-to-left text); without Shift, an arrow leaves
        // a selection at its near end.
        case CaretMove::PreviousChar:
            to = !select && m_editing.hasSelection() ? selected.location
                                                     : fromShown(l.positionLeftOf(toShown(caret)));
            break;
        case CaretMove::NextChar:
            to = !select && m_editing.hasSelection() ? selected.end() : fromShown(l.positionRightOf(toShown(caret)));
            break;
        case CaretMove::PreviousWord:
            // Word moves are worked out on the real text, so they need no conversion from shown
            // positions.
            to = m_editing.previousWordStart(caret);
            break;
        case CaretMove::NextWord:
            to = m_editing.nextWordEnd(caret);
            break;
        case CaretMove::LineStart:
            to = m_lines == Lines::One ? 0 : fromShown(l.lineStart(l.lineOf(toShown(caret))));
            break;
        case CaretMove::LineEnd:
            to = m_lines == Lines::One ? int(m_editing.text().size())
                                       : fromShown(l.lineEnd(l.lineOf(toShown(caret))));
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
        // Only vertical moves keep the goal; another move sets -1, and the next up or down
        // measures the caret again.
        m_goalX = vertical ? goal : -1;
        return true;
    }
    return false;
}

bool TextEditor::editKey(const QKeyEvent& event)
{
    if (event.matches(QKeySequence::Undo)) {
        undo();
    } else if (event.matches(QKeySequence::Redo)) {
        redo();
    } else if (event.matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event.matches(QKeySequence::Copy)) {
        copy();
    } else if (event.matches(QKeySequence::Cut)) {
        cut();
    } else if (event.matches(QKeySequence::Paste)) {
        paste();
    } else if (event.matches(QKeySequence::Delete)) {
        deleteForward();
    } else if (event.matches(QKeySequence::DeleteStartOfWord) || event.matches(QKeySequence::DeleteEndOfWord)) {
        // The word goes only if the client agrees: the caret and the
        // selection stay as drawn until then.
        const int caret = m_editing.caret();
        const int to = event.matches(QKeySequence::DeleteStartOfWord) ? m_editing.previousWordStart(caret)
                                                                      : m_editing.nextWordEnd(caret);
        // A selection takes precedence over the word. Otherwise the range is put in order
        // whichever way it runs: from caret 5, a word start at 2 gives location 2 and length 3.
        replace(m_editing.hasSelection() ? m_editing.selectedRange()
                                         : TextRange{std::min(caret, to), std::abs(to - caret)},
                QString());
    } else if (event.matches(QKeySequence::Backspace) || event.key() == Qt::Key_Backspace) {
        // The plain key is accepted too, so Backspace with a modifier the desktop does not bind
        // still deletes. The word deletions are tested earlier, so their keys do not end up here.
        deleteBackward();
    } else {
        return false;
    }
    // The key counts as used even when the command did nothing, as with copy in a secure entry.
    return true;
}

bool TextEditor::keyPressed(const QKeyEvent& event)
{
    if (!m_active)
        return false;
    if (moveKey(event) || editKey(event))
        return true;
    const QString typed = event.text();
    // Control and Meta mark shortcuts, which pass on to others if nothing above took them. Alt is
    // not tested, so characters typed with it go in.
    if (!isTypedText(typed) || (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    insertText(typed);
    return true;
}

// ---------------------------------------------------------------- pointer

void TextEditor::pressAt(Point point, int tapCount, bool extend)
{
    if (!m_active)
        return;
    // A click ends the composition committed where it stood; the text
    // shows as it did, so the point falls where it fell.
    QPointer<View> alive(&m_view);
    commitComposition();
    // The commit calls the client, which may destroy the control or end the editing.
    if (!alive || !m_active)
        return;
    const int position = fromShown(layout().positionAt(point));
    m_goalX = -1;
    m_history.endRun();
    if (tapCount >= 3) {
        m_pressed = TextRange{0, int(m_editing.text().size())};
        m_editing.select(m_pressed);
    } else if (tapCount == 2) {
        m_pressed = m_editing.wordAt(position);
        m_editing.select(m_pressed);
    } else if (extend) {
        // An empty range at the old anchor, so that a drag after this press turns about the same
        // point as the press did.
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
    const int position = fromShown(layout().positionAt(point));
    m_history.endRun();
    // The caret is first put at the far end of the pressed range, so that range stays selected
    // whole. With the word 4 to 7 pressed, a drag to 2 selects 2 to 7, one to 9 selects 4 to 9,
    // and one to 5 only the word.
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
    // An empty text matters only when it takes away a composition; otherwise the blink would
    // restart for nothing.
    if (!m_active || (text.isEmpty() && !m_editing.hasMarkedText()))
        return;
    // A composition begun over a selection takes its place.
    QPointer<View> alive(&m_view);
    // Happens only as the composition starts, and goes through the client like other edits.
    if (!text.isEmpty() && !m_editing.hasMarkedText() && m_editing.hasSelection())
        replace(m_editing.selectedRange(), QString());
    if (!alive)
        return;
    m_editing.setMarkedText(text, cursor);
    caretMoved();
}

Rect TextEditor::toScreen(const Rect& inLayout) const
{
    // Goes from layout to control, to window, to screen. An x of 30 with the origin at 7, the
    // control at 100 in its window and the window at 200 on screen gives 337.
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
    // While idle, only the question whether input is enabled gets an answer; the others get an
    // invalid value.
    if (!m_active)
        return query == Qt::ImEnabled ? QVariant(false) : QVariant();
    switch (query) {
    case Qt::ImEnabled:
        // A secure entry says so in its hints; the screen then has the
        // input method type into it without a composition.
        return true;
    case Qt::ImCursorRectangle:
        // Its candidate window goes under this: below all the line draws.
        return toScreen(layout().caretLineRect(caretRect())).toQt();
    case Qt::ImAnchorRectangle:
        return toScreen(layout().caretRect(toShown(m_editing.anchor()))).toQt();
    case Qt::ImCursorPosition:
        // Counted in the shown text, because the surrounding text is given as shown; the two must
        // agree for a secure entry.
        return toShown(m_editing.caret());
    case Qt::ImAnchorPosition:
        return toShown(m_editing.anchor());
    case Qt::ImSurroundingText:
        return shownText();
    case Qt::ImCurrentSelection:
        // Empty for a secure entry, since selectedText holds the real letters.
        return m_secure ? QString() : m_editing.selectedText();
    case Qt::ImTextBeforeCursor:
        return shownText().left(toShown(m_editing.caret()));
    case Qt::ImTextAfterCursor:
        return shownText().mid(toShown(m_editing.caret()));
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
    if (!caretOnly) {
        const TextRange selected = m_editing.selectedRange();
        // Both ends are converted and the length taken from them, since a character of two units
        // is a single bullet in a secure entry.
        const int from = toShown(selected.location);
        layout().draw(painter, origin, color, TextRange{from, toShown(selected.end()) - from});
    }
    if (caretShown()) {
        const Rect caret = caretRect();
        painter.fillRect(QRectF(origin.x + caret.x(), origin.y + caret.y(), caret.width(), caret.height()),
                         TextEditLayout::caretColor());
    }
}

} // namespace platform::ui
