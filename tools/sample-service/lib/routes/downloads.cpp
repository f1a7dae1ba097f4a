/*
 * Adds MP4 addresses and file sizes to a video's play information and serves the files behind
 * those addresses. Test setters change one set of switches, which both sides read:
 * decoratePlayInfo when it builds the text, the file route when it answers. Each takes a copy
 * under the lock and then works without it, so a change affects later answers and not one already
 * being sent. The route also records every request it handles before the body goes out, and
 * received hands out a copy of that list.
 */
#include "routes/downloads.h"

#include "SampleService.h"
#include "routes/media.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sample::downloads {

namespace {

// The member initialisers are the defaults: reset simply assigns a fresh Switches, so a new switch
// needs its default here to be cleared between tests.
struct Switches {
    int dataStatus = 1;
    std::vector<std::string> definitions{"super", "high", "nor"};
    int segmentCount = kSegmentCount;
    bool trueFileSize = true;
    unsigned long long announcedFileSize = 0;
    int cutAnswers = 0;
    std::size_t cutBytes = 0;
    bool noLength = false;
    std::size_t paceChunk = 0;
    int paceDelayMs = 0;
};

// Guards both g_switches and g_received.
std::mutex g_lock;
Switches g_switches;
std::vector<Received> g_received;

// Maps the last part of an address to a file in the media folder: "whole" gives "whole.mp4", "2"
// gives "dl2.mp4".
std::string downloadsFileName(const std::string& last)
{
    return last == "whole" ? "whole.mp4" : "dl" + last + ".mp4";
}

std::size_t downloadsFileSize(const std::string& name)
{
    // Opening at the end makes tellg the file's size; a file that cannot be opened counts as 0.
    std::ifstream in(mediaFolder() + "/" + name, std::ios::binary | std::ios::ate);
    return in ? std::size_t(in.tellg()) : 0;
}

// Escapes nothing, so the text must hold no quotes or backslashes.
std::string downloadsQuoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The most of a file read at once while it is sent.
constexpr std::size_t kDownloadsReadPiece = 256 * 1024;

// A media file held open for one answer and read at given offsets.
class DownloadsFile {
public:
    explicit DownloadsFile(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        // Only a regular file stays open. A directory can also be opened for reading, so it is
        // closed again here and isOpen answers false as for a missing file.
        struct stat info {};
        if (m_fd >= 0 && ::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode))
            m_size = std::size_t(info.st_size);
        else
            close();
    }
    ~DownloadsFile() { close(); }
    DownloadsFile(const DownloadsFile&) = delete;
    DownloadsFile& operator=(const DownloadsFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    std::size_t size() const { return m_size; }
    // Reads exactly `length` bytes at `offset`; false when the file is shorter.
    bool read(std::size_t offset, char* buffer, std::size_t length) const
    {
        while (length > 0) {
            // pread takes the offset as an argument and may return fewer bytes than asked, so the
            // loop moves buffer and offset on until all have arrived. An interrupted call is
            // repeated; 0 means the file ended early.
            const ssize_t n = ::pread(m_fd, buffer, length, off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            buffer += n;
            offset += std::size_t(n);
            length -= std::size_t(n);
        }
        return true;
    }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Marks the descriptor as gone, so the destructor does not close it a second time after
        // the constructor has.
        m_fd = -1;
    }

    int m_fd = -1;
    std::size_t m_size = 0;
};

} // namespace

std::size_t segmentSize(int index)
{
    return downloadsFileSize(downloadsFileName(std::to_string(index)));
}

std::string decoratePlayInfo(int vid, const std::string& videoJson, const std::string& base)
{
    Switches s;
    {
        std::lock_guard lock(g_lock);
        s = g_switches;
    }
    std::string json = videoJson;
    const std::string plain = "\"status\":1";
    // Only the first exact match, without a blank after the colon, is replaced; a text without it
    // keeps its status.
    if (const auto at = json.find(plain); at != std::string::npos)
        json.replace(at, plain.size(), "\"status\":" + std::to_string(s.dataStatus));
    // One total serves every definition, since they all name the same files. A missing segment
    // adds 0.
    unsigned long long total = 0;
    if (s.segmentCount <= 1) {
        total = downloadsFileSize("whole.mp4");
    } else {
        for (int i = 0; i < s.segmentCount; ++i)
            total += segmentSize(i);
    }
    if (!s.trueFileSize)
        total = s.announcedFileSize;
    std::ostringstream members;
    for (const auto& definition : s.definitions) {
        const std::string folder = base + "/downloads/" + std::to_string(vid) + "/" + definition + "/";
        std::string addresses;
        if (s.segmentCount <= 1) {
            addresses = folder + "whole.mp4";
        } else {
            // Segment addresses are joined by commas into one string: with three segments,
            // "…/0.mp4,…/1.mp4,…/2.mp4".
            for (int i = 0; i < s.segmentCount; ++i)
                addresses += (i ? "," : "") + folder + std::to_string(i) + ".mp4";
        }
        members << ",\"url_" << definition << "_mp4\":" << downloadsQuoted(addresses);
        // A total of 0, announced or because no file was found, leaves the size member out.
        if (total)
            members << ",\"file_size_" << definition << "\":" << total;
    }
    // Each member begins with a comma, so they go in before the last closing brace, after at least
    // one existing member.
    const auto close = json.rfind('}');
    if (close == std::string::npos)
        return json;
    return json.insert(close, members.str());
}

