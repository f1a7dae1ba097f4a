#pragma once
// A cpp-httplib server whose connections read each request's head (request
// line and header fields) themselves before the library parses it, so that
// local clients can hold neither memory nor connection threads by never
// finishing a request:
//  - a head is at most RequestLimits::maxHeadBytes long with at most
//    maxHeadFields header fields; a larger one is answered 431 and the
//    connection closed (the library itself keeps every field it is sent);
//  - a head is complete within headDeadline of the wait for it (the
//    library's read time-out counts silence only, so a byte now and then
//    would keep a thread for ever); the next request on a kept-alive
//    connection begins within the keep-alive time-out, and its head is then
//    complete within headDeadline of its first byte;
//  - a request's body is read within bodyDeadline of the end of its head;
//  - at most `maxWaiting` connections wait for a head at once: those opened
//    that have not sent a whole head yet and those whose next request has
//    begun but not its head's end (a connection idle between requests does
//    not count, nor one whose head is already in when it is read). When one
//    more must wait, the one that has waited longest is ended, if it has
//    waited `waitingGrace` at least; a wait that passes its grace while too
//    many wait ends the longest waits the same way. So unfinished requests
//    never take every connection thread from clients whose requests are
//    complete, and no client is cut before it had the time to send.
// Waiting connections are read with poll; a request whose head is in is
// handed to the library as a stream that gives the bytes already read first.
// The server needs more connection threads than `maxWaiting`.
// Header only: include it only where cpp-httplib is linked.
#include "platform/net/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

// The server below replaces the library's Server::process_and_close_socket
// (a private virtual), calls its protected process_request and reads its
// protected keep-alive and time-out fields. It relies on this version's
// process_request reading a request's head a byte at a time and nothing
// past the request's body, and on what those fields mean. Another version
// could change either without a compile error, and with it what this server
// bounds: check the overrides against that version's sources before naming
// it here.
static_assert(std::string_view(CPPHTTPLIB_VERSION) == "0.11.4",
              "platform::net::BoundedRequestServer was written for cpp-httplib 0.11.4");

namespace platform::net {

struct RequestLimits {
    size_t maxHeadBytes = 32 * 1024;
    size_t maxHeadFields = 100;
    std::chrono::milliseconds headDeadline{5000};
    std::chrono::milliseconds bodyDeadline{5000};
    size_t maxWaiting = 8;
    std::chrono::milliseconds waitingGrace{1000};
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
// write. Reads from the socket end at `deadline` too (the end of the time
// the request's body has), so a body cannot be trickled either.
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
    explicit BoundedRequestServer(RequestLimits limits = {}) : m_limits(limits) {}

    // Ends the wait of every connection waiting for a head or idle between
    // requests, now and from now on (the server is stopping); requests
    // already read are answered.
    void dropWaitingConnections()
    {
        std::lock_guard lock(m_waitMutex);
        m_dropping = true;
        for (Waiter* waiter : m_waiting)
            dropLocked(*waiter);
        for (Waiter* waiter : m_idle)
            dropLocked(*waiter);
        m_waiting.clear();
        m_idle.clear();
    }

private:
    using Clock = std::chrono::steady_clock;
    enum class Head { Complete, TooLarge, Ended };

    struct Waiter {
        socket_t socket;
        Clock::time_point since{}; // when the wait for a head began
        bool dropped = false;      // under m_waitMutex
    };

    // One connection's wait between two requests, registered while it lasts:
    // first maybe idle (no byte of the next request yet), then waiting for
    // a head. Only waits for a head count against maxWaiting; every wait
    // ends when the server stops.
    class WaitSlot {
    public:
        WaitSlot(BoundedRequestServer& server, socket_t socket) : m_server(server), m_waiter{socket} {}
        ~WaitSlot() { leave(); }
        WaitSlot(const WaitSlot&) = delete;
        WaitSlot& operator=(const WaitSlot&) = delete;

        // Whether the wait may go on (it was not ended); registers it first,
        // as waiting for a head from the first call with `forHead` on. A
        // wait that joins the full count ends the longest past its grace.
        bool enter(bool forHead)
        {
            std::lock_guard lock(m_server.m_waitMutex);
            if (m_waiter.dropped || m_server.m_dropping)
                return false;
            if (forHead && m_state != State::ForHead) {
                if (m_state == State::Idle)
                    m_server.m_idle.remove(&m_waiter);
                m_waiter.since = Clock::now();
                m_server.makeRoomLocked(1, m_waiter.since);
                m_server.m_waiting.push_back(&m_waiter);
                m_state = State::ForHead;
            } else if (m_state == State::Out) {
                m_server.m_idle.push_back(&m_waiter);
                m_state = State::Idle;
            }
            return true;
        }

