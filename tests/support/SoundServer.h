#pragma once
// A PulseAudio server of a test's own, with a null sink (the sound goes
// nowhere) and a socket in a folder of its own, for tests that listen to what
// a player or the client plays. No configuration of the system or the user
// is read; it stays up while idle and ends with the object, or with the
// test's process when that ends any other way (a Ctrl-C, a crash, a SIGKILL:
// support/ProcessReaper.h).
#include "support/ChildProcess.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testing_support {

class PrivateSoundServer {
public:
    // It takes its name on the session bus at `busAddress` (a bus of the
    // test's own), on none when empty: never on the caller's, where a second
    // server would find the name taken and end.
    explicit PrivateSoundServer(const QString& busAddress = {});
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Whether it accepts clients; whyNot() says why not.
    bool ready() const { return m_ready; }
    QString whyNot() const { return m_whyNot; }
    // What a client is given in PULSE_SERVER.
    QString address() const { return QStringLiteral("unix:") + socketPath(); }
    // The runtime folder a client is given in XDG_RUNTIME_DIR, so that it
    // finds no other sound server (libmpv tries PipeWire first).
    QString runtimeFolder() const { return m_folder.filePath(QStringLiteral("run")); }

    // The streams of the process `pid` that play now (uncorked), as
    // `pactl list sink-inputs` lists them; -1 when pactl could not answer.
    int playingStreams(long long pid) const;

private:
    QString socketPath() const { return runtimeFolder() + QStringLiteral("/native"); }
    QString logFile() const { return m_folder.filePath(QStringLiteral("server.log")); }
    QString serverLog() const;

    QTemporaryDir m_folder;
    std::unique_ptr<BackgroundProgram> m_server;
    bool m_ready = false;
    QString m_whyNot;
};

} // namespace testing_support
