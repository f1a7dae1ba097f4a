#pragma once
// An alert: a title, a message, buttons by index (the cancel button first
// when given) and optional text fields, shown as an overlay in a window of
// its own above the page. Pressing a button tells the delegate the index and
// dismisses the alert.
#include "platform/ui/KeptDrawing.h"
#include "platform/ui/OverlayPanel.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {

class AlertView;
class Label;
class TextField;

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView* alert, int index) { Q_UNUSED(alert); Q_UNUSED(index); }
    virtual void alertViewCancel(AlertView* alert) { Q_UNUSED(alert); }
    virtual void willPresentAlertView(AlertView* alert) { Q_UNUSED(alert); }
    virtual void didPresentAlertView(AlertView* alert) { Q_UNUSED(alert); }
    virtual void alertViewWillDismissWithButtonIndex(AlertView* alert, int index)
    {
        Q_UNUSED(alert); Q_UNUSED(index);
    }
    virtual void alertViewDidDismissWithButtonIndex(AlertView* alert, int index)
    {
        Q_UNUSED(alert); Q_UNUSED(index);
    }
};

class AlertView : public OverlayPanel {
    Q_OBJECT
public:
    // The delegate is not owned; with a guard it is not called once the guard is gone.
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate = nullptr,
              QObject* guard = nullptr, const QString& cancelButtonTitle = QString(),
              const QStringList& otherButtonTitles = {});
    ~AlertView() override;

    QString message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; setNeedsLayout(); }
    virtual void setDelegate(AlertViewDelegate* delegate, QObject* guard = nullptr);
    AlertViewDelegate* delegate() const;
    AlertViewStyle alertViewStyle() const { return m_style; }
    void setAlertViewStyle(AlertViewStyle style) { m_style = style; }
    // The text fields of the input styles (0 login or text, 1 password); null otherwise.
    TextField* textFieldAtIndex(int index);

    void show();

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const Rect& rect) override;
    static constexpr double kWidth = 284;

protected:
    void buttonPressed(int index) override;
    void willDismiss(int index) override;
    void didDismiss(int index) override;

private:
    void makeFields();

    QString m_message;
    WeakRef<AlertViewDelegate> m_delegate;
    AlertViewStyle m_style = AlertViewStyle::Default;
    Label* m_titleLabel = nullptr;
    Label* m_messageLabel = nullptr;
    std::vector<TextField*> m_fields;
    KeptDrawing m_panelFill;
    KeptDrawing m_panelBorder;
};

} // namespace platform::ui
