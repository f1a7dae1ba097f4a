/*
 * Scope guards change process-wide state when built and put it back when destroyed, so guards of
 * one kind must nest; two polling waits stand beside them, one serving the main thread's events
 * and one not.
 */
#include "support/TestEnvironment.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <ctime>

namespace testing_support {

TemporaryHome::TemporaryHome()
{
    m_previous = platform::folders::home();
    platform::folders::setHome(m_dir.path());
}

TemporaryHome::~TemporaryHome()
{
    platform::folders::setHome(m_previous);
}

DeviceTimeZone::DeviceTimeZone(const char* zone) : m_saved(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    // The C library keeps its zone data until tzset rereads TZ.
    tzset();
}

DeviceTimeZone::~DeviceTimeZone()
{
    // A null value means TZ was unset, which differs from set but empty.
    if (m_saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", m_saved);
    tzset();
}

VirtualTime::VirtualTime(double epochSeconds)
{
    platform::Scheduler::shared().useVirtualTime(epochSeconds);
}

VirtualTime::~VirtualTime()
{
    // Goes back to real time, whatever clock was in use before.
    platform::Scheduler::shared().useRealTime();
}

void VirtualTime::advance(double seconds)
{
    platform::Scheduler::shared().advance(seconds);
}

bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is asked before the limit, so one already true succeeds even with a limit of
    // 0.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

bool blockUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::usleep(500); // the poll of the witness, not a wait of its own
    }
    return true;
}

} // namespace testing_support
