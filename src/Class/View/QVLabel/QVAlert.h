#pragma once
// A shortcut to the platform alert with one cancel button. Callable from any
// thread: the alert is shown through the main thread, queued, not waited for.
#include <QPointer>
#include <QString>

namespace platform::ui {
class AlertViewDelegate;
}

class QVAlert {
public:
    // The delegate is not owned; once `delegateGuard` is gone it is not
    // called (a delegate without a guard must outlive the alert).
    static void showWithTitle(const QString& title, platform::ui::AlertViewDelegate* delegate, const QString& message,
                              const QString& cancelButtonTitle, QObject* delegateGuard = nullptr);
};
