/*
 * Accepts loopback connections on one thread and gives each a worker thread, which reads a
 * request, records it, picks its answer and writes it out, over and over until the connection
 * ends. A queued answer goes before the handler's, and a 404 is sent when there is neither. One
 * mutex guards the queue, the handler, the recorded requests and the lists of workers and open
 * sockets. Destruction joins the accept thread before it turns to the workers, so that their list
 * no longer grows. The client helpers at the end send through the same loop as the server.
 */
#include "support/ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <sstream>

namespace testing_support {

namespace {

std::string lower(std::string s)
{
    // The unsigned char matters: tolower is undefined for negative values, which a plain char
    // above 127 may become.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Reads into `buffer` until it holds `needle`; false on close or error.
bool readUntil(int fd, std::string& buffer, const std::string& needle, size_t& pos)
{
    // The buffer is searched before the first read, as an earlier read may already have brought
    // the needle. Each search covers the whole buffer, so a needle split between two reads is
    // found.
    for (;;) {
        pos = buffer.find(needle);
        if (pos != std::string::npos)
            return true;
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
    }
}

// May leave more than `count` bytes in the buffer: the surplus belongs to what follows, so the
// caller erases only what it used.
bool readAtLeast(int fd, std::string& buffer, size_t count)
{
    while (buffer.size() < count) {
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
    }
    return true;
}

const char* reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const
{
    const std::string key = lower(name);
    // The first of several equal names wins. An absent header and one with an empty value look the
    // same to the caller.
    for (const auto& [k, v] : headers)
        if (lower(k) == key)
            return v;
    return {};
}

ScriptedHttpServer::ScriptedHttpServer()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then fills the address with the
    // chosen one, in network byte order.
    addr.sin_port = 0;
    ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listenFd, 64);
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, when the socket listens and the port is known. A client may connect as soon as
    // the constructor returns, as the backlog holds it until it is accepted.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    // Set before the joins: delays, endless bodies and slowed bodies look at this flag to end
    // early.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    ::close(m_listenFd);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        std::lock_guard lock(m_mutex);
        // Shut down but not closed: this wakes a worker blocked in recv or send, and the worker
        // itself closes its descriptor.
        for (int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Joined without the lock, because each worker takes it at its end to unlist its descriptor;
    // holding it here would deadlock.
    for (auto& t : m_workers)
        if (t.joinable())
            t.join();
}

std::string ScriptedHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void ScriptedHttpServer::enqueue(ScriptedResponse response)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(response));
}

void ScriptedHttpServer::setHandler(std::function<ScriptedResponse(const RecordedRequest&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

std::vector<RecordedRequest> ScriptedHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int ScriptedHttpServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

int ScriptedHttpServer::requestCount(const std::string& method, const std::string& target) const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_requests.begin(), m_requests.end(), [&](const RecordedRequest& r) {
        return r.method == method && (target.empty() || r.target == target);
    }));
}

int ScriptedHttpServer::openConnectionCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_openFds.size());
}

void ScriptedHttpServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The 100 ms limit makes the loop look at the stop flag again even when nobody connects.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_connections;
        // Answers go out in several writes: do not hold the later ones back.
        int noDelay = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        std::lock_guard lock(m_mutex);
        // Listed before its worker starts and under the lock the worker needs to unlist it, so the
        // removal cannot come before the entry.
        m_openFds.push_back(fd);
        m_workers.emplace_back([this, fd] { serve(fd); });
    }
}

ScriptedResponse ScriptedHttpServer::next(const RecordedRequest& request)
{
    std::function<ScriptedResponse(const RecordedRequest&)> handler;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before an answer is chosen, so requests that get a dropped connection or the
        // 404 count too.
        m_requests.push_back(request);
        if (!m_queue.empty()) {
            ScriptedResponse r = std::move(m_queue.front());
            m_queue.erase(m_queue.begin());
            return r;
        }
        // Copied to be called without the lock: a handler may then call requests() or enqueue()
        // without deadlock. Handlers can run on several workers at once.
        handler = m_handler;
    }
    if (handler)
        return handler(request);
    ScriptedResponse missing;
    missing.status = 404;
    missing.body = "no scripted response";
    return missing;
}

