#include "support/SessionBus.h"

#include "support/Files.h"
#include "support/Sockets.h"

#include <QDir>

#include <chrono>
#include <thread>

namespace testing_support {

namespace {

// A session bus listening on `socket`, open to every client of this user,
// with no service folders: nothing is started on a client's request.
QByteArray sessionBusConfiguration(const QString& socket)
{
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:path=%1</listen>\n"
                          "  <auth>EXTERNAL</auth>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(socket.toHtmlEscaped())
        .toUtf8();
}

} // namespace

PrivateSessionBus::PrivateSessionBus(const QString& folder, const QStringList& environment) : m_folder(folder)
{
    const QString configuration = m_folder + QStringLiteral("/session-bus.conf");
    if (!QDir().mkpath(m_folder) || !writeFile(configuration, sessionBusConfiguration(socketPath()))) {
        m_whyNot = QStringLiteral("no folder for the session bus in ") + m_folder;
        return;
    }
    ChildSetup setup;
    // Nothing of the caller's own bus or display unless given.
    setup.unset = {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("DISPLAY")};
    setup.environment = environment;
    setup.standardOutputFile = m_folder + QStringLiteral("/session-bus.log");
    setup.errorsWithOutput = true;
    setup.ownProcessGroup = true;
    m_daemon = std::make_unique<BackgroundProgram>(
        QStringLiteral("dbus-daemon"),
        QStringList{QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile")},
        setup);
    if (!m_daemon->started()) {
        m_whyNot = QStringLiteral("the program dbus-daemon could not be started (not installed?)");
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!m_daemon->running()) {
            m_whyNot = QStringLiteral("dbus-daemon ended at its start: ")
                + QString::fromUtf8(readFile(setup.standardOutputFile).right(2000));
            return;
        }
        if (unixSocketAccepts(socketPath())) {
            m_ready = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_whyNot = QStringLiteral("dbus-daemon opened no socket in 20 s (see %1)").arg(setup.standardOutputFile);
}

PrivateSessionBus::~PrivateSessionBus() = default;

} // namespace testing_support
