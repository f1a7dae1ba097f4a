#pragma once
// Alerts and action sheets built button by button, each button with the
// block run when it is tapped (index and title). They are their own
// delegates; setDelegate() is ignored.
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"

#include <functional>
#include <vector>

using M9ButtonCallback = std::function<void(int index, const QString& title)>;

class M9AlertView : public platform::ui::AlertView, public platform::ui::AlertViewDelegate {
    Q_OBJECT
public:
    M9AlertView(const QString& title, const QString& message);
    ~M9AlertView() override;

    // The new button's index; -1 for a null title (no button is added).
    int addButtonWithTitle(const QString& title, M9ButtonCallback callback = {});
    int addCancelButtonWithTitle(const QString& title, M9ButtonCallback callback = {});
    void setDelegate(platform::ui::AlertViewDelegate* delegate, QObject* guard = nullptr) override;
    int callbackCount() const { return int(m_callbacks.size()); }

    void alertViewClickedButtonAtIndex(platform::ui::AlertView* alert, int index) override;
    // A cancel by the system counts as a tap on the cancel button.
    void alertViewCancel(platform::ui::AlertView* alert) override;

private:
    std::vector<M9ButtonCallback> m_callbacks;
};

class M9ActionSheet : public platform::ui::ActionSheet, public platform::ui::ActionSheetDelegate {
    Q_OBJECT
public:
    explicit M9ActionSheet(const QString& title);
    ~M9ActionSheet() override;

    int addButtonWithTitle(const QString& title, M9ButtonCallback callback = {});
    int addCancelButtonWithTitle(const QString& title, M9ButtonCallback callback = {});
    int addDestructiveButtonWithTitle(const QString& title, M9ButtonCallback callback = {});
    void setDelegate(platform::ui::ActionSheetDelegate* delegate, QObject* guard = nullptr) override;
    // In the key window, else the first window of the normal level, else in none.
    void show();

    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet* sheet, int index) override;
    void actionSheetCancel(platform::ui::ActionSheet* sheet) override;

private:
    std::vector<M9ButtonCallback> m_callbacks;
};
