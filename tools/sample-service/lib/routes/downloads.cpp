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

namespace sample::downloads {

namespace {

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

std::mutex g_lock;
Switches g_switches;
std::vector<Received> g_received;

std::string downloadsFileName(const std::string& last)
{
    return last == "whole" ? "whole.mp4" : "dl" + last + ".mp4";
}

std::size_t downloadsFileSize(const std::string& name)
{
    std::ifstream in(mediaFolder() + "/" + name, std::ios::binary | std::ios::ate);
    return in ? std::size_t(in.tellg()) : 0;
}

std::string downloadsQuoted(const std::string& text)
{
    return "\"" + text + "\"";
}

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
    if (const auto at = json.find(plain); at != std::string::npos)
        json.replace(at, plain.size(), "\"status\":" + std::to_string(s.dataStatus));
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
            for (int i = 0; i < s.segmentCount; ++i)
                addresses += (i ? "," : "") + folder + std::to_string(i) + ".mp4";
        }
        members << ",\"url_" << definition << "_mp4\":" << downloadsQuoted(addresses);
        if (total)
            members << ",\"file_size_" << definition << "\":" << total;
    }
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
        std::ifstream in(sample::mediaFolder() + "/" + name, std::ios::binary);
        Received record{req.path, req.get_header_value("Range"), req.get_header_value("User-Agent"), 200};
        res.set_header("Connection", "close");
        Switches s;
        bool cut = false;
        {
            std::lock_guard lock(g_lock);
            s = g_switches;
            if (in && g_switches.cutAnswers > 0) {
                --g_switches.cutAnswers;
                cut = true;
            }
            if (!in)
                record.status = 404;
            else if (!s.noLength && !req.ranges.empty())
                record.status = 206;
            g_received.push_back(record);
        }
        if (!in) {
            res.status = 404;
            res.set_content("no such file", "text/plain");
            return;
        }
        auto body = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const std::size_t limit = cut ? s.cutBytes : std::string::npos;
        // Writes [offset, offset + length) of the file, paced and cut as set;
        // answers false (the connection closes) once the cut is reached.
        auto send = [body, limit, s](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::size_t sent = 0;
            const std::size_t end = std::min(body->size(), offset + length);
            const std::size_t chunk = s.paceChunk ? s.paceChunk : end - offset;
            for (std::size_t at = offset; at < end;) {
                std::size_t n = std::min(chunk, end - at);
                if (limit != std::string::npos)
                    n = std::min(n, limit - std::min(limit, sent));
                if (n == 0)
                    return false;
                if (!sink.write(body->data() + at, n))
                    return false;
                at += n;
                sent += n;
                if (s.paceDelayMs > 0 && at < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(s.paceDelayMs));
            }
            return true;
        };
        if (s.noLength) {
            res.status = 200;
            res.set_chunked_content_provider("video/mp4", [send, body](std::size_t, httplib::DataSink& sink) {
                const bool whole = send(0, body->size(), sink);
                if (whole)
                    sink.done();
                return whole;
            });
            return;
        }
        res.set_content_provider(body->size(), "video/mp4",
                                 [send](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     return send(offset, length, sink);
                                 });
    });
}
