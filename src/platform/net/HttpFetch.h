#pragma once
// One plain GET read whole into memory, on the calling thread's stream loop:
// for the few platform helpers that fetch a small document (a web page to
// keep, the public-address lookup). Redirects are followed, but never from
// a secure address to a plain one. The engines use the HTTP client instead.
#include "platform/net/HttpStream.h"

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <chrono>

namespace platform::net {

struct HttpFetchResult {
    int status = 0;
    QByteArray body;
    HttpStreamError error;
    // The exchange ended with a 2xx answer.
    bool succeeded() const { return !error.isError() && status >= 200 && status < 300; }
};

// Blocks the calling thread until the answer is read, `timeout` has passed
// (error TimedOut) or `cancelled` (optional, set from any thread) turns true
// (error Other); a cancel is seen within a fraction of a second.
HttpFetchResult fetchSynchronously(const QUrl& url, std::chrono::milliseconds timeout,
                                   const std::atomic<bool>* cancelled = nullptr);

} // namespace platform::net
