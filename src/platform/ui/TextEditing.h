#pragma once
// The text of an editable control with its caret, its selection and the
// text an input method is composing: where the caret may stop (between
// whole characters as drawn, at word ends), what an edit replaces, and the
// edit itself. It draws nothing and asks no one; the control asks its
// delegate before it lets an edit through.
#include <QString>

#include <vector>

namespace platform::ui {

// Whether a key's text is text to type, taken whole as Qt's line edit takes
// it: every character printable, a joiner or other format character (that
// shapes the characters around it), or a private-use one. A character
// outside the basic plane comes as a pair of surrogates and counts once.
bool isTypedText(const QString& text);

struct TextRange {
    int location = 0;
    int length = 0;
    int end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

class TextEditing {
public:
    const QString& text() const { return m_text; }
    // Replaces the whole text: the caret goes to its end, the selection and
    // the composition go.
    void setText(const QString& text);

    // The caret is where a selection ends; the anchor where it began.
    int caret() const { return m_caret; }
    int anchor() const { return m_anchor; }
    bool hasSelection() const { return m_caret != m_anchor; }
    // The selection, or the empty range at the caret.
    TextRange selectedRange() const;
    QString selectedText() const;
    // Moves the caret, dropping the selection or (`extend`) stretching it.
    void moveCaret(int position, bool extend = false);
    void select(TextRange range);
    void selectAll() { select(TextRange{0, int(m_text.size())}); }

    // Positions a caret stops at: between characters as a reader sees them
    // (a letter with its accents, a pair of surrogates), at the start of the
    // word before and the end of the word after.
    int previousPosition(int position) const;
    int nextPosition(int position) const;
    int previousWordStart(int position) const;
    int nextWordEnd(int position) const;
    // The characters as a reader counts them (each a grapheme cluster)
    // before a position, and the position after the first `count` of them.
    int charactersBefore(int position) const;
    int positionAfterCharacters(int count) const;
    // The word (or run of spaces) at a position; the one before it at the end.
    TextRange wordAt(int position) const;

    // What Backspace and Delete remove: the selection, else the character
    // before or after the caret (empty at the text's start or end). A
    // character is a whole grapheme cluster, so Backspace takes a letter
    // with its accents at once, just as the caret steps over them.
    TextRange rangeToDeleteBackward() const;
    TextRange rangeToDeleteForward() const;
    // Puts `replacement` in place of the range: the caret follows it.
    void replace(TextRange range, const QString& replacement);

    // The text being composed shows at the caret and is not yet part of the
    // text; `cursor` is the input method's cursor within it.
    const QString& markedText() const { return m_marked; }
    int markedCursor() const { return m_markedCursor; }
    bool hasMarkedText() const { return !m_marked.isEmpty(); }
    void setMarkedText(const QString& text, int cursor);

private:
    int clamped(int position) const;

    QString m_text;
    int m_caret = 0;
    int m_anchor = 0;
    QString m_marked;
    int m_markedCursor = 0;
};

// What a person did to a text, step by step, to be undone and done again.
// A step is the text it took out and put in at one place, and the caret
// and anchor before it. Typing joins the step before it while the caret
// stays at that step's end and nothing else came between; a paste, a cut,
// a deletion or anything else is a step of its own.
struct TextEditStep {
    int location = 0;
    QString removed;
    QString inserted;
    int caretBefore = 0;
    int anchorBefore = 0;
};

class TextEditHistory {
public:
    enum class Kind { Typing, Other };

    void record(Kind kind, const TextEditStep& step);
    // The caret moved or the text was set: the next typing starts a step.
    void endRun() { m_runOpen = false; }
    void clear();

    // The step an undo takes back (or a redo does again), null when none.
    const TextEditStep* stepToUndo() const;
    const TextEditStep* stepToRedo() const;
    // The step was undone or done again.
    void undid();
    void redid();

    // The oldest steps go beyond this many.
    static constexpr size_t kMostSteps = 100;

private:
    std::vector<TextEditStep> m_steps;
    // Steps before this index are done; those after it were undone.
    size_t m_done = 0;
    bool m_runOpen = false;
};

} // namespace platform::ui
