/*
 * Holds an editable text with its caret, anchor and composition, and apart from it a history of
 * edits. Positions are UTF-16 indexes that are clamped when they are stored, while steps over
 * characters and words come from QTextBoundaryFinder. A deletion takes two calls: one of the
 * rangeToDelete methods names the range, then replace() changes the text. The history never
 * touches the text: its user records a step, applies what stepToUndo() or stepToRedo() returns,
 * and then reports it with undid() or redid().
 */
#include "platform/ui/TextEditing.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace platform::ui {

bool isTypedText(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Goes by code points, since half of a surrogate pair is not printable by itself. One control
    // character, such as a tab or a return, rejects the whole text.
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (!QChar::isPrint(c) && category != QChar::Other_Format && category != QChar::Other_PrivateUse)
            return false;
    }
    return true;
}

void TextEditing::setText(const QString& text)
{
    m_text = text;
    m_caret = m_anchor = int(m_text.size());
    m_marked.clear();
    m_markedCursor = 0;
}

int TextEditing::clamped(int position) const
{
    return std::clamp(position, 0, int(m_text.size()));
}

// The caret may lie on either side of the anchor: caret 2 and anchor 5 give location 2, length 3.
TextRange TextEditing::selectedRange() const
{
    const int from = std::min(m_caret, m_anchor);
    return TextRange{from, std::max(m_caret, m_anchor) - from};
}

QString TextEditing::selectedText() const
{
    const TextRange r = selectedRange();
    return m_text.mid(r.location, r.length);
}

void TextEditing::moveCaret(int position, bool extend)
{
    m_caret = clamped(position);
    if (!extend)
        m_anchor = m_caret;
}

void TextEditing::select(TextRange range)
{
    // The caret goes to the range's end, so stretching the selection afterwards moves that end and
    // keeps its start.
    m_anchor = clamped(range.location);
    m_caret = clamped(range.end());
}

int TextEditing::previousPosition(int position) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(clamped(position));
    const qsizetype p = finder.toPreviousBoundary();
    // The finder answers -1 when there is no boundary before, as at the text's start.
    return p < 0 ? 0 : int(p);
}

int TextEditing::nextPosition(int position) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    finder.setPosition(clamped(position));
    const qsizetype p = finder.toNextBoundary();
    return p < 0 ? int(m_text.size()) : int(p);
}

int TextEditing::charactersBefore(int position) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    int count = 0;
    // A character counts once it ends at or before the position: for "e", a combining accent and
    // "x", position 1 gives 0, 2 gives 1 and 3 gives 2.
    for (qsizetype p = finder.toNextBoundary(); p >= 0 && p <= position; p = finder.toNextBoundary())
        ++count;
    return count;
}

// The inverse of charactersBefore() at character boundaries; a count beyond the text gives its
// end.
int TextEditing::positionAfterCharacters(int count) const
{
    if (count <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    int seen = 0;
    for (qsizetype p = finder.toNextBoundary(); p >= 0; p = finder.toNextBoundary())
        if (++seen == count)
            return int(p);
    return int(m_text.size());
}

int TextEditing::previousWordStart(int position) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text);
    finder.setPosition(clamped(position));
    for (;;) {
        const qsizetype p = finder.toPreviousBoundary();
        if (p <= 0)
            return 0;
        // Word boundaries also fall where a word ends, and those are passed over: in "one two", 7
        // leads to 4, and 4 leads past 3 to 0.
        if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            return int(p);
    }
}

int TextEditing::nextWordEnd(int position) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text);
    finder.setPosition(clamped(position));
    for (;;) {
        const qsizetype p = finder.toNextBoundary();
        if (p < 0 || p >= m_text.size())
            return int(m_text.size());
        if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
            return int(p);
    }
}

TextRange TextEditing::wordAt(int position) const
{
    if (m_text.isEmpty())
        return TextRange{};
    // At the text's end there is no character to look at, so the last one is taken.
    const int at = std::min(clamped(position), int(m_text.size()) - 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text);
    finder.setPosition(at);
    const int start = finder.isAtBoundary() ? at : int(std::max<qsizetype>(0, finder.toPreviousBoundary()));
    // The search for the start may have moved the finder, so it is put back. In "one two",
    // position 5 gives 4 to 7, and position 3 gives the space alone.
    finder.setPosition(at);
    const qsizetype next = finder.toNextBoundary();
    const int end = next < 0 ? int(m_text.size()) : int(next);
    return TextRange{start, end - start};
}

TextRange TextEditing::rangeToDeleteBackward() const
{
    if (hasSelection())
        return selectedRange();
    const int from = previousPosition(m_caret);
    return TextRange{from, m_caret - from};
}

TextRange TextEditing::rangeToDeleteForward() const
{
    if (hasSelection())
        return selectedRange();
    return TextRange{m_caret, nextPosition(m_caret) - m_caret};
}

void TextEditing::replace(TextRange range, const QString& replacement)
{
    const int from = clamped(range.location);
    // Measured from the clamped start, so a range of 10 at 3 in a text of 5 takes out 2.
    const int length = std::clamp(range.length, 0, int(m_text.size()) - from);
    m_text.replace(from, length, replacement);
    m_caret = m_anchor = from + int(replacement.size());
}

void TextEditing::setMarkedText(const QString& text, int cursor)
{
    m_marked = text;
    m_markedCursor = std::clamp(cursor, 0, int(text.size()));
}

// ---------------------------------------------------------------- history

void TextEditHistory::record(Kind kind, const TextEditStep& step)
{
    // A new step ends what could be done again.
    m_steps.resize(m_done);
    TextEditStep* last = m_steps.empty() ? nullptr : &m_steps.back();
    // After "ab" typed at 4, typing at 6 joins that step. Typing over a selection removes text and
    // so starts a new one. A joined step keeps its first caretBefore and anchorBefore, so undoing
    // it goes back to before the whole run.
    if (kind == Kind::Typing && m_runOpen && last && step.removed.isEmpty()
        && step.location == last->location + int(last->inserted.size())) {
        last->inserted += step.inserted;
        return;
    }
    m_steps.push_back(step);
    if (m_steps.size() > kMostSteps)
        m_steps.erase(m_steps.begin());
    // Set after the oldest step may have been dropped, so that it matches the size and nothing is
    // left to redo.
    m_done = m_steps.size();
    m_runOpen = kind == Kind::Typing;
}

void TextEditHistory::clear()
{
    m_steps.clear();
    m_done = 0;
    m_runOpen = false;
}

// With three steps and one undone, m_done is 2: undo gives step 1 and redo gives step 2. The
// pointer leads into m_steps, so it must not be kept across record() or clear().
const TextEditStep* TextEditHistory::stepToUndo() const
{
    return m_done > 0 ? &m_steps[m_done - 1] : nullptr;
}

const TextEditStep* TextEditHistory::stepToRedo() const
{
    return m_done < m_steps.size() ? &m_steps[m_done] : nullptr;
}

void TextEditHistory::undid()
{
    if (m_done > 0)
        --m_done;
    // Otherwise typing right after an undo could be appended to the earlier step that is now last.
    m_runOpen = false;
}

void TextEditHistory::redid()
{
    if (m_done < m_steps.size())
        ++m_done;
    m_runOpen = false;
}

} // namespace platform::ui
