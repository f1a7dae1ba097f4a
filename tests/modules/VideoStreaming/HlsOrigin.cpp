/*
 * Runs a small HTTP server on the loopback address that plays the origin of an HLS stream. The
 * constructor has the clip cut into segments, reads them and the playlist into a map from path to
 * bytes, starts the server, then derives three more playlists from the first. One route answers
 * every GET from that map: it logs the request, waits out the delay, then chooses between 404,
 * endless, plain and trickled answers. Tests change these choices while requests are running, so
 * the map, the path sets and the log are guarded by one mutex, and the counters and flags are
 * atomic.
 */
#include "HlsOrigin.h"
#include "platform/net/LocalHttpServer.h"
#include "support/Files.h"
#include "support/MediaClips.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

using testing_support::readFile;

HlsOrigin::HlsOrigin(int segments) : m_segments(segments)
{
    const QString dir = m_dir.path();
    const testing_support::ClipSpec clip{double(segments), QStringLiteral("96x64")};
    // When the clip cannot be made, the constructor ends here with `m_ok` false, port 0 and no
    // loop, which is why the destructor checks `m_loop`.
    if (!testing_support::makeHls(clip, {dir + "/index.m3u8", 1, QStringLiteral("seg%d.ts"), false}))
        return;
    const QByteArray index = readFile(dir + "/index.m3u8");
    m_files["/media/index.m3u8"] = index;
    for (int i = 0; i < segments; ++i)
        m_files["/media/seg" + std::to_string(i) + ".ts"] = readFile(QStringLiteral("%1/seg%2.ts").arg(dir).arg(i));

    m_server = std::make_unique<httplib::Server>();
    // One request per connection: the proxy's kept-alive connections would
    // hold the server's stop for seconds.
    m_server->set_keep_alive_max_count(1);
    m_server->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        {
            // Logged before the delay and the lookup, so a test can see that a request has arrived
            // while its answer is still held back.
            std::lock_guard lock(m_mutex);
            m_requests.push_back({request.target, request.get_header_value("Range")});
        }
        // Slept without the lock: other requests and the setters go on meanwhile.
        if (const int delay = m_delayMs; delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        bool notFound = false, stalled = false, endless = false, gated = false;
        QByteArray body;
        {
            // Read after the delay, so a path set to fail or stall during the wait still does so
            // for this request. `body` is the handler's own value, which a later `serve` does not
            // change.
            std::lock_guard lock(m_mutex);
            notFound = m_notFound.count(request.path) > 0;
            stalled = m_stalled.count(request.path) > 0;
            endless = m_endless.count(request.path) > 0;
            gated = m_gated.count(request.path) > 0;
            // A gated path takes the trickling branch below; only its first piece differs.
            stalled = stalled || gated;
            auto it = m_files.find(request.path);
            // An endless path needs no entry in the map. One set as not found answers 404 whatever
            // else is set for it, as that is tested first.
            notFound = notFound || (it == m_files.end() && !endless);
            if (it != m_files.end())
                body = it->second;
        }
        if (notFound) {
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        }
        if (endless) {
            // Paired with the decrement in the release callback, which runs once the answer is
            // over, whether it was ended here or by the client.
            ++m_endlessOpen;
            response.set_chunked_content_provider(
                "video/MP2T",
                [this](size_t, httplib::DataSink& sink) {
                    static const std::string chunk(64 * 1024, 'G');
                    // A failed write means the client has gone; returning false ends the answer,
                    // and the piece is not counted.
                    if (m_stopping || !sink.write(chunk.data(), chunk.size()))
                        return false;
                    m_endlessBytes += qint64(chunk.size());
                    return true;
                },
                [this](bool) { --m_endlessOpen; });
            return;
        }
        const char* type = request.path.ends_with(".m3u8") ? "application/x-mpegURL" : "video/MP2T";
        if (!stalled) {
            response.set_content(body.constData(), size_t(body.size()), type);
            return;
        }
        // A stalled origin: a byte every 20 ms, until the server stops; a
        // gated one sends its first piece at once when its gate opens.
        response.set_content_provider(size_t(body.size()), type,
                                      [this, body, gated](size_t offset, size_t, httplib::DataSink& sink) {
                                          // Offset 0 marks the first call. After it the offset is
                                          // 4096, or the whole size of a smaller body, so later
                                          // calls skip the gate and trickle.
                                          if (gated && offset == 0) {
                                              // Also leaves when the origin stops; otherwise a
                                              // gate that no test opens would hold the server's
                                              // stop.
                                              while (!m_gateOpen && !m_stopping)
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                              const auto first = std::min<qsizetype>(body.size(), kGatedBytes);
                                              if (m_stopping || !sink.write(body.constData(), size_t(first)))
                                                  return false;
                                              m_gatedBytes += first;
                                              return true;
                                          }
                                          if (m_stopping)
                                              return false;
                                          std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                          // The library calls again with the offset moved on until
                                          // the whole size is sent. At 20 ms a byte, 1000 bytes
                                          // take at least 20 s.
                                          if (!sink.write(body.constData() + offset, 1))
                                              return false;
                                          ++m_stalledBytes;
                                          return true;
                                      });
    });
    m_loop = std::make_unique<platform::net::ServerLoop>(*m_server);
    // The port is known only from here on, and the absolute playlists need it, so they are built
    // after the start.
    m_port = m_loop->start();
    const QByteArray origin = QByteArray("http://127.0.0.1:") + QByteArray::number(m_port);
    QByteArray rooted, absolute, signedList;
    for (const QByteArray& line : index.split('\n')) {
        // Address lines are those neither empty nor starting with "#"; tags and blank lines are
        // copied as they are.
        const bool entry = !line.isEmpty() && !line.startsWith('#');
        rooted += (entry ? "/media/" + line : line) + '\n';
        absolute += (entry ? origin + "/media/" + line : line) + '\n';
        signedList += (entry ? origin + "/media/" + line + "?sig=a%2Bb%3D%3D&t=1" : line) + '\n';
    }
    // Splitting "a\n" gives "a" and an empty line, and the loop ends each with a newline: "a\n\n".
    // Dropping one restores the original ending.
    rooted.chop(1);
    absolute.chop(1);
    signedList.chop(1);
    // The loop runs already: the route reads these under the lock.
    std::lock_guard lock(m_mutex);
    m_files["/rooted.m3u8"] = rooted;
    m_files["/absolute.m3u8"] = absolute;
    m_files["/signed.m3u8"] = signedList;

    m_ok = m_port > 0;
}