std::vector<Received> received()
{
    std::lock_guard lock(g_lock);
    return g_received;
}

void reset()
{
    std::lock_guard lock(g_lock);
    g_switches = Switches();
    g_received.clear();
}

void setDataStatus(int status)
{
    std::lock_guard lock(g_lock);
    g_switches.dataStatus = status;
}

void setDefinitions(const std::vector<std::string>& definitions)
{
    std::lock_guard lock(g_lock);
    g_switches.definitions = definitions;
}

void setSegmentCount(int count)
{
    std::lock_guard lock(g_lock);
    g_switches.segmentCount = count;
}

void setAnnouncedFileSize(unsigned long long bytes)
{
    std::lock_guard lock(g_lock);
    g_switches.trueFileSize = false;
    g_switches.announcedFileSize = bytes;
}

void useTrueFileSize()
{
    std::lock_guard lock(g_lock);
    g_switches.trueFileSize = true;
}

void cutNextBodies(int answers, std::size_t bytes)
{
    std::lock_guard lock(g_lock);
    // Replaces whatever count was left from an earlier call.
    g_switches.cutAnswers = answers;
    g_switches.cutBytes = bytes;
}

void setAnnounceNoLength(bool on)
{
    std::lock_guard lock(g_lock);
    g_switches.noLength = on;
}

void setPace(std::size_t chunk, int delayMs)
{
    std::lock_guard lock(g_lock);
    // With a chunk of 0 an uncut body is a single chunk, so the delay never applies to it.
    g_switches.paceChunk = chunk;
    g_switches.paceDelayMs = delayMs;
}

} // namespace sample::downloads

using namespace sample::downloads;

SAMPLE_SERVICE_ROUTES(downloads)(httplib::Server& server, const sample::Context&)
{
    // Plain names only, so no request reaches outside the media folder.
    server.Get(R"(/downloads/\d+/(super|high|nor)/(\d+|whole)\.mp4)", [](const httplib::Request& req,
                                                                         httplib::Response& res) {
        const std::string name = downloadsFileName(req.matches[2]);
        // Shared because the body is sent after this handler has returned; the copies held by the
        // lambdas keep the file open until then.
        auto file = std::make_shared<DownloadsFile>(sample::mediaFolder() + "/" + name);
        const bool found = file->isOpen();
        Received record{req.path, req.get_header_value("Range"), req.get_header_value("User-Agent"), 200};
        res.set_header("Connection", "close");
        Switches s;
        bool cut = false;
        {
            std::lock_guard lock(g_lock);
            s = g_switches;
            // Counted down under the lock, so parallel requests cannot take the same cut. Requests
            // for missing files use none up.
            if (found && g_switches.cutAnswers > 0) {
                --g_switches.cutAnswers;
                cut = true;
            }
            if (!found)
                record.status = 404;
            else if (!s.noLength && !req.ranges.empty())
                record.status = 206;
            g_received.push_back(record);
        }
        if (!found) {
            res.status = 404;
            res.set_content("no such file", "text/plain");
            return;
        }
        // npos means no cut.
        const std::size_t limit = cut ? s.cutBytes : std::string::npos;
        // Writes [offset, offset + length) of the file, paced and cut as set;
        // answers false (the connection closes) once the cut is reached. The
        // file is read piece by piece as it is sent, not loaded whole.
        auto send = [file, limit, s](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::size_t sent = 0;
            const std::size_t end = std::min(file->size(), offset + length);
            const std::size_t chunk = s.paceChunk ? s.paceChunk : end - offset;
            std::vector<char> buffer(std::min<std::size_t>(kDownloadsReadPiece, std::max<std::size_t>(chunk, 1)));
            for (std::size_t at = offset; at < end;) {
                std::size_t n = std::min(chunk, end - at);
                // Leaves only what the cut still allows. With chunks of 1000 and a cut at 2500, n
                // is 1000, 1000, 500 and then 0, which ends the body.
                if (limit != std::string::npos)
                    n = std::min(n, limit - std::min(limit, sent));
                if (n == 0)
                    return false;
                for (std::size_t done = 0; done < n;) {
                    const std::size_t piece = std::min(buffer.size(), n - done);
                    if (!file->read(at + done, buffer.data(), piece) || !sink.write(buffer.data(), piece))
                        return false;
                    done += piece;
                }
                at += n;
                sent += n;
                // No wait after the last chunk.
                if (s.paceDelayMs > 0 && at < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(s.paceDelayMs));
            }
            return true;
        };
        if (s.noLength) {
            res.status = 200;
            // Sends the file from byte 0 in one call, whatever range was asked for. done ends the
            // chunked body properly; a cut skips it, so the client sees an unfinished answer.
            res.set_chunked_content_provider("video/mp4", [send, file](std::size_t, httplib::DataSink& sink) {
                const bool whole = send(0, file->size(), sink);
                if (whole)
                    sink.done();
                return whole;
            });
            return;
        }
        // The library works out offset and length from the Range header, and the known size lets
        // it announce a length even when the body is then cut short.
        res.set_content_provider(file->size(), "video/mp4",
                                 [send](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     return send(offset, length, sink);
                                 });
    });
}
