#pragma once
// Binding the project's local HTTP servers (the on-device proxy, the sample
// service, test origins, benchmarks).
//
// Debian ships cpp-httplib as a compiled library, so its build-time settings
// cannot be changed by macros here: its listen backlog is 5, which a burst of
// parallel connects (a request queue of 8, a player and its proxy) overflows,
// stalling clients for a second; and Nagle's rule is on, so an answer whose
// headers and body go out in two writes waits for the peer's delayed
// acknowledgement (about 40 ms). Servers bound through here have neither.
// Header only: include it only where cpp-httplib is linked.
#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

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

// Binds `server` to `host` and `port` (0: any free port); answers the port,
// or -1 when it could not bind.
inline int bindLocalServer(httplib::Server& server, const char* host = "127.0.0.1", int port = 0)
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
    return bound;
}

} // namespace platform::net
