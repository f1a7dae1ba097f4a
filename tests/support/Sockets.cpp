#include "support/Sockets.h"

#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace testing_support {

bool unixSocketAccepts(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

QString startSocketServer(std::unique_ptr<BackgroundProgram>& server, const QString& program,
                          const QStringList& arguments, const ChildSetup& setup, const QString& socketPath,
                          int seconds, const std::function<QString()>& log)
{
    server = std::make_unique<BackgroundProgram>(program, arguments, setup);
    if (!server->started())
        return QStringLiteral("the program %1 could not be started (not installed?)").arg(program);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!server->running())
            return QStringLiteral("%1 ended at its start: %2").arg(program, log());
        if (unixSocketAccepts(socketPath))
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return QStringLiteral("%1 opened no socket in %2 s: %3").arg(program).arg(seconds).arg(log());
}

ReservedPort::ReservedPort(Protocol protocol)
{
    // Not inherited by the programs started: the port is this process's to hold.
    m_socket = ::socket(AF_INET, (protocol == LocalTcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return;
    int yes = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(protocol == LocalTcp ? INADDR_LOOPBACK : INADDR_ANY);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // A UDP port is had without SO_REUSEADDR, so that the system hands out
    // one no socket holds, not even a reservation of another process (two
    // UDP sockets that both ask for the option share a port: a bind to port
    // 0 with it may get one held that way). The option is set once the port
    // is had: a program given it binds it too, with the option, and finds it
    // shared by a socket that allows that; a later reservation, without the
    // option, still finds it taken.
    const bool reuseFirst = protocol == LocalTcp;
    if ((reuseFirst && ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0)
        || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || (!reuseFirst && ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0)
        || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
}

ReservedPort::~ReservedPort()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

} // namespace testing_support
