#pragma once
// The editing of a text control, shared by the one-line field and the text
// view: the caret and the selection as keys, clicks and drags move them,
// typing and pasting in place of the selection, copy and cut through the
// clipboard, undo and redo, an input method's composition at the caret,
// and the blinking caret. The control keeps its delegate and its frame:
// the editor asks it before every change of the text and tells it when
// the caret moved.
// Main thread only, like the control that owns it.
#include "platform/ui/Geometry.h"
#include "platform/ui/OnScreenTimer.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextEditLayout.h"
#include "platform/ui/TextEditing.h"

#include <QFont>
#include <QVariant>

#include <functional>
#include <optional>

class QKeyEvent;
class QPainter;

namespace platform::ui {

class View;

class TextEditorClient {
public:
    virtual ~TextEditorClient() = default;
    // Whether the range of the text may be replaced (the control's delegate
    // answers); the editor changes nothing when it may not.
    virtual bool textEditorShouldReplace(TextRange range, const QString& replacement) = 0;
    // The text was changed by the person editing it.
    virtual void textEditorDidChange() = 0;
    // The caret, the selection or the composition moved: draw again and
    // keep the caret in sight.
    virtual void textEditorDidMoveCaret() = 0;
    // Where the layout's top left is in the control's bounds.
    virtual Point textEditorOrigin() const = 0;
};

class TextEditor {
public:
    enum class Lines { One, Many };

    // `view` is the control that owns the editor and draws it.
    TextEditor(View& view, TextEditorClient& client, Lines lines);
    ~TextEditor();
    TextEditor(const TextEditor&) = delete;
    TextEditor& operator=(const TextEditor&) = delete;

    const TextEditing& editing() const { return m_editing; }
    const QString& text() const { return m_editing.text(); }
    // Set in code: no question asked; the caret goes to the end.
    void setText(const QString& text);

    void setFont(const QFont& font) { m_font = font; }
    const QFont& font() const { return m_font; }
    // A secure entry shows a bullet for each character, says it hides its
    // text to the input method (which then composes nothing for it, see
    // Screen), keeps no history, and its text is never copied or cut.
    void setSecure(bool secure);
    bool isSecure() const { return m_secure; }
    // The width a text view's lines wrap within.
    void setWrapWidth(double width) { m_wrapWidth = width; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }
    // The text as drawn: bullets for a secure entry.
    QString shownText() const;
    const TextEditLayout& layout() const;

    // Editing begins with the caret at the end, and ends with the selection
    // gone and any composition committed where it stood.
    bool isEditing() const { return m_active; }
    void beginEditing();
    void endEditing();
    // The composition goes into the text where it stands: through the input
    // method while the control still holds the keys (as Qt's own fields end
    // it when they lose the focus), so that the input method ends it too and
    // sends it nowhere else; directly when it does not come that way. The
    // control calls it before it gives the keys up.
    void commitComposition();

    // Typing: the text takes the selection's place (or goes in at the caret).
    bool insertText(const QString& text);
    // An input method's commit: it replaces `replacementLength` characters
    // from `replacementStart` (relative to the caret) when it names them,
    // else the selection.
    bool commitText(const QString& text, int replacementStart, int replacementLength);
    bool deleteBackward();
    bool deleteForward();
    // The keys that move the caret, select and edit, and the clipboard's
    // shortcuts, as the desktop's key bindings name them. False for a key
    // the editor leaves to others (return, a key with no text).
    bool keyPressed(const QKeyEvent& event);
    void selectAll();
    void copy() const;
    void cut();
    void paste();
    // Takes back the last step of editing, or does again the last one taken
    // back, once the client agrees to the change.
    void undo();
    void redo();

    // The input method's composition, shown at the caret until committed.
    void setMarkedText(const QString& text, int cursor);
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const;

    // A press at a point of the layout: places the caret, or stretches the
    // selection to it (`extend`); a second press in a row selects the word,
    // a third everything. A drag stretches the selection from the press.
    void pressAt(Point point, int tapCount, bool extend);
    void dragTo(Point point);

    // The caret in the layout's coordinates.
    Rect caretRect() const;
    // Whether the caret shows now (it blinks while editing, on the platform clock).
    bool caretShown() const;
    // The caret in screen points while it blinks; none while it shows
    // steady (or not at all).
    std::optional<Rect> blinkingCaret() const;
    // Draws the text, the selection, the composition and the caret with
    // the layout's top left at `origin` (only the caret with `caretOnly`).
    void draw(QPainter& painter, Point origin, const QColor& color, bool caretOnly = false);

    // How long the blinking caret shows, and then hides: half the
    // desktop's cursor flash time, as in Qt's own fields. 0: the desktop
    // wants a steady caret.
    static double blinkSeconds();

private:
    // A change of the text the client agreed to; the caret follows it, and
    // the history keeps it as typing or as a step of its own.
    bool replace(TextRange range, const QString& replacement,
                 TextEditHistory::Kind kind = TextEditHistory::Kind::Other);
    // The change itself, once the client agrees; `changed` runs on the
    // changed text before the client and the input method are told.
    bool apply(TextRange range, const QString& replacement, const std::function<void()>& changed);
    // Undoes (`back`) or redoes the step the history holds.
    void stepThroughHistory(bool back);
    // A typed text as one line holds it.
    QString asTyped(const QString& text) const;
    // Positions in the text and in the text as shown (a secure entry shows
    // one bullet for each character).
    int toShown(int position) const;
    int fromShown(int position) const;
    void moveCaret(int position, bool extend);
    // The caret moved: it shows at once, blinks from now, and the client
    // and the input method learn where it is.
    void caretMoved();
    // The caret shows at once and blinks from now, if it blinks at all.
    void restartBlink();
    int verticalMove(int lines) const;
    bool moveKey(const QKeyEvent& event);
    bool editKey(const QKeyEvent& event);
    Rect toScreen(const Rect& inLayout) const;

    View& m_view;
    TextEditorClient& m_client;
    Lines m_lines;
    TextEditing m_editing;
    TextEditHistory m_history;
    mutable TextEditLayout m_layout;
    OnScreenTimer m_blink;
    // Follows the desktop's cursor flash time while the editor lives.
    QMetaObject::Connection m_flashTimeWatch;
    QFont m_font;
    bool m_secure = false;
    double m_wrapWidth = 0;
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_active = false;
    // The x an up or down move keeps to across lines of different lengths.
    double m_goalX = -1;
    // The selection a drag stretches: from the press (a word for a double press).
    TextRange m_pressed;
};

} // namespace platform::ui
