/*
 * Notices when input has stopped and then has memory given back, using one pending check instead
 * of a timer restarted on every event. Input normally just stores its time; when the check fires,
 * due() compares that time with the interval and waits longer or rests. After a rest no check is
 * pending until new input arms one.
 */
#include "platform/ui/RestWatch.h"

#include "platform/foundation/FreeMemory.h"
#include "platform/foundation/IdleTimer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Logging.h"
#include "platform/ui/OnSignal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <csignal>

namespace platform::ui {

namespace {
// Moves and releases count as well as presses, so a long drag keeps the rest away.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}
} // namespace

RestWatch::RestWatch(double interval) : m_interval(interval), m_lastInput(Scheduler::shared().now())
{
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
    arm(m_interval);
}

RestWatch::~RestWatch()
{
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // The check's callback captures this, so it must not outlive the watch.
    Scheduler::shared().cancelOwner(m_guard.ref());
}

bool RestWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here: a look at its type and,
    // for input, the time of it; the one pending check is left as it is.
    if (isUserInput(event->type())) {
        m_lastInput = Scheduler::shared().now();
        // After a rest, or when no check is pending, nothing would call due() again, so this input
        // has to arm one.
        if (m_rested || !Scheduler::shared().isScheduled(m_check)) {
            m_rested = false;
            arm(m_interval);
        }
    }
    // The base filter returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void RestWatch::arm(double delay)
{
    m_check = Scheduler::shared().schedule(delay, [this] { due(); }, m_guard.ref());
}

void RestWatch::due()
{
    const double quiet = Scheduler::shared().now() - m_lastInput;
    // Input arrived after the check was set, so only the remainder is waited out: with an interval
    // of 60 and the last input 45 seconds ago, the next check comes in 15.
    if (quiet < m_interval) {
        arm(m_interval - quiet);
        return;
    }
    // Looks again a full interval later, so the rest can come up to one interval after the idle
    // timer is enabled again.
    if (platform::idletimer::isDisabled()) {
        arm(m_interval);
        return;
    }
    rest();
}

void RestWatch::restNow()
{
    // A check left pending could bring a second rest with no input in between.
    Scheduler::shared().cancel(m_check);
    rest();
}

void RestWatch::restOnSignal()
{
    QPointer<RestWatch> self(this);
    runOnSignal(SIGRTMIN + 1, [self] {
        if (self)
            self->restNow();
    });
}

void RestWatch::rest()
{
    m_rested = true;
    ++m_rests;
    qCInfo(lcUi) << "at rest: giving back what is not shown";
    Application::shared().receiveMemoryWarning();
    Scheduler::shared().schedule(kReturnDelay, [] { platform::memory::returnFreeMemory(); }, m_guard.ref());
}

} // namespace platform::ui
