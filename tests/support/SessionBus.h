#pragma once
// A session bus of a test's own (dbus-daemon), its socket in a folder the
// test gives: no other program's bus is reached by what the test starts on
// it. By default it starts no service on request (no service folders are
// read), so that a program asking for one (the accessibility bus, a
// settings service) gets "no such service" at once instead of a process of
// the machine's desktop; a desktop that needs its services started on
// request (an input method's panel) asks for them. It ends, with its
// process group (and the services it started), with the object; the daemon
// and those services end too when the test's process ends any other way (a
// Ctrl-C, a crash, a SIGKILL: support/ProcessReaper.h).
#include "support/ChildProcess.h"

#include <QString>

#include <memory>

namespace testing_support {

class PrivateSessionBus {
public:
    enum class Services { None, OnRequest };
    // Its socket "bus", its configuration and its log go into `folder`
    // (made when missing); `environment`: "NAME=value" entries it runs with.
    explicit PrivateSessionBus(const QString& folder, const QStringList& environment = {},
                               Services services = Services::None);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Whether it accepts clients; whyNot() says why not.
    bool ready() const { return m_ready; }
    QString whyNot() const { return m_whyNot; }
    // What a client is given in DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return QStringLiteral("unix:path=") + socketPath(); }
    QString socketPath() const { return m_folder + QStringLiteral("/bus"); }

private:
    QString m_folder;
    std::unique_ptr<BackgroundProgram> m_daemon;
    bool m_ready = false;
    QString m_whyNot;
};

} // namespace testing_support