HlsOrigin::~HlsOrigin()
{
    // Set before the loop is stopped, so that endless, stalled and gated answers give up at their
    // next piece instead of keeping the server busy.
    m_stopping = true;
    // Ends the loop whatever the moment, also before it has begun to run.
    if (m_loop)
        m_loop->stop();
}

std::string HlsOrigin::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Empty for an index that has no segment, so a comparison with real bytes fails instead of passing
// by chance.
QByteArray HlsOrigin::segmentBytes(int index) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_files.find("/media/seg" + std::to_string(index) + ".ts");
    return it == m_files.end() ? QByteArray() : it->second;
}

QByteArray HlsOrigin::playlist(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_files.find(path);
    return it == m_files.end() ? QByteArray() : it->second;
}

// Replaces what the path had; answers already under way keep the bytes they took.
void HlsOrigin::serve(const std::string& path, const QByteArray& body)
{
    std::lock_guard lock(m_mutex);
    m_files[path] = body;
}

void HlsOrigin::setEndless(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_endless.insert(path);
}

void HlsOrigin::setGated(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_gated.insert(path);
}

void HlsOrigin::setNotFound(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_notFound.insert(path);
}

void HlsOrigin::setStalled(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_stalled.insert(path);
}

// Returns a copy, so the caller can loop over it while further requests are logged.
std::vector<OriginRequest> HlsOrigin::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Compares the path without its query: "/media/seg2.ts?t=1" counts for "/media/seg2.ts". Without a
// "?" `find` gives npos and the whole target is compared, so "seg1.ts" never counts "seg10.ts".
int HlsOrigin::countRequests(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& r : m_requests)
        if (r.target.substr(0, r.target.find('?')) == path)
            ++n;
    return n;
}
