#pragma once
// A cpp-httplib server whose connections read each request's head (request
// line and header fields) themselves before the library parses it, so that a
// local client can hold neither memory nor connection threads by never
// finishing one:
//  - a head is at most RequestHeadLimits::maxBytes long with at most
//    maxFields header fields; a larger one is answered 431 and the
//    connection closed (the library itself keeps every field it is sent);
//  - a head is complete within `deadline` of the wait for it (the library's
//    read time-out counts silence only, so a byte now and then would keep a
//    thread for ever); the next request on a kept-alive connection begins
//    within the keep-alive time-out;
//  - at most `maxWaiting` connections wait for a head at once: one more that
//    must wait ends the wait of the one that has waited longest, so that
//    unfinished requests never take every connection thread from clients
//    whose requests are complete.
// Waiting connections are read with poll; a request whose head is in is
// handed to the library as a stream that gives the bytes already read first.
// Header only: include it only where cpp-httplib is linked.
#include "platform/net/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

namespace platform::net {

struct RequestHeadLimits {
    size_t maxBytes = 32 * 1024;
    size_t maxFields = 100;
    std::chrono::milliseconds deadline{5000};
    size_t maxWaiting = 8;
};

namespace detail {

// A connection's socket with the bytes read from it that the library has not
// taken yet.
struct HeadConnection {
    socket_t socket = INVALID_SOCKET;
    std::string pending;
    size_t taken = 0; // bytes of `pending` the library has read (it reads a head a byte at a time)

    // Forgets the bytes taken.
    void compact()
    {
        pending.erase(0, taken);
        taken = 0;
    }
};

inline std::pair<std::string, int> socketAddress(socket_t socket, bool peer)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int got = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    char text[INET6_ADDRSTRLEN] = {};
    if (got != 0)
        return {std::string(), 0};
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        return {text, ntohs(in->sin_port)};
    }
    if (address.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        return {text, ntohs(in->sin6_port)};
    }
    return {std::string(), 0};
}

// The library's view of one request on a connection: the bytes already read
// first, then the socket, with the library's time-outs for each read and
// write. Reads end at `deadline` too, so a body cannot be trickled either.
class HeadFirstStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    HeadFirstStream(HeadConnection& connection, std::chrono::milliseconds readTimeout,
                    std::chrono::milliseconds writeTimeout, Clock::time_point deadline)
        : m_connection(connection), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout), m_deadline(deadline)
    {
    }

    bool is_readable() const override
    {
        return m_connection.taken < m_connection.pending.size() || waitFor(POLLIN, readWait());
    }
    bool is_writable() const override { return waitFor(POLLOUT, m_writeTimeout); }

    ssize_t read(char* ptr, size_t size) override
    {
        const std::string& pending = m_connection.pending;
        if (m_connection.taken < pending.size()) {
            const size_t n = std::min(size, pending.size() - m_connection.taken);
            std::memcpy(ptr, pending.data() + m_connection.taken, n);
            m_connection.taken += n;
            return ssize_t(n);
        }
        if (!waitFor(POLLIN, readWait()))
            return -1;
        return ::recv(m_connection.socket, ptr, size, 0);
    }

    using httplib::Stream::write;
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        return ::send(m_connection.socket, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        std::tie(ip, port) = socketAddress(m_connection.socket, true);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        std::tie(ip, port) = socketAddress(m_connection.socket, false);
    }
    socket_t socket() const override { return m_connection.socket; }

private:
    std::chrono::milliseconds readWait() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
        return std::clamp(left, std::chrono::milliseconds(0), m_readTimeout);
    }
    bool waitFor(short events, std::chrono::milliseconds limit) const
    {
        pollfd fd{m_connection.socket, events, 0};
        int n;
        do
            n = ::poll(&fd, 1, int(limit.count()));
        while (n < 0 && errno == EINTR);
        return n > 0;
    }

    HeadConnection& m_connection;
    std::chrono::milliseconds m_readTimeout;
    std::chrono::milliseconds m_writeTimeout;
    Clock::time_point m_deadline;
};

} // namespace detail

class BoundedRequestServer : public httplib::Server {
public:
    explicit BoundedRequestServer(RequestHeadLimits limits = {}) : m_limits(limits) {}

    // Ends the wait of every connection waiting for a head, now and from now
    // on (the server is stopping); requests already read are answered.
    void dropWaitingConnections()
    {
        std::lock_guard lock(m_waitMutex);
        m_dropping = true;
        for (Waiter* waiter : m_waiters)
            dropLocked(*waiter);
        m_waiters.clear();
    }

private:
    using Clock = std::chrono::steady_clock;
    enum class Head { Complete, TooLarge, Ended };

    struct Waiter {
        socket_t socket;
        bool dropped = false; // under m_waitMutex
    };

