#pragma once
// Shortcuts on views and view controllers: a description with the frame and
// tag, whole-point frames, an opaque picture of a view, presentation and
// dismissal without a completion, and mail or text-message composition.
// This platform has no mail or message composer: mail always opens a
// "mailto:" address through the application, and text messages are not
// available (nothing happens).
#include "platform/ui/Image.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform::ui {
class View;
class ViewController;
}

namespace ViewAdditions {

// The view's class name followed by "Frame: (x, y, w, h)\ttag:n".
QString description(const platform::ui::View* view);
// Moves the centre and then the frame onto whole points.
void makeTextClear(platform::ui::View* view);
// The view's bounds at one pixel per point, passed through JPEG at full quality (opaque).
platform::ui::Image screenshot(platform::ui::View* view);

} // namespace ViewAdditions

namespace ControllerAdditions {

void presentViewControllerAnimated(platform::ui::ViewController* presenter, platform::ui::ViewController* controller);
void dismissViewControllerAnimated(platform::ui::ViewController* controller);
// Whether the device can send mail or text messages from a composer (never here).
bool canSendMail();
bool canSendText();

// The "mailto:" address used when no composer is available.
QString mailtoURL(const QStringList& recipients, const QString& subject, const QString& body);
// With a controller and a composer available a composer would be presented;
// here the "mailto:" address is opened through the application.
void sendMailToRecipients(const QStringList& recipients, const QString& subject, const QString& body,
                          platform::ui::ViewController* fromViewController = nullptr,
                          const std::function<void(QObject* composer)>& setting = {});
// Nothing without a controller or without a message composer.
void sendMessageToRecipients(const QStringList& recipients, const QString& message,
                             platform::ui::ViewController* fromViewController);

} // namespace ControllerAdditions
