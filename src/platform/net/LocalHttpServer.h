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

#include <memory>

namespace platform::net {

inline constexpr int kLocalServerBacklog = 128;

// Binds `server` to `host` and `port` (0: any free port); answers the port,
// or -1 when it could not bind.
inline int bindLocalServer(httplib::Server& server, const char* host = "127.0.0.1", int port = 0)
{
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
