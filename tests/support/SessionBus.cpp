#include "support/SessionBus.h"

#include "support/Files.h"
#include "support/Sockets.h"

#include <QDir>


namespace testing_support {

namespace {

// A session bus listening on `socket`, open to every client of this user,
// with the session's service folders or none (nothing is started on a
// client's request).
QByteArray sessionBusConfiguration(const QString& socket, PrivateSessionBus::Services services)
{
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:path=%1</listen>\n"
                          "%2"
                          "  <auth>EXTERNAL</auth>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(socket.toHtmlEscaped(), services == PrivateSessionBus::Services::OnRequest
                                          ? QStringLiteral("  <standard_session_servicedirs/>\n")
                                          : QString())
        .toUtf8();
}

} // namespace

PrivateSessionBus::PrivateSessionBus(const QString& folder, const QStringList& environment, Services services)
    : m_folder(folder)
{
    const QString configuration = m_folder + QStringLiteral("/session-bus.conf");
    if (!QDir().mkpath(m_folder) || !writeFile(configuration, sessionBusConfiguration(socketPath(), services))) {
        m_whyNot = QStringLiteral("no folder for the session bus in ") + m_folder;
        return;
    }
    ChildSetup setup;
    // Nothing of the caller's own bus or display unless given.
    setup.unset = {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("DISPLAY")};
    setup.environment = environment;
    setup.standardOutputFile = m_folder + QStringLiteral("/session-bus.log");
    setup.errorsWithOutput = true;
    // Its own group keeps a Ctrl-C from it: it ends with the test instead.
    setup.ownProcessGroup = true;
    m_whyNot = startSocketServer(
        m_daemon, QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"), QStringLiteral("--nopidfile")},
        setup, socketPath(), 20,
        [&] { return QString::fromUtf8(readFile(setup.standardOutputFile).right(2000)); });
    m_ready = m_whyNot.isEmpty();
}

PrivateSessionBus::~PrivateSessionBus() = default;

} // namespace testing_support
