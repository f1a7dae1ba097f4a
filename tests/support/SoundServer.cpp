/*
 * The constructor lays out private folders, starts pulseaudio in them through startSocketServer
 * and keeps the reason when that fails; an empty reason is what makes the server ready. Stream
 * counts come from running pactl against its socket, with the listing written to a file in the
 * same temporary folder and parsed line by line.
 */
#include "support/SoundServer.h"

#include "support/Files.h"
#include "support/Sockets.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace testing_support {

PrivateSoundServer::PrivateSoundServer(const QString& busAddress)
{
    const QString runtime = runtimeFolder();
    // The runtime folder is narrowed to its owner (0700), as the XDG rules ask of XDG_RUNTIME_DIR.
    if (!m_folder.isValid() || !QDir().mkpath(runtime) || !QDir().mkpath(m_folder.filePath(QStringLiteral("home")))
        || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_whyNot = QStringLiteral("no private folder for it");
        return;
    }
    const QString home = m_folder.filePath(QStringLiteral("home"));
    ChildSetup setup;
    setup.environment = {QStringLiteral("HOME=") + home, QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
                         QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config")};
    // No bus but the one given (nor one reached through the caller's display).
    setup.unset = {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("DISPLAY")};
    if (!busAddress.isEmpty())
        setup.environment << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + busAddress;
    // With -n no default script is loaded, so the sink and the socket module must be named here.
    // Staying undaemonized keeps the server the very process that m_server holds, and anonymous
    // access spares clients the cookie.
    m_whyNot = startSocketServer(
        m_server, QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
         QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=file:") + logFile(), QStringLiteral("-L"),
         QStringLiteral("module-null-sink"), QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socketPath()},
        setup, socketPath(), 10, [this] { return serverLog(); });
    m_ready = m_whyNot.isEmpty();
}

PrivateSoundServer::~PrivateSoundServer() = default;

QString PrivateSoundServer::serverLog() const
{
    const QByteArray log = readFile(logFile());
    return log.isEmpty() ? QStringLiteral("(no log)") : QString::fromUtf8(log.right(2000));
}

int PrivateSoundServer::playingStreams(long long pid) const
{
    if (!m_ready)
        return -1;
    const QString listing = m_folder.filePath(QStringLiteral("sink-inputs.txt"));
    ChildSetup setup;
    // The C locale keeps pactl's labels untranslated; the patterns below match the English words.
    setup.environment = {QStringLiteral("PULSE_SERVER=") + address(), QStringLiteral("LC_ALL=C")};
    setup.standardOutputFile = listing;
    if (!runProgram(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")}, 10000, setup))
        return -1;
    // One block a stream, each led by its "Sink Input #N" line.
    static const QRegularExpression corked(QStringLiteral("^\\s*Corked:\\s*(\\S+)"));
    static const QRegularExpression process(QStringLiteral("^\\s*application\\.process\\.id = \"(\\d+)\""));
    int playing = 0;
    bool inStream = false;
    bool uncorked = false;
    long long owner = -1;
    // Judges the block just read, once its lines are all in. Before the first header inStream is
    // false, so nothing is counted.
    const auto endStream = [&] {
        if (inStream && uncorked && owner == pid)
            ++playing;
    };
    // For pid 42, blocks with Corked "no" and process 42, "yes" and 42, then "no" and 7 give 1.
    for (const QString& line : QString::fromUtf8(readFile(listing)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Sink Input #"))) {
            endStream();
            inStream = true;
            uncorked = false;
            // Reset so that a stream listing no process id isn't credited to the previous block's
            // owner.
            owner = -1;
        } else if (const auto match = corked.match(line); match.hasMatch()) {
            uncorked = match.captured(1) == QLatin1String("no");
        } else if (const auto match = process.match(line); match.hasMatch()) {
            owner = match.captured(1).toLongLong();
        }
    }
    // The last block has no header after it to close it.
    endStream();
    return playing;
}

} // namespace testing_support
