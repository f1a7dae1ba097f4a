#pragma once
// A scrolling, wrapping multi-line text, editable unless switched off, with
// a delegate that is asked before editing and changes and told after them.
// While it edits, a caret blinks where a click put it, keys move it across
// the lines and select, typed or pasted text takes the selection's place
// once the delegate agrees to the range it replaces, and the view scrolls to
// keep the caret in sight; a drag then selects instead of scrolling.
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/TouchOutsets.h"

namespace platform::ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView* view) { Q_UNUSED(view); return true; }
    virtual void textViewDidBeginEditing(TextView* view) { Q_UNUSED(view); }
    virtual bool textViewShouldEndEditing(TextView* view) { Q_UNUSED(view); return true; }
    virtual void textViewDidEndEditing(TextView* view) { Q_UNUSED(view); }
    virtual bool shouldChangeTextInRange(TextView* view, int location, int length, const QString& replacement)
    {
        Q_UNUSED(view); Q_UNUSED(location); Q_UNUSED(length); Q_UNUSED(replacement); return true;
    }
    virtual void textViewDidChange(TextView* view) { Q_UNUSED(view); }
};

class TextView : public ScrollView, private TextEditorClient {
    Q_OBJECT
public:
    explicit TextView(const Rect& frame = Rect());
    ~TextView() override;

    QString text() const { return m_editor.text(); }
    void setText(const QString& text);
    QFont font() const { return m_editor.font(); }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    bool isEditing() const { return m_editing; }

    // How far beyond its bounds the view takes touches (see TouchOutsets):
    // a text view drawn on a larger box sets the box's margins here.
    EdgeInsets touchOutsets() const { return m_touchOutsets.insets(); }
    void setTouchOutsets(const EdgeInsets& outsets) { m_touchOutsets.setInsets(outsets); }
    bool pointInside(Point point, const Event* event = nullptr) const override;

    // Not owned; with a guard, a delegate whose guard is gone is not asked.
    void setTextDelegate(TextViewDelegate* delegate, QObject* guard = nullptr);
    TextViewDelegate* textDelegate() const;

    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const QString& text) override;
    void commitText(const QString& text, int replacementStart, int replacementLength) override;
    void deleteBackward() override;
    void returnKeyPressed() override { insertText(QStringLiteral("\n")); }
    bool keyPressed(const QKeyEvent& event) override;
    void setMarkedText(const QString& text, int cursor) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    std::optional<Rect> blinkingCaret() const override { return m_editor.blinkingCaret(); }
    // The caret and selection while editing.
    const TextEditing& editing() const { return m_editor.editing(); }

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const Rect& rect) override;
    QString accessibleText() const override { return text(); }

    static constexpr double kPadding = 8;

protected:
    void didLoseFirstResponder() override;
    bool panShouldBegin() const override;

private:
    void updateContentSize();
    Point layoutPoint(const Touch* touch) const;
    // Where a press puts the caret: a press beyond the bounds as at their nearest point.
    Point pressPoint(const Touch* touch) const;

    bool textEditorShouldReplace(TextRange range, const QString& replacement) override;
    void textEditorDidChange() override;
    void textEditorDidMoveCaret() override;
    Point textEditorOrigin() const override { return Point(kPadding, kPadding); }

    TextEditor m_editor;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_editable = true;
    bool m_editing = false;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    WeakRef<TextViewDelegate> m_textDelegate;
    TouchOutsets m_touchOutsets;
    // A press on the text while editing: a drag from it selects.
    bool m_pressing = false;
};

} // namespace platform::ui
