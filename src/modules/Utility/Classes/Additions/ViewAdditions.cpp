/*
 * Stateless helpers for views and controllers, in two namespaces. The functions that take a view
 * or controller check it for null first and then do nothing or return an empty value. Mail goes
 * one way only: the recipients, subject and body become one escaped address, which the application
 * opens.
 */
#include "modules/Utility/Classes/Additions/ViewAdditions.h"

#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QBuffer>
#include <QImage>
#include <QUrl>

#include <cmath>

namespace ViewAdditions {

using namespace platform::ui;

QString description(const View* view)
{
    if (!view)
        return QString();
    const Rect f = view->frame();
    return QStringLiteral("<%1: %2> ")
               .arg(QString::fromLatin1(view->metaObject()->className()))
               .arg(quintptr(view), 0, 16)
        + QString::asprintf("Frame: (%f, %f, %f, %f)\ttag:%d", f.x(), f.y(), f.width(), f.height(), view->tag());
}

void makeTextClear(View* view)
{
    if (!view)
        return;
    const Point c = view->center();
    view->setCenter(Point(std::ceil(c.x), std::ceil(c.y)));
    // Read again here because moving the centre also moves the origin. With x 10.25 and width 20.5
    // the centre 20.5 becomes 21, which puts x at 10.75; rounding up then gives x 11 and width 21.
    const Rect f = view->frame();
    view->setFrame(Rect(std::ceil(f.x()), std::ceil(f.y()), std::ceil(f.width()), std::ceil(f.height())));
}

Image screenshot(View* view)
{
    if (!view)
        return Image();
    // JPEG has no alpha channel, so the round trip is what makes the picture opaque.
    const QByteArray jpeg = Image(view->snapshot(1.0)).jpegData(1.0);
    return Image::fromData(jpeg);
}

} // namespace ViewAdditions

namespace ControllerAdditions {

using namespace platform::ui;

void presentViewControllerAnimated(ViewController* presenter, ViewController* controller)
{
    if (presenter && controller)
        presenter->presentViewController(controller, true);
}

void dismissViewControllerAnimated(ViewController* controller)
{
    if (controller)
        controller->dismissViewControllerAnimated(true);
}

bool canSendMail() { return false; }
bool canSendText() { return false; }

QString mailtoURL(const QStringList& recipients, const QString& subject, const QString& body)
{
    // The three-argument form of arg fills all places in one pass, so a "%2" typed in a recipient
    // or subject is not taken for a place marker.
    const QString text = QStringLiteral("mailto:%1?subject=%2&body=%3")
                             .arg(recipients.join(QLatin1Char(',')), subject, body);
    // Percent-escape as UTF-8, keeping the address syntax itself readable.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, ":?&=,@"));
}

void sendMailToRecipients(const QStringList& recipients, const QString& subject, const QString& body,
                          ViewController* fromViewController, const std::function<void(QObject*)>& setting)
{
    Q_UNUSED(fromViewController);
    Q_UNUSED(setting);  // only a composer would receive it
    // No composer on this platform: the mail application gets the address.
    Application::shared().openURL(mailtoURL(recipients, subject, body));
}

void sendMessageToRecipients(const QStringList& recipients, const QString& message,
                             ViewController* fromViewController)
{
    // The arguments go unused because canSendText is constantly false here.
    Q_UNUSED(recipients);
    Q_UNUSED(message);
    if (!fromViewController || !canSendText())
        return;
}

} // namespace ControllerAdditions
