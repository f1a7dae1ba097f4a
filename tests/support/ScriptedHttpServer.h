#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (ephemeral port) for network tests.
// Each request gets the next scripted response (or the handler's answer):
// status, headers and body, optionally delayed, cut short after some body
// bytes, sent chunked, or the connection dropped without an answer. Every
// request received is recorded.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string target;
    std::string version;
    HeaderList headers;
    std::string body;
    // Case-insensitive header lookup; empty when absent.
    std::string header(const std::string& name) const;
};

struct ScriptedResponse {
    int status = 200;
    std::string reason;
    HeaderList headers;
    std::string body;
    int delayMs = 0;              // wait before answering
    long cutBodyAfter = -1;       // announce the whole body, send only this many bytes, close
    bool dropConnection = false;  // close without answering
    bool chunked = false;         // send the body with chunked transfer coding
    bool noContentLength = false; // no length: the body ends when the connection closes
    int bytesPerSecond = 0;       // trickle the body at this rate when positive
    std::string raw = {};         // when set: these bytes as the whole answer, then close
    bool endless = false;         // no length, then body bytes for as long as the client takes them
};

class ScriptedHttpServer {
public:
    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "/") const;

    void enqueue(ScriptedResponse response);
    // Answers requests when no scripted response is queued.
    void setHandler(std::function<ScriptedResponse(const RecordedRequest&)> handler);

    std::vector<RecordedRequest> requests() const;
    int requestCount() const;
    // The requests of that method, only those for `target` when one is given.
    int requestCount(const std::string& method, const std::string& target = {}) const;
    int connectionCount() const { return m_connections.load(); }
    // Connections accepted and not closed yet.
    int openConnectionCount() const;

private:
    void acceptLoop();
    void serve(int fd);
    ScriptedResponse next(const RecordedRequest& request);

    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::vector<ScriptedResponse> m_queue;
    std::function<ScriptedResponse(const RecordedRequest&)> m_handler;
    std::vector<RecordedRequest> m_requests;
    std::vector<std::thread> m_workers;
    std::vector<int> m_openFds;
};

// A plain socket client: sends `request` to 127.0.0.1:`port` and answers
// everything the server sends until it closes (empty when it cannot
// connect); each socket call gives up after 10 s.
std::string rawExchange(uint16_t port, const std::string& request);

// A plain client socket connected to 127.0.0.1:`port` (-1 when it cannot),
// each of its socket calls giving up after `timeoutSeconds`.
int connectLoopback(uint16_t port, int timeoutSeconds);

// Sends all of `data` on the socket fd; false when the connection fails first.
bool sendAll(int fd, std::string_view data);

} // namespace testing_support
