#pragma once
// The sockets a test's own programs listen on: whether a local socket
// accepts yet, and ports of this machine held for the test's programs.
#include "support/ChildProcess.h"

#include <QString>

#include <functional>
#include <memory>

namespace testing_support {

// Whether a stream socket at this path accepts a connection now.
bool unixSocketAccepts(const QString& path);

// Starts `program` as a server of the test's own and waits up to `seconds`
// until its socket at `socketPath` accepts. Answers empty when it does, else
// why not (with what `log` reads of the server's log). The program, started
// or not, goes to `server`, which ends it.
QString startSocketServer(std::unique_ptr<BackgroundProgram>& server, const QString& program,
                          const QStringList& arguments, const ChildSetup& setup, const QString& socketPath,
                          int seconds, const std::function<QString()>& log);

// A port of this machine held for a test's own programs while the object
// lives. A socket of this process binds it with SO_REUSEADDR and never
// listens or reads, so the system hands the port to nobody else (neither to
// a bind to port 0 nor as an outgoing connection's own port), while a
// program given the port binds it too with SO_REUSEADDR: the sample service
// does, and so does the share's discovery. A program that ends and is
// started again on the port finds it still free for it. No two reservations
// of the machine, of any process, get the same port.
class ReservedPort {
public:
    // TCP on 127.0.0.1 (a local server's port), or UDP on every address of
    // the machine (a broadcast's port).
    enum Protocol { LocalTcp, AnyUdp };
    explicit ReservedPort(Protocol protocol);
    ~ReservedPort();
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    // The port; 0 when none could be had.
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace testing_support
