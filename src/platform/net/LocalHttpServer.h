#pragma once
// Binding the project's local HTTP servers (the on-device proxy, the sample
// service, test origins, benchmarks), and running one's loop on a thread.
//
// Debian ships cpp-httplib as a compiled library, so its build-time settings
// cannot be changed by macros here: its listen backlog is 5, which a burst of
// parallel connects (a request queue of 8, a player and its proxy) overflows,
// stalling clients for a second; and Nagle's rule is on, so an answer whose
// headers and body go out in two writes waits for the peer's delayed
// acknowledgement (about 40 ms). Servers bound through here have neither.
// Header only: include it only where cpp-httplib is linked.
#include <httplib.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

namespace platform::net {

inline constexpr int kLocalServerBacklog = 128;

namespace detail {

// One request read from memory; the answer is dropped.
class ReplayedRequest final : public httplib::Stream {
public:
    explicit ReplayedRequest(std::string_view request) : m_request(request) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override
    {
        const size_t n = std::min(size, m_request.size());
        std::memcpy(ptr, m_request.data(), n);
        m_request.remove_prefix(n);
        return ssize_t(n);
    }
    using httplib::Stream::write;
    ssize_t write(const char*, size_t size) override { return ssize_t(size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    std::string_view m_request;
};

// The library builds some tables on their first use: the set of methods
// every request line is checked against and the expressions that read a
// Range header. They are function statics inside the compiled library,
// whose check that a table is already built is a plain load there, so a
// connection thread that finds a table built by another connection thread
// shows ThreadSanitizer no ordering between the two (the library is not
// built with the sanitizer). Answering one request from memory builds them
// on the thread that binds, before any connection thread exists.
class LibraryTables final : public httplib::Server {
public:
    void build()
    {
        ReplayedRequest request("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-0, 1-1\r\n\r\n");
        bool closed = false;
        process_request(request, true, closed, {});
    }
};

} // namespace detail

// Builds the tables cpp-httplib makes on first use, once per process, on the
// calling thread (see detail::LibraryTables). bindLocalServer does it.
inline void buildServerLibraryTables()
{
    static std::once_flag once;
    std::call_once(once, [] { detail::LibraryTables().build(); });
}

namespace detail {

// Binds `server` and answers the port (-1 when it could not bind) and the
// listening socket's descriptor (the server's own, not to be closed here).
inline std::pair<int, int> bindListening(httplib::Server& server, const char* host, int port)
{
    buildServerLibraryTables();
    auto listening = std::make_shared<int>(-1);
    server.set_tcp_nodelay(true); // accepted sockets inherit it from the listening one
    server.set_socket_options([listening](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listening = int(sock);
    });
    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    // Listening again on a listening socket only changes its backlog.
    if (bound > 0 && *listening >= 0)
        ::listen(*listening, kLocalServerBacklog);
    return {bound, bound > 0 ? *listening : -1};
}

} // namespace detail

// Binds `server` to `host` and `port` (0: any free port); answers the port,
// or -1 when it could not bind.
inline int bindLocalServer(httplib::Server& server, const char* host = "127.0.0.1", int port = 0)
{
    return detail::bindListening(server, host, port).first;
}

// Binds a server as bindLocalServer does and runs its accepting loop on a
// thread of its own, until stop() or destruction.
//
// cpp-httplib's own stop() does nothing until the loop has begun to run, so
// a stop right after the thread was launched leaves the loop running for
// ever and the join hanging. Here stop() shuts the listening socket down
// instead: a running loop wakes from its accept and ends, one that has not
// begun ends at its first accept; either way the loop closes its socket
// itself. The socket is reached through a descriptor of our own, so it
// stays the same socket however late stop() comes.
class ServerLoop {
public:
    explicit ServerLoop(httplib::Server& server) : m_server(server) {}
    ~ServerLoop() { stop(); }
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    // Binds and starts the loop; answers the port, or -1 (nothing started)
    // when the server could not bind or is already started.
    int start(const char* host = "127.0.0.1", int port = 0)
    {
        if (m_thread.joinable())
            return -1;
        const auto [bound, listening] = detail::bindListening(m_server, host, port);
        if (bound <= 0)
            return -1;
        m_socket = ::fcntl(listening, F_DUPFD_CLOEXEC, 0);
        if (m_socket < 0) {
            ::close(listening); // no loop will ever use or close it
            return -1;
        }
        m_thread = std::thread([&server = m_server] { server.listen_after_bind(); });
        return bound;
    }

    // Stops taking connections at once, without waiting for the loop; stop()
    // (or the destructor) still joins it.
    void shutdownListening()
    {
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
    }

    // Ends the loop and joins its thread, whatever the moment; returns once
    // the connection threads have finished their requests.
    void stop()
    {
        if (m_socket < 0)
            return;
        ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_socket);
        m_socket = -1;
    }

private:
    httplib::Server& m_server;
    int m_socket = -1;
    std::thread m_thread;
};

} // namespace platform::net