    // The wait of one connection for its head, registered while it lasts.
    class WaitSlot {
    public:
        WaitSlot(BoundedRequestServer& server, socket_t socket) : m_server(server), m_waiter{socket} {}
        ~WaitSlot() { leave(); }
        WaitSlot(const WaitSlot&) = delete;
        WaitSlot& operator=(const WaitSlot&) = delete;

        // Whether the wait may go on (not dropped); registers it first.
        bool enter()
        {
            std::lock_guard lock(m_server.m_waitMutex);
            if (m_waiter.dropped || m_server.m_dropping)
                return false;
            if (!m_entered) {
                if (m_server.m_waiters.size() >= std::max<size_t>(m_server.m_limits.maxWaiting, 1)) {
                    m_server.dropLocked(*m_server.m_waiters.front());
                    m_server.m_waiters.pop_front();
                }
                m_server.m_waiters.push_back(&m_waiter);
                m_entered = true;
            }
            return true;
        }
        void leave()
        {
            if (!m_entered)
                return;
            std::lock_guard lock(m_server.m_waitMutex);
            m_server.m_waiters.remove(&m_waiter);
            m_entered = false;
        }

    private:
        BoundedRequestServer& m_server;
        Waiter m_waiter;
        bool m_entered = false;
    };

    void dropLocked(Waiter& waiter)
    {
        // The waiting thread wakes from its poll and reads the end.
        waiter.dropped = true;
        ::shutdown(waiter.socket, SHUT_RD);
    }

    bool process_and_close_socket(socket_t sock) override
    {
        detail::HeadConnection connection{sock, {}};
        const auto readTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_));
        const auto writeTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_));
        bool served = false;
        for (size_t left = std::max<size_t>(keep_alive_max_count_, 1); left > 0; --left) {
            const bool first = left == std::max<size_t>(keep_alive_max_count_, 1);
            Clock::time_point deadline;
            const Head head = awaitHead(connection, first, deadline);
            if (head == Head::TooLarge) {
                static constexpr std::string_view kAnswer = "HTTP/1.1 431 Request Header Fields Too Large\r\n"
                                                            "Content-Length: 0\r\nConnection: close\r\n\r\n";
                detail::HeadFirstStream(connection, readTimeout, writeTimeout, deadline)
                    .write(kAnswer.data(), kAnswer.size());
                lingerBriefly(sock);
                break;
            }
            if (head == Head::Ended)
                break;
            detail::HeadFirstStream stream(connection, readTimeout, writeTimeout, deadline);
            bool closed = false;
            served = process_request(stream, left == 1, closed, nullptr);
            if (!served || closed)
                break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return served;
    }

    // Ends the sending side and reads for a moment what the client still
    // sends: closed with bytes unread, the socket would reset the connection
    // and the client could lose the answer before reading it.
    static void lingerBriefly(socket_t sock)
    {
        ::shutdown(sock, SHUT_WR);
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(200);
        char buffer[4096];
        for (size_t drained = 0; drained < 256 * 1024;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            pollfd fd{sock, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&fd, 1, int(left.count())) <= 0)
                return;
            const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            drained += size_t(n);
        }
    }

    // Reads until the connection's pending bytes hold a whole head. The
    // first request's head must be in by the deadline; a later one must
    // begin within the keep-alive time-out and be in by the deadline after.
    Head awaitHead(detail::HeadConnection& connection, bool first, Clock::time_point& deadline)
    {
        connection.compact();
        const Clock::time_point start = Clock::now();
        deadline = start + m_limits.deadline;
        const bool begun = first || !connection.pending.empty();
        Clock::time_point limit = begun ? deadline : start + std::chrono::seconds(keep_alive_timeout_sec_);
        WaitSlot slot(*this, connection.socket);
        size_t scanned = 0;
        size_t lines = 0;
        for (;;) {
            // Lines end with CRLF; a blank one after the request line ends the head.
            for (size_t at; (at = connection.pending.find("\r\n", scanned)) != std::string::npos;) {
                if (at + 2 > m_limits.maxBytes)
                    return Head::TooLarge;
                if (at == scanned && lines > 0)
                    return Head::Complete;
                ++lines;
                scanned = at + 2;
                if (lines > m_limits.maxFields + 1)
                    return Head::TooLarge;
            }
            if (connection.pending.size() >= m_limits.maxBytes)
                return Head::TooLarge;
            if (!slot.enter())
                return Head::Ended;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
            if (left.count() <= 0)
                return Head::Ended;
            pollfd fd{connection.socket, POLLIN, 0};
            const int ready = ::poll(&fd, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return Head::Ended;
            char buffer[4096];
            const ssize_t n = ::recv(connection.socket, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return Head::Ended;
            if (connection.pending.empty() && !begun) {
                // The next request began: its head has the whole deadline.
                deadline = Clock::now() + m_limits.deadline;
                limit = deadline;
            }
            connection.pending.append(buffer, size_t(n));
        }
    }

    const RequestHeadLimits m_limits;
    std::mutex m_waitMutex;
    std::list<Waiter*> m_waiters; // oldest first
    bool m_dropping = false;
};

} // namespace platform::net
