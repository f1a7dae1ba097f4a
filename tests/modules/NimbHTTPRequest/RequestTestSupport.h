#pragma once
// Listeners that record what a request reports, for the request tests.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/MainThread.h"
#include "support/TestEnvironment.h"

#include <QStringList>

// Records every report in order, and whether each ran on the main thread.
class RecordingDelegate : public NimbHTTPRequestDelegate {
public:
    QStringList events;
    bool allOnMainThread = true;
    QList<QUrl> redirectTargets;
    QList<QUrl> redirectedTo; // the request's address when each redirect was reported

    void note(const QString& what)
    {
        allOnMainThread = allOnMainThread && platform::mainthread::isMain();
        events << what;
    }
    void requestStarted(NimbHTTPRequest&) override { note(QStringLiteral("started")); }
    void requestDidReceiveResponseHeaders(NimbHTTPRequest&, const NimbHeaders&) override { note(QStringLiteral("headers")); }
    void requestFinished(NimbHTTPRequest&) override { note(QStringLiteral("finished")); }
    void requestFailed(NimbHTTPRequest&) override { note(QStringLiteral("failed")); }
    void requestRedirected(NimbHTTPRequest& request) override
    {
        note(QStringLiteral("redirected"));
        redirectedTo << request.url();
    }

    int count(const QString& what) const { return int(events.count(what)); }
    bool ended() const { return count(QStringLiteral("finished")) + count(QStringLiteral("failed")) > 0; }
};

class RecordingProgress : public NimbProgressDelegate {
public:
    QList<qint64> received;
    QList<qint64> sizeChanges;
    QList<float> fractions;
    void setProgress(float f) override { fractions << f; }
    void requestDidReceiveBytes(NimbHTTPRequest&, qint64 n) override { received << n; }
    void requestIncrementDownloadSizeBy(NimbHTTPRequest&, qint64 n) override { sizeChanges << n; }
    qint64 receivedTotal() const
    {
        qint64 sum = 0;
        for (qint64 n : received)
            sum += n;
        return sum;
    }
};

// Starts the request asynchronously and runs the main thread until it has
// reported its end (and the request is marked finished).
inline bool runAsync(const NimbHTTPRequest::Ptr& request, RecordingDelegate& delegate, int timeoutMs = 5000)
{
    request->setDelegate(&delegate);
    request->startAsynchronous();
    return testing_support::runUntil([&] { return delegate.ended() && request->isFinished(); }, timeoutMs);
}

inline QUrl qurl(const std::string& s)
{
    return QUrl(QString::fromStdString(s));
}
