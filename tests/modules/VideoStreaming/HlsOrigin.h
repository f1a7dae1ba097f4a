#pragma once
// A test origin on 127.0.0.1: an HLS stream made by the `ffmpeg` command in
// a temporary folder, served by a small HTTP server that logs every request
// (path with query, "Range" header) and can be told to answer a path with
// 404, to delay it, or to stall it (the body trickles out a byte at a time),
// also after a first piece held back until the test lets it go.
//
// Playlists served: "/media/index.m3u8" as ffmpeg wrote it (relative
// names), "/rooted.m3u8" ("/media/segN.ts" entries), "/absolute.m3u8"
// (absolute entries) and "/signed.m3u8" (absolute entries with a signed
// query holding escapes).
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}
namespace platform::net {
class ServerLoop;
}

struct OriginRequest {
    std::string target; // path and query as received
    std::string range;
};

class HlsOrigin {
public:
    // Makes `segments` segments of one second each.
    explicit HlsOrigin(int segments = 12);
    ~HlsOrigin();

    bool ok() const { return m_ok; }
    int port() const { return m_port; }
    std::string url(const std::string& path) const;
    QByteArray segmentBytes(int index) const;
    QByteArray playlist(const std::string& path) const;
    int segmentCount() const { return m_segments; }

    // Answers `path` with `body` from now on.
    void serve(const std::string& path, const QByteArray& body);
    // Answers `path` with a body that never ends (chunks of 64 KiB as fast
    // as they are taken), until the origin stops.
    void setEndless(const std::string& path);
    // Bytes sent so far for endless paths.
    long long endlessBytesSent() const { return m_endlessBytes; }
    // Answers of endless paths still being sent (their client has not closed).
    int endlessAnswersOpen() const { return m_endlessOpen; }
    // Bytes trickled so far for stalled paths.
    long long stalledBytesSent() const { return m_stalledBytes; }
    // Answers `path` with its headers at once, then holds its body until
    // `openGate`, then sends its first `kGatedBytes` and trickles the rest
    // as a stalled path does.
    void setGated(const std::string& path);
    void openGate() { m_gateOpen = true; }
    static constexpr long long kGatedBytes = 4096;
    // Bytes of gated paths handed to the connection so far.
    long long gatedBytesSent() const { return m_gatedBytes; }
    void setNotFound(const std::string& path);
    void setDelayMs(int ms) { m_delayMs = ms; }
    void setStalled(const std::string& path);
    std::vector<OriginRequest> requests() const;
    int countRequests(const std::string& path) const;
    bool requested(const std::string& path) const { return countRequests(path) > 0; }

private:
    QTemporaryDir m_dir;
    int m_segments;
    bool m_ok = false;
    int m_port = 0;
    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<platform::net::ServerLoop> m_loop; // goes before m_server
    std::map<std::string, QByteArray> m_files;
    mutable std::mutex m_mutex;
    std::vector<OriginRequest> m_requests;
    std::set<std::string> m_notFound;
    std::set<std::string> m_stalled;
    std::set<std::string> m_endless;
    std::set<std::string> m_gated;
    std::atomic<bool> m_gateOpen{false};
    std::atomic<long long> m_gatedBytes{0};
    std::atomic<long long> m_endlessBytes{0};
    std::atomic<int> m_endlessOpen{0};
    std::atomic<long long> m_stalledBytes{0};
    std::atomic<int> m_delayMs{0};
    std::atomic<bool> m_stopping{false};
};