void ScriptedHttpServer::serve(int fd)
{
    // Outlives the single request: bytes read beyond one request are the start of the next on the
    // same connection.
    std::string buffer;
    for (;;) {
        size_t end = 0;
        if (!readUntil(fd, buffer, "\r\n\r\n", end))
            break;
        RecordedRequest req;
        std::istringstream head(buffer.substr(0, end));
        std::string line;
        std::getline(head, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        {
            std::istringstream first(line);
            first >> req.method >> req.target >> req.version;
        }
        while (std::getline(head, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            // A value of blanks only finds npos, and the erase then empties it.
            value.erase(0, value.find_first_not_of(" \t"));
            req.headers.emplace_back(line.substr(0, colon), value);
        }
        buffer.erase(0, end + 4);
        if (lower(req.header("Transfer-Encoding")) == "chunked") {
            for (;;) {
                size_t lineEnd = 0;
                if (!readUntil(fd, buffer, "\r\n", lineEnd))
                    goto done;
                // The size is hexadecimal: "1a" gives 26, so 28 bytes are awaited, the chunk and
                // its closing CRLF.
                size_t size = std::stoul(buffer.substr(0, lineEnd), nullptr, 16);
                buffer.erase(0, lineEnd + 2);
                if (!readAtLeast(fd, buffer, size + 2))
                    goto done;
                req.body.append(buffer, 0, size);
                buffer.erase(0, size + 2);
                if (size == 0)
                    break;
            }
        } else if (!req.header("Content-Length").empty()) {
            size_t length = std::stoul(req.header("Content-Length"));
            if (!readAtLeast(fd, buffer, length))
                break;
            req.body = buffer.substr(0, length);
            buffer.erase(0, length);
        }

        ScriptedResponse r = next(req);
        if (r.delayMs > 0) {
            // Waited in 5 ms slices, so that a long delay does not hold up the destructor.
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.delayMs);
            while (!m_stopping && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (r.dropConnection || m_stopping)
            break;
        if (!r.raw.empty()) {
            sendAll(fd, r.raw);
            break;
        }

        std::ostringstream out;
        out << "HTTP/1.1 " << r.status << ' ' << (r.reason.empty() ? reasonFor(r.status) : r.reason) << "\r\n";
        bool hasLength = false;
        for (const auto& [k, v] : r.headers) {
            out << k << ": " << v << "\r\n";
            if (lower(k) == "content-length")
                hasLength = true;
        }
        // A cut of 0 counts, sending the headers and no body; only a negative value means no cut.
        const bool closeAfter = r.noContentLength || r.endless || r.cutBodyAfter >= 0;
        if (r.chunked)
            out << "Transfer-Encoding: chunked\r\n";
        else if (!hasLength && !r.noContentLength && !r.endless)
            out << "Content-Length: " << r.body.size() << "\r\n";
        if (closeAfter)
            out << "Connection: close\r\n";
        out << "\r\n";
        std::string head2 = out.str();
        if (!sendAll(fd, head2))
            break;

        if (r.endless) {
            const std::string block(64 * 1024, 'x');
            while (!m_stopping && sendAll(fd, block)) {
            }
            break;
        }
        // A HEAD answer carries the headers of the body but never the body.
        std::string body = req.method == "HEAD" ? std::string() : r.body;
        // The Content-Length above was taken from the whole body, so the client sees the cut as a
        // body that ends too soon.
        if (r.cutBodyAfter >= 0 && size_t(r.cutBodyAfter) < body.size())
            body.resize(size_t(r.cutBodyAfter));
        if (r.chunked) {
            std::ostringstream chunks;
            const size_t piece = 1024;
            // A body of 2500 bytes goes out as chunks of 1024, 1024 and 452 bytes, with the sizes
            // written 400, 400 and 1c4.
            for (size_t i = 0; i < body.size(); i += piece) {
                size_t n = std::min(piece, body.size() - i);
                chunks << std::hex << n << "\r\n" << body.substr(i, n) << "\r\n";
            }
            // A cut body goes without the last chunk, so the client can tell that it is
            // incomplete.
            if (r.cutBodyAfter < 0)
                chunks << "0\r\n\r\n";
            body = chunks.str();
        }
        bool ok = true;
        if (r.bytesPerSecond > 0) {
            // Twenty steps a second: 1000 bytes per second gives 50 bytes every 50 ms. At least 1,
            // since a step of 0 would never advance; rates below 20 therefore run at about 20.
            const size_t step = std::max<size_t>(1, size_t(r.bytesPerSecond) / 20);
            for (size_t i = 0; i < body.size() && ok && !m_stopping; i += step) {
                ok = sendAll(fd, std::string_view(body).substr(i, step));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        } else {
            ok = sendAll(fd, body);
        }
        if (!ok || closeAfter || lower(req.header("Connection")) == "close")
            break;
    }
done:
    // Forget the descriptor before its number can be reused: closed first, a
    // connection accepted meanwhile could get the same number and be erased
    // with it, and the destructor would then wait on it for ever.
    std::lock_guard lock(m_mutex);
    std::erase(m_openFds, fd);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

std::string rawExchange(uint16_t port, const std::string& request)
{
    const int fd = connectLoopback(port, 10);
    if (fd < 0)
        return {};
    std::string answer;
    if (sendAll(fd, request)) {
        char buffer[4096];
        ssize_t n;
        // Ends when the server closes or when a read times out, and what came until then is
        // returned.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, size_t(n));
    }
    ::close(fd);
    return answer;
}

int connectLoopback(uint16_t port, int timeoutSeconds)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Set before connecting, since on Linux the send timeout limits connect as well. Zero seconds
    // would mean no limit.
    timeval limit{timeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and closes it.
    return fd;
}

bool sendAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        // One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error, where SIGPIPE would by default end the test process.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace testing_support