        // When this wait for a head has had its grace (a wait must then see
        // whether too many wait; see graceEnded).
        Clock::time_point graceEnd() const { return m_waiter.since + m_server.m_limits.waitingGrace; }

        // This wait for a head has had its grace: if too many wait, the
        // longest of them (this one at the latest) end.
        void graceEnded()
        {
            std::lock_guard lock(m_server.m_waitMutex);
            m_server.makeRoomLocked(0, Clock::now());
        }

        void leave()
        {
            if (m_state == State::Out)
                return;
            std::lock_guard lock(m_server.m_waitMutex);
            (m_state == State::Idle ? m_server.m_idle : m_server.m_waiting).remove(&m_waiter);
            m_state = State::Out;
        }

    private:
        enum class State { Out, Idle, ForHead };
        BoundedRequestServer& m_server;
        Waiter m_waiter;
        State m_state = State::Out; // only the connection's own thread reads or sets it
    };

    // Ends the longest waits for a head that have had their grace until
    // `joining` more can wait within maxWaiting (or none is past its grace).
    void makeRoomLocked(size_t joining, Clock::time_point now)
    {
        const size_t most = std::max<size_t>(m_limits.maxWaiting, 1);
        while (!m_waiting.empty() && m_waiting.size() + joining > most
               && now - m_waiting.front()->since >= m_limits.waitingGrace) {
            dropLocked(*m_waiting.front());
            m_waiting.pop_front();
        }
    }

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
            const Head head = awaitHead(connection, first);
            if (head == Head::TooLarge) {
                static constexpr std::string_view kAnswer = "HTTP/1.1 431 Request Header Fields Too Large\r\n"
                                                            "Content-Length: 0\r\nConnection: close\r\n\r\n";
                detail::HeadFirstStream(connection, readTimeout, writeTimeout, Clock::now())
                    .write(kAnswer.data(), kAnswer.size());
                lingerBriefly(sock);
                break;
            }
            if (head == Head::Ended)
                break;
            detail::HeadFirstStream stream(connection, readTimeout, writeTimeout,
                                           Clock::now() + m_limits.bodyDeadline);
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
    // first request's head must be in within the head deadline; a later one
    // must begin within the keep-alive time-out and be in within the head
    // deadline of its first byte. Bytes already come are read before the
    // connection registers as waiting, so a head sent whole never waits.
    Head awaitHead(detail::HeadConnection& connection, bool first)
    {
        connection.compact();
        bool begun = first || !connection.pending.empty();
        Clock::time_point limit = Clock::now()
            + (begun ? m_limits.headDeadline : std::chrono::milliseconds(std::chrono::seconds(keep_alive_timeout_sec_)));
        WaitSlot slot(*this, connection.socket);
        bool graceSeen = false;
        size_t scanned = 0;
        size_t lines = 0;
        for (;;) {
            // Lines end with CRLF; a blank one after the request line ends the head.
            for (size_t at; (at = connection.pending.find("\r\n", scanned)) != std::string::npos;) {
                if (at + 2 > m_limits.maxHeadBytes)
                    return Head::TooLarge;
                if (at == scanned && lines > 0)
                    return Head::Complete;
                ++lines;
                scanned = at + 2;
                if (lines > m_limits.maxHeadFields + 1)
                    return Head::TooLarge;
            }
            if (connection.pending.size() >= m_limits.maxHeadBytes)
                return Head::TooLarge;
            char buffer[4096];
            const ssize_t n = ::recv(connection.socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                if (!begun) {
                    // The next request began: its head has the whole deadline.
                    begun = true;
                    limit = Clock::now() + m_limits.headDeadline;
                }
                connection.pending.append(buffer, size_t(n));
                continue;
            }
            if (n == 0)
                return Head::Ended;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return Head::Ended;
            // Nothing more has come: wait for it, registered, and wake at the
            // end of the grace to see whether too many wait.
            if (!slot.enter(begun))
                return Head::Ended;
            const Clock::time_point now = Clock::now();
            if (now >= limit)
                return Head::Ended;
            const bool graceDue = begun && !graceSeen;
            const Clock::time_point until = graceDue ? std::min(limit, std::max(now, slot.graceEnd())) : limit;
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
            pollfd fd{connection.socket, POLLIN, 0};
            const int ready = ::poll(&fd, 1, int(std::min<decltype(wait)>(wait, INT_MAX)));
            if (ready < 0 && errno != EINTR)
                return Head::Ended;
            if (graceDue && Clock::now() >= slot.graceEnd()) {
                graceSeen = true;
                slot.graceEnded();
            }
        }
    }

    const RequestLimits m_limits;
    std::mutex m_waitMutex;
    std::list<Waiter*> m_waiting; // waits for a head, the longest first
    std::list<Waiter*> m_idle;    // connections idle between requests
    bool m_dropping = false;
};

} // namespace platform::net
