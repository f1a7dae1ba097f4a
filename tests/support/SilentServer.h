#pragma once
// A server on 127.0.0.1 (ephemeral port) that takes every connection and
// never reads or answers anything on it, as a service that is frozen does:
// the client's request goes out, its bytes wait in the socket, and nothing
// ever comes back. Each connection stays open until the server goes.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "/") const;
    // Connections taken so far: each attempt of a request opens one.
    int connectionCount() const { return m_connections.load(); }
    // Connections whose client has sent something (it waits unread).
    int sentCount() const;
    // Connections whose request's first line, sent so far, holds `part`
    // (looked at without being read).
    int connectionCount(const std::string& part) const;

private:
    void acceptLoop();

    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::vector<int> m_openFds; // under m_mutex
};

} // namespace testing_support
