/*
 * Builds a blocking GET on the event-driven HttpStream: each hop opens a new stream on the
 * thread's loop, and its client gathers the body and marks the end while runUntil turns the loop.
 * The hops share one deadline, and a followed redirect's body is dropped with that hop's result.
 */
#include "platform/net/HttpFetch.h"

#include "platform/foundation/WebAddress.h"

namespace platform::net {

namespace {

// Ten redirects are followed, so at most eleven requests go out; a redirect in the eleventh answer
// is an error.
constexpr int kMaxRedirects = 10;
// How often a waiting fetch looks at its deadline and its cancel flag, which
// change without waking the loop.
constexpr int kFetchLookAtClockMs = 200;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

HttpFetchResult fetchSynchronously(const QUrl& url, std::chrono::milliseconds timeout,
                                   const std::atomic<bool>* cancelled)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    HttpStreamLoop& loop = HttpStreamLoop::forCurrentThread();
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        HttpStreamMessage message;
        message.url = current;
        HttpStream stream(message);
        HttpFetchResult result;
        bool ended = false;
        stream.setClient([&](HttpStream::Event event) {
            if (event == HttpStream::BytesAvailable) {
                // Takes at most one queued piece; the loop repeats BytesAvailable while bytes
                // remain and reports the end only after the last one.
                result.body.append(stream.readPiece(1 << 20));
                return;
            }
            if (event == HttpStream::ErrorOccurred)
                result.error = stream.error();
            ended = true;
        });
        if (!stream.open(loop)) {
            result.error = {HttpStreamError::Other, 0, QStringLiteral("the exchange could not start")};
            return result;
        }
        bool timedOut = false;
        bool stopped = false;
        loop.runUntil([&] {
            // Tested first, so an answer that has ended counts even when the deadline has just
            // passed.
            if (ended)
                return true;
            stopped = cancelled && cancelled->load();
            timedOut = std::chrono::steady_clock::now() >= deadline;
            return stopped || timedOut;
        }, {}, kFetchLookAtClockMs);
        if (!ended) {
            stream.close();
            result.error = stopped ? HttpStreamError{HttpStreamError::Other, 0, QStringLiteral("cancelled")}
                                   : HttpStreamError{HttpStreamError::TimedOut, 0, QStringLiteral("timed out")};
            return result;
        }
        result.status = stream.statusCode();
        const QString location = stream.responseHeaders().value(QStringLiteral("Location"));
        // A redirect status without a Location is returned as the final answer, with no error set.
        if (result.error.isError() || !isRedirect(result.status) || location.isEmpty())
            return result;
        const QUrl next = current.resolved(QUrl(location));
        const bool lessSafe = current.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https");
        if (redirects == kMaxRedirects || !platform::isWebAddress(next) || lessSafe) {
            result.error = {HttpStreamError::Other, 0, QStringLiteral("redirect not followed")};
            return result;
        }
        current = next;
    }
}

} // namespace platform::net
