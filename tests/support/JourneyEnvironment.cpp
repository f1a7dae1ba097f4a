/*
 * Builds one journey's private surroundings in a fixed order: folders, then the session bus, then
 * the sound server, which is given the address of the bus. A failure is recorded as text in
 * m_whyNot, and ready() means that this text is empty. entries() describes the result as
 * environment entries; the constructor uses it for the bus, and apply() merges it into the
 * ChildSetup a program is started with.
 */
#include "support/JourneyEnvironment.h"

#include <QDir>
#include <QFile>

namespace testing_support {

JourneyEnvironment::JourneyEnvironment(const QString& folder) : m_folder(folder)
{
    if (m_folder.isEmpty()) {
        // sound() dereferences m_sound unchecked, so an early return has to create the server too.
        m_sound = std::make_unique<PrivateSoundServer>();
        m_whyNot = QStringLiteral("no folder for the journey's own files");
        return;
    }
    for (const QString& sub : {QStringLiteral("/home/.config"), QStringLiteral("/home/.cache"),
                               QStringLiteral("/home/.local/share"), QStringLiteral("/home/.local/state"),
                               QStringLiteral("/runtime")})
        if (!QDir().mkpath(m_folder + sub)) {
            m_sound = std::make_unique<PrivateSoundServer>();
            m_whyNot = QStringLiteral("no folder for the journey's own files in ") + m_folder;
            return;
        }
    // A runtime folder is its user's alone.
    QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The bus runs in the journey's own home, as its programs do.
    QStringList busEnvironment;
    // m_bus and m_sound are still null here, so entries() gives only the folders and the discovery
    // port, which was reserved before the constructor's body began.
    for (const QString& entry : entries())
        if (!entry.startsWith(QLatin1String("DBUS_SESSION_BUS_ADDRESS=")) && !entry.startsWith(QLatin1String("PULSE_")))
            busEnvironment << entry;
    m_bus = std::make_unique<PrivateSessionBus>(runtimeFolder(), busEnvironment);
    // The sound server takes its name on the journey's bus.
    m_sound = std::make_unique<PrivateSoundServer>(m_bus->ready() ? m_bus->address() : QString());
    // The bus is asked first: without it the sound server was started with no bus address, and the
    // earlier failure is the one to report.
    if (!m_bus->ready())
        m_whyNot = QStringLiteral("no session bus of the journey's own: ") + m_bus->whyNot();
    else if (!m_sound->ready())
        m_whyNot = QStringLiteral("no sound server of the journey's own: ") + m_sound->whyNot();
    else if (discoveryPort() <= 0)
        m_whyNot = QStringLiteral("no free UDP port for the journey's discovery");
}

// Members go in reverse order of declaration, so the sound server ends before the bus it was
// given.
JourneyEnvironment::~JourneyEnvironment() = default;

QStringList JourneyEnvironment::entries() const
{
    QStringList own{
        QStringLiteral("HOME=") + home(),
        QStringLiteral("XDG_CONFIG_HOME=") + home() + QStringLiteral("/.config"),
        QStringLiteral("XDG_CACHE_HOME=") + home() + QStringLiteral("/.cache"),
        QStringLiteral("XDG_DATA_HOME=") + home() + QStringLiteral("/.local/share"),
        QStringLiteral("XDG_STATE_HOME=") + home() + QStringLiteral("/.local/state"),
        QStringLiteral("XDG_RUNTIME_DIR=") + runtimeFolder(),
        QString::fromLatin1(kDiscoveryPortVariable) + QLatin1Char('=') + QString::number(discoveryPort()),
    };
    if (m_bus)
        own << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + m_bus->address();
    if (m_sound)
        own << QStringLiteral("PULSE_SERVER=") + m_sound->address();
    return own;
}

QStringList JourneyEnvironment::callersOwn()
{
    // Names that entries() sets itself, such as XDG_RUNTIME_DIR and PULSE_SERVER, are not listed,
    // because there the new entry replaces the inherited one.
    return {
        QStringLiteral("DISPLAY"),          QStringLiteral("WAYLAND_DISPLAY"),    QStringLiteral("XAUTHORITY"),
        QStringLiteral("SESSION_MANAGER"),  QStringLiteral("PULSE_RUNTIME_PATH"), QStringLiteral("PULSE_COOKIE"),
        QStringLiteral("PULSE_SINK"),       QStringLiteral("PULSE_SOURCE"),       QStringLiteral("PIPEWIRE_REMOTE"),
        QStringLiteral("PIPEWIRE_RUNTIME_DIR"), QStringLiteral("IBUS_ADDRESS"),   QStringLiteral("QT_IM_MODULE"),
        QStringLiteral("XDG_SESSION_ID"),   QStringLiteral("XDG_SEAT"),           QStringLiteral("XDG_VTNR"),
    };
}

void JourneyEnvironment::apply(ChildSetup& setup) const
{
    // Later entries of a name replace earlier ones: the setup's own come last.
    setup.environment = entries() + setup.environment;
    // The child's environment is built by removing first and adding afterwards, so a "DISPLAY=:7"
    // in the setup's own entries still reaches the program although DISPLAY is listed here.
    setup.unset += callersOwn();
}

} // namespace testing_support
