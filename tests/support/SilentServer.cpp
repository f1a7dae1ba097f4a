/*
 * A background thread accepts connections and files each descriptor in a list guarded by the
 * mutex. Descriptors leave that list when the destructor closes them, so the counting methods can
 * ask the kernel about connections taken earlier. They inspect the receive buffers without
 * consuming bytes, which lets repeated calls agree.
 */
#include "support/SilentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

SilentServer::SilentServer()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listenFd, 64);
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

SilentServer::~SilentServer()
{
    // The flag is set before the shutdown wakes the poll, so the loop finds it and leaves. Joining
    // before the close keeps the thread off a closed descriptor.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    ::close(m_listenFd);
    std::lock_guard lock(m_mutex);
    for (int fd : m_openFds)
        ::close(fd);
}

std::string SilentServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int SilentServer::sentCount() const
{
    std::lock_guard lock(m_mutex);
    int sent = 0;
    for (int fd : m_openFds) {
        int waiting = 0;
        if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0)
            ++sent;
    }
    return sent;
}

int SilentServer::connectionCount(const std::string& part) const
{
    std::lock_guard lock(m_mutex);
    int matching = 0;
    for (int fd : m_openFds) {
        char head[1024];
        // Peeking leaves the bytes for sentCount() and later calls; not waiting keeps a quiet
        // client from blocking here with the mutex held.
        const ssize_t n = ::recv(fd, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
        if (n <= 0)
            continue;
        const std::string text(head, size_t(n));
        // Without a newline yet, find gives npos and the whole text is searched.
        if (text.substr(0, text.find('\n')).find(part) != std::string::npos)
            ++matching;
    }
    return matching;
}

void SilentServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            m_openFds.push_back(fd);
        }
        // Raised after the descriptor is filed, so whoever sees the new count also finds the
        // connection in the list.
        ++m_connections;
    }
}

} // namespace testing_support
