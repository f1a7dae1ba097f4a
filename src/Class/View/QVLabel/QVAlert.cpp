#include "Class/View/QVLabel/QVAlert.h"

#include "platform/foundation/MainThread.h"
#include "platform/ui/AlertView.h"

void QVAlert::showWithTitle(const QString& title, platform::ui::AlertViewDelegate* delegate, const QString& message,
                            const QString& cancelButtonTitle, QObject* delegateGuard)
{
    // The guard is read on the main thread, where its owner lives; an alert
    // whose delegate went before it could be shown is shown without one.
    const bool guarded = delegateGuard != nullptr;
    QPointer<QObject> guard(delegateGuard);
    platform::mainthread::async([=] {
        platform::ui::AlertViewDelegate* d = guarded && !guard ? nullptr : delegate;
        auto* alert = new platform::ui::AlertView(title, message, d, guard.data(), cancelButtonTitle);
        alert->show();
    });
}
