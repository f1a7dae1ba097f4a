#pragma once
// A one-line text field: text or a placeholder, secure entry, a return key,
// optional left and right views and a clear button, and a delegate that may
// refuse editing, changes and returns. Tapping it makes it first responder,
// which shows the keyboard; typed text arrives through insertText and
// deleteBackward.
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Text.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {

class Button;
class TextField;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

struct TextRange {
    int location = 0;
    int length = 0;
};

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

class TextField : public Control {
    Q_OBJECT
public:
    explicit TextField(const Rect& frame = Rect());
    ~TextField() override;

    QString text() const { return m_text; }
    // Set in code: no delegate question, no editing-changed event.
    void setText(const QString& text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& placeholder);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    Image background() const { return m_background; }
    void setBackground(const Image& image);
    bool isSecureTextEntry() const { return m_secure; }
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

    // Not owned; with a guard, a delegate whose guard is gone is not asked.
    void setDelegate(TextFieldDelegate* delegate, QObject* guard = nullptr);
    TextFieldDelegate* delegate() const;
    bool isEditing() const { return m_editing; }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const QString& text) override;
    void deleteBackward() override;
    void returnKeyPressed() override;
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

    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const Rect& rect) override;
    QString accessibleText() const override { return m_text.isEmpty() ? m_placeholder : m_text; }

protected:
    void didLoseFirstResponder() override;

private:
    bool shows(TextFieldViewMode mode) const;
    bool replace(TextRange range, const QString& replacement);
    void endEditing();

    QString m_text;
    QString m_placeholder;
    QFont m_font;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    Image m_background;
    bool m_secure = false;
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
    WeakRef<TextFieldDelegate> m_delegate;
    bool m_editing = false;
};

} // namespace platform::ui
