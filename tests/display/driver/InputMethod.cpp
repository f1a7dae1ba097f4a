#include "driver/InputMethod.h"

#include <QDir>
#include <QFile>

#include <signal.h>
#include <unistd.h>

namespace display {

namespace {

// Where Debian keeps the daemon's helpers.
const QString kMemoryConfig = QStringLiteral("/usr/libexec/ibus-memconf");

// The daemon's panel puts the first preloaded engine in charge when it
// starts: read through GLib's key-file settings from the private
// configuration, so that the machine's own settings are neither read nor
// changed. The Hangul engine starts in its Hangul mode (else it passes
// letters on as typed until its switch key).
QByteArray inputMethodSettings(const QString& engine)
{
    return QStringLiteral("[desktop/ibus/general]\n"
                          "preload-engines=['%1']\n"
                          "engines-order=['%1']\n"
                          "[org/freedesktop/ibus/engine/hangul]\n"
                          "initial-input-mode='hangul'\n")
        .arg(engine)
        .toUtf8();
}

} // namespace

QStringList InputMethod::environment() const
{
    return {
        QStringLiteral("DISPLAY=") + m_display,
        QStringLiteral("HOME=") + m_folder + QStringLiteral("/home"),
        QStringLiteral("XDG_CONFIG_HOME=") + m_folder + QStringLiteral("/config"),
        QStringLiteral("XDG_CACHE_HOME=") + m_folder + QStringLiteral("/cache"),
        QStringLiteral("XDG_DATA_HOME=") + m_folder + QStringLiteral("/data"),
        QStringLiteral("XDG_RUNTIME_DIR=") + m_folder + QStringLiteral("/runtime"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + m_folder + QStringLiteral("/runtime/bus"),
        QStringLiteral("GSETTINGS_BACKEND=keyfile"),
        // No accessibility bus for the panel's toolkit.
        QStringLiteral("NO_AT_BRIDGE=1"),
    };
}

WaitResult InputMethod::start(const QString& displayName)
{
    m_display = displayName;
    for (const char* sub : {"home", "config/glib-2.0/settings", "cache", "data", "runtime"})
        if (!QDir().mkpath(m_folder + QLatin1Char('/') + QLatin1String(sub)))
            return WaitResult::ranOut(QStringLiteral("no folder for the input method's files in ") + m_folder);
    QFile::setPermissions(m_folder + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile settings(m_folder + QStringLiteral("/config/glib-2.0/settings/keyfile"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(inputMethodSettings(m_engine)) < 0)
        return WaitResult::ranOut(QStringLiteral("the input method's settings could not be written"));
    settings.close();
    if (!QFile::exists(kMemoryConfig))
        return WaitResult::ranOut(
            QStringLiteral("no ibus (%1 is missing; scripts/bootstrap installs it)").arg(kMemoryConfig));

    // Its panel and daemon have their helpers started on request.
    m_bus = std::make_unique<testing_support::PrivateSessionBus>(m_folder + QStringLiteral("/runtime"), environment(),
                                                                 testing_support::PrivateSessionBus::Services::OnRequest);
    if (!m_bus->ready())
        return WaitResult::ranOut(QStringLiteral("no session bus for the input method: ") + m_bus->whyNot());

    testing_support::ChildSetup setup;
    setup.environment = environment();
    setup.errorsWithOutput = true;
    setup.standardOutputFile = m_folder + QStringLiteral("/ibus.log");
    if (!m_daemon.start(QStringLiteral("ibus-daemon"),
                        {QStringLiteral("--panel=/usr/libexec/ibus-ui-gtk3"),
                         QStringLiteral("--config=") + kMemoryConfig, QStringLiteral("--emoji-extension=disable"),
                         QStringLiteral("--verbose")},
                        setup))
        return WaitResult::ranOut(QStringLiteral("ibus-daemon could not be started"));
    // Its helpers share its process group: they end with it.
    m_daemonGroup = m_daemon.pid();
    if (!waitUntil([&] { return !(m_address = readAddress()).isEmpty() || !m_daemon.running(); }, 30)
        || m_address.isEmpty())
        return WaitResult::ranOut(QStringLiteral("ibus-daemon did not give its address within 30 s (see %1)")
                                      .arg(setup.standardOutputFile));
    // The panel puts the preloaded engine in charge as it starts; should it
    // not within a while, the engine is asked for as a person does at the
    // command line (which answers 1 even when it got its way).
    const auto inCharge = [&] { return engine() == m_engine || !m_daemon.running(); };
    bool came = waitUntil(inCharge, 10, 200);
    if (!came) {
        testing_support::ChildSetup command;
        command.environment = environment();
        command.standardOutputFile = m_folder + QStringLiteral("/engine-set.out");
        command.errorsWithOutput = true;
        (void)testing_support::runProgram(QStringLiteral("ibus"), {QStringLiteral("engine"), m_engine}, 15000, command);
        came = waitUntil(inCharge, 20, 200);
    }
    if (!came || !m_daemon.running())
        return WaitResult::ranOut(QStringLiteral("the %1 engine was not in charge within 30 s (see %2)")
                                      .arg(m_engine, setup.standardOutputFile));
    return WaitResult::met();
}

QString InputMethod::readAddress() const
{
    const QDir busFiles(m_folder + QStringLiteral("/config/ibus/bus"));
    for (const QString& name : busFiles.entryList(QDir::Files)) {
        for (const QString& line : completeLines(busFiles.filePath(name)))
            if (line.startsWith(QLatin1String("IBUS_ADDRESS=")))
                return line.mid(int(qstrlen("IBUS_ADDRESS=")));
    }
    return {};
}

QString InputMethod::engine() const
{
    testing_support::ChildSetup setup;
    setup.environment = environment();
    setup.standardOutputFile = m_folder + QStringLiteral("/engine.out");
    setup.errorsWithOutput = true;
    if (!testing_support::runProgram(QStringLiteral("ibus"), {QStringLiteral("engine")}, 10000, setup))
        return {};
    const QStringList lines = completeLines(setup.standardOutputFile);
    return lines.isEmpty() ? QString() : lines.first().trimmed();
}

QStringList InputMethod::clientEnvironment() const
{
    // The daemon's address is found where a desktop session keeps it, in
    // the configuration folder: Qt's ibus support reads it from there (the
    // address alone, in IBUS_ADDRESS, leaves it typing plain letters).
    return {QStringLiteral("QT_IM_MODULE=ibus"),
            QStringLiteral("XDG_CONFIG_HOME=") + m_folder + QStringLiteral("/config")};
}

bool InputMethod::owns(pid_t pid) const
{
    return m_daemonGroup > 0 && pid > 0 && ::getpgid(pid) == m_daemonGroup;
}

void InputMethod::stopGroup(Program& program)
{
    const pid_t group = program.pid();
    if (group <= 0)
        return;
    program.stop(10000);
    // What the program started and left behind (a helper, an engine, a
    // service the bus started) is in its group.
    ::kill(-group, SIGKILL);
}

void InputMethod::stop()
{
    stopGroup(m_daemon);
    m_daemonGroup = 0;
    m_bus.reset();
}

} // namespace display
