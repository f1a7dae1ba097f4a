#pragma once
// A one-line text field: text or a placeholder, secure entry, a return key,
// optional left and right views and a clear button, and a delegate that may
// refuse editing, changes and returns. Tapping it makes it first responder,
// which shows the keyboard; while it edits, a caret blinks where a click put
// it, keys move it and select, and typed or pasted text takes the
// selection's place once the delegate agrees to the range it replaces. Text
// longer than the field scrolls to keep the caret in sight.
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TouchOutsets.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {

class Button;
class TextField;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField* field) { Q_UNUSED(field); return true; }
    virtual void textFieldDidBeginEditing(TextField* field) { Q_UNUSED(field); }
    virtual bool textFieldShouldEndEditing(TextField* field) { Q_UNUSED(field); return true; }
    virtual void textFieldDidEndEditing(TextField* field) { Q_UNUSED(field); }
    virtual bool shouldChangeCharactersInRange(TextField* field, TextRange range, const QString& replacement)
    {
        Q_UNUSED(field); Q_UNUSED(range); Q_UNUSED(replacement); return true;
    }
    virtual bool textFieldShouldClear(TextField* field) { Q_UNUSED(field); return true; }
    virtual bool textFieldShouldReturn(TextField* field) { Q_UNUSED(field); return true; }
};

class TextField : public Control, private TextEditorClient {
    Q_OBJECT
public:
    explicit TextField(const Rect& frame = Rect());
    ~TextField() override;

    QString text() const { return m_editor.text(); }
    // Set in code: no delegate question, no editing-changed event.
    void setText(const QString& text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& placeholder);
    QFont font() const { return m_editor.font(); }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    Image background() const { return m_background; }
    void setBackground(const Image& image);
    bool isSecureTextEntry() const { return m_editor.isSecure(); }
    void setSecureTextEntry(bool secure);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    bool enablesReturnKeyAutomatically() const { return m_enablesReturnKeyAutomatically; }
    void setEnablesReturnKeyAutomatically(bool on) { m_enablesReturnKeyAutomatically = on; }
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool on) { m_clearsOnBeginEditing = on; }
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    // Left and right views are owned by the field.
    View* leftView() const { return m_leftView; }
    void setLeftView(View* view);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode mode);
    View* rightView() const { return m_rightView; }
    void setRightView(View* view);
    TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(TextFieldViewMode mode);

    // How far beyond its bounds the field takes touches (see TouchOutsets):
    // a field drawn on a larger box sets the box's margins here.
    EdgeInsets touchOutsets() const { return m_touchOutsets.insets(); }
    void setTouchOutsets(const EdgeInsets& outsets) { m_touchOutsets.setInsets(outsets); }
    Rect touchArea() const override;

    // Not owned; with a guard, a delegate whose guard is gone is not asked.
    void setDelegate(TextFieldDelegate* delegate, QObject* guard = nullptr);
    TextFieldDelegate* delegate() const;
    bool isEditing() const { return m_editing; }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const QString& text) override;
    void commitText(const QString& text, int replacementStart, int replacementLength) override;
    void deleteBackward() override;
    void returnKeyPressed() override;
    bool keyPressed(const QKeyEvent& event) override;
    void setMarkedText(const QString& text, int cursor) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    std::optional<Rect> blinkingCaret() const override { return m_editor.blinkingCaret(); }
    // The caret and selection while editing.
    const TextEditing& editing() const { return m_editor.editing(); }
    // The clear button's action: asks the delegate, then empties the field.
    void clearText();

    // Where the text goes: at rest, while editing, and the placeholder.
    // Subclasses move them (the editing and placeholder rectangles follow
    // the text rectangle unless overridden).
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    virtual Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    Rect leftViewRectForBounds(const Rect& bounds) const;
    Rect rightViewRectForBounds(const Rect& bounds) const;
    Rect clearButtonRectForBounds(const Rect& bounds) const;
    // The text as drawn (bullets for secure entry).
    QString displayedText() const;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const Rect& rect) override;
    QString accessibleText() const override { return text().isEmpty() ? m_placeholder : text(); }

protected:
    void didLoseFirstResponder() override;

private:
    bool shows(TextFieldViewMode mode) const;
    void endEditing();
    // The line the text is drawn on, in the current text rectangle.
    Rect textLine() const;
    // The text's layout's top left in the bounds (scrolled, aligned).
    Point layoutOrigin() const;
    // Scrolls the text so that the caret shows within the line.
    void keepCaretInSight();
    Point layoutPoint(const Touch* touch) const;
    // Where a press puts the caret: a press beyond the bounds as at their nearest point.
    Point pressPoint(const Touch* touch) const;

    bool textEditorShouldReplace(TextRange range, const QString& replacement) override;
    void textEditorDidChange() override;
    void textEditorDidMoveCaret() override;
    Point textEditorOrigin() const override { return layoutOrigin(); }

    TextEditor m_editor;
    QString m_placeholder;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    Image m_background;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    KeyboardType m_keyboardType = KeyboardType::Default;
    bool m_enablesReturnKeyAutomatically = false;
    bool m_clearsOnBeginEditing = false;
    TextFieldViewMode m_clearButtonMode = TextFieldViewMode::Never;
    View* m_leftView = nullptr;
    TextFieldViewMode m_leftViewMode = TextFieldViewMode::Never;
    View* m_rightView = nullptr;
    TextFieldViewMode m_rightViewMode = TextFieldViewMode::Never;
    Button* m_clearButton = nullptr;
    TouchOutsets m_touchOutsets;
    WeakRef<TextFieldDelegate> m_delegate;
    bool m_editing = false;
    // How far the text is scrolled left to keep the caret in sight.
    double m_scrollX = 0;
    // A press on the text while editing: a drag from it selects.
    bool m_pressing = false;
};

} // namespace platform::ui
