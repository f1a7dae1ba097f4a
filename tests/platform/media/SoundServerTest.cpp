// The movie player's sound on a real sound server: a PulseAudio server the
// test starts for itself, with a null sink (the sound goes nowhere) and a
// socket in a folder of its own. Where the server cannot start on this
// machine, the test is skipped and says why.
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayer.h"
#include "support/ChildProcess.h"
#include "support/MediaClips.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

using namespace platform::media;

namespace {

// A PulseAudio server of the test's own. No configuration of the system or
// the user is read (-n); the modules are named here; it stays up while idle.
class PrivateSoundServer {
public:
    PrivateSoundServer()
    {
        const QString runtime = runtimeFolder();
        if (!m_folder.isValid() || !QDir().mkpath(runtime) || !QDir().mkpath(m_folder.filePath(QStringLiteral("home")))
            || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            m_whyNot = QStringLiteral("no private folder for it");
            return;
        }
        const QString home = m_folder.filePath(QStringLiteral("home"));
        testing_support::ChildSetup setup;
        setup.environment = {QStringLiteral("HOME=") + home, QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
                             QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config")};
        m_server = std::make_unique<testing_support::BackgroundProgram>(
            QStringLiteral("pulseaudio"),
            QStringList{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=file:") + logFile(),
                        QStringLiteral("-L"), QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socketPath()},
            setup);
        if (!m_server->started()) {
            m_whyNot = QStringLiteral("the program pulseaudio could not be started (not installed?)");
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!m_server->running()) {
                m_whyNot = QStringLiteral("pulseaudio ended at its start: ") + serverLog();
                return;
            }
            if (accepts()) {
                m_ready = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_whyNot = QStringLiteral("pulseaudio opened no socket in 10 s: ") + serverLog();
    }

    bool ready() const { return m_ready; }
    QString whyNot() const { return m_whyNot; }
    // What a client is given in PULSE_SERVER.
    QString address() const { return QStringLiteral("unix:") + socketPath(); }
    QString runtimeFolder() const { return m_folder.filePath(QStringLiteral("run")); }

private:
    QString socketPath() const { return runtimeFolder() + QStringLiteral("/native"); }
    QString logFile() const { return m_folder.filePath(QStringLiteral("server.log")); }
    QString serverLog() const
    {
        QFile log(logFile());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(2000)) : QStringLiteral("(no log)");
    }
    bool accepts() const
    {
        const QByteArray path = QFile::encodeName(socketPath());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        return connected;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<testing_support::BackgroundProgram> m_server;
    bool m_ready = false;
    QString m_whyNot;
};

// Sets environment variables for its life and puts the old values back.
class EnvironmentForSound {
public:
    EnvironmentForSound(std::initializer_list<std::pair<const char*, QString>> values)
    {
        for (const auto& [name, value] : values) {
            m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, QFile::encodeName(value));
        }
    }
    ~EnvironmentForSound()
    {
        for (const Saved& saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> m_saved;
};

} // namespace

TEST(MoviePlayerOnASoundServer, OpensItsSoundThereAndTheSoundMovesToTheNormalEnd)
{
    ASSERT_TRUE(testing_support::MediaClips::shared().ok) << "ffmpeg could not make the test clips";
    PrivateSoundServer server;
    if (!server.ready())
        GTEST_SKIP() << "no sound server of the test's own on this machine: " << server.whyNot().toStdString();
    // The player tries PulseAudio first: PULSE_SERVER names this server, and
    // the private runtime folder hides the machine's own (or a PipeWire
    // desktop's, which answers as PulseAudio), so this server alone is reached.
    EnvironmentForSound environment{{"PULSE_SERVER", server.address()}, {"XDG_RUNTIME_DIR", server.runtimeFolder()}};
    // Sound only: the picture plays no part here.
    MoviePlayer::setOutputs({false, true});
    QList<int> finishes;
    {
        MoviePlayer player;
        platform::ObserverToken finish = platform::NotificationCenter::defaultCenter().addObserver(
            MoviePlayerPlaybackDidFinishNotification, &player, [&](const platform::Notification& note) {
                finishes << note.userInfo.value(MoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt();
            });
        player.setContentURL(QUrl::fromLocalFile(testing_support::MediaClips::shared().mp4));
        const auto heard = [&] { return player.audioPosition(); };
        EXPECT_TRUE(testing_support::runUntil(
            [&] { return player.audioOutputName() == QLatin1String("pulse") && heard() > 0.2; }, 15000))
            << "sound output \"" << player.audioOutputName().toStdString() << "\" at " << heard() << " s";
        const double first = heard();
        EXPECT_TRUE(testing_support::runUntil([&] { return heard() > first + 0.3; }, 5000))
            << "the sound stayed at " << first << " s";
        EXPECT_TRUE(testing_support::runUntil([&] { return !finishes.isEmpty(); }, 15000));
    }
    MoviePlayer::setOutputs(MoviePlayerOutputs::defaults());
    EXPECT_EQ(finishes, QList<int>{int(MovieFinishReason::PlaybackEnded)});
}
