/*
 * Fetches one picture at a time. load starts a request whose two callbacks share one closure, and
 * that closure checks that the request is still the current one before it decodes the bytes and
 * hands the picture on.
 */
#include "Class/MidPage/VideoListViews/MidPagePosterLoader.h"

#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include <QUrl>

MidPagePosterLoader::~MidPagePosterLoader()
{
    *m_alive = false;
    cancel();
}

void MidPagePosterLoader::cancel()
{
    if (auto request = std::move(m_request))
        request->clearDelegatesAndCancel();
}

void MidPagePosterLoader::load(const QString& url, std::function<void(const QImage&)> done)
{
    cancel();
    m_url = url;
    auto request = NimbHTTPRequest::requestWithURL(QUrl(url));
    request->setCachePolicy(4);
    request->setCacheStoragePolicy(1);
    request->setDownloadCache(&NimbDownloadCache::sharedCache());
    request->setSecondsToCache(kSecondsToCache);
    // Weak references, because the request stores this closure: a strong one would keep the
    // request alive through itself.
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<NimbHTTPRequest> weak = request;
    const auto finish = [this, alive, weak, url, done](bool succeeded) {
        const auto finished = weak.lock();
        if (alive.expired() || !finished || finished != m_request)
            return;
        // Empties m_request before done runs, so done may start a new load. The local finished
        // still holds the answer.
        cancel();
        if (url != m_url)
            return;
        done(succeeded ? QImage::fromData(finished->responseData()) : QImage());
    };
    request->setCompletionBlock([finish] { finish(true); });
    request->setFailedBlock([finish] { finish(false); });
    m_request = request;
    request->startAsynchronous();
}
