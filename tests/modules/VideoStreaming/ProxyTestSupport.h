#pragma once
// Shared pieces of the proxy tests: a recording delegate, fetching from the
// local server on a worker thread while the main thread serves its events,
// and a fixture with a temporary home, a fresh stream cache and an origin.
#include "HlsOrigin.h"
#include "modules/VideoStreaming/QVVideoService.h"
#include "modules/VideoStreaming/VideoStreaming.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

struct RecordingDelegate : QVVideoServiceDelegate {
    std::mutex mutex;
    QString startedURL;
    std::vector<std::pair<int, int>> playlistFailures; // (error, HTTP status)
    struct TSError {
        int error, code;
        QString duFile, cdnFile;
        int httpStatus, vid;
    };
    std::vector<TSError> tsErrors;
    // Answers of the retry question, in order; NO once they run out.
    std::vector<bool> retryAnswers;
    std::atomic<int> retryQuestions{0};

    QString changedURL;
    void videoServiceDidStartWithM3U8URL(QVVideoService&, const QString& url) override { startedURL = url; }
    void videoServiceDidChangeM3U8URL(QVVideoService&, const QString& url) override { changedURL = url; }
    void videoServiceDidFailToLoadM3U8(QVVideoService&, int error, int status) override
    {
        playlistFailures.emplace_back(error, status);
    }
    bool videoServiceShouldRetryLoadingCurrentTS(QVVideoService&) override
    {
        const int n = retryQuestions++;
        std::lock_guard lock(mutex);
        return size_t(n) < retryAnswers.size() && retryAnswers[size_t(n)];
    }
    bool answersDidFoundTSError() const override { return true; }
    void videoServiceDidFoundTSError(QVVideoService&, int error, int code, const QString& duFile, const QString& cdnFile,
                                     int httpStatus, int vid) override
    {
        tsErrors.push_back({error, code, duFile, cdnFile, httpStatus, vid});
    }
};

struct Fetched {
    int status = 0;
    std::string body;
    std::string contentType;
    std::string serverHeader;
};

// Fetches a path of the local server on a worker thread.
inline std::future<Fetched> fetchAsync(const QString& baseURL, const std::string& path)
{
    return std::async(std::launch::async, [base = baseURL.toStdString(), path] {
        httplib::Client client(base);
        client.set_read_timeout(60, 0);
        Fetched f;
        if (auto res = client.Get(path.c_str())) {
            f.status = res->status;
            f.body = res->body;
            f.contentType = res->get_header_value("Content-Type");
            f.serverHeader = res->get_header_value("IAHTTPServer");
        }
        return f;
    });
}

inline bool isReady(std::future<Fetched>& f)
{
    return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
}

// Fetches and serves the main thread until the answer is in (or 30 s).
inline Fetched fetch(const QString& baseURL, const std::string& path)
{
    auto future = fetchAsync(baseURL, path);
    if (!testing_support::runUntil([&] { return isReady(future); }, 30000))
        ADD_FAILURE() << "no answer for " << path;
    return future.get();
}

class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VideoStreaming::resetForTesting();
        ASSERT_TRUE(origin.ok()) << "ffmpeg could not make the test stream";
    }
    void TearDown() override
    {
        QVVideoService::sharedVideoService().resetForTesting();
        VideoStreaming::resetForTesting();
    }
    QVVideoService& service() { return QVVideoService::sharedVideoService(); }
    QString serverURL() { return service().httpServer()->serverURL(); }
    bool start(int vid, const std::string& playlistPath)
    {
        return service().startForCDNWithVid(vid, 2, QString::fromStdString(origin.url(playlistPath)), &delegate);
    }

    testing_support::TemporaryHome home;
    HlsOrigin origin;
    RecordingDelegate delegate;
};
