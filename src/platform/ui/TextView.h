#pragma once
// A scrolling, wrapping multi-line text, editable unless switched off, with
// a delegate that is asked before editing and changes and told after them.
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace platform::ui {

class TextView;
struct TextRange;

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

class TextView : public ScrollView {
    Q_OBJECT
public:
    explicit TextView(const Rect& frame = Rect());
    ~TextView() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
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

    // Not owned; with a guard, a delegate whose guard is gone is not asked.
    void setTextDelegate(TextViewDelegate* delegate, QObject* guard = nullptr);
    TextViewDelegate* textDelegate() const;

    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const QString& text) override;
    void deleteBackward() override;
    void returnKeyPressed() override { insertText(QStringLiteral("\n")); }

    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const Rect& rect) override;
    QString accessibleText() const override { return m_text; }

    static constexpr double kPadding = 8;

protected:
    void didLoseFirstResponder() override;

private:
    void replace(int location, int length, const QString& replacement);
    void updateContentSize();

    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_editable = true;
    bool m_editing = false;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    WeakRef<TextViewDelegate> m_textDelegate;
};

} // namespace platform::ui
