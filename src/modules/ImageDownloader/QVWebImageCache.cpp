/*
 * Serves pictures by URL from memory first, then through one loader that reads its disk folder or
 * downloads. Requesters of the same URL share one load: they are listed under it, and the loader
 * reports to the cache, which passes the result on to the list. After a failure those still there
 * move to a second list, so that a later successful try reaches them too.
 */
#include "modules/ImageDownloader/QVWebImageCache.h"

namespace {
std::unique_ptr<QVWebImageCache>& sharedSlot()
{
    static std::unique_ptr<QVWebImageCache> slot;
    return slot;
}
// The memory cache holds about this many bytes of decoded pictures.
constexpr qsizetype kMemoryLimitBytes = 48 * 1024 * 1024;
} // namespace

QVWebImageCache& QVWebImageCache::shared()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<QVWebImageCache>();
    return *slot;
}

QVWebImageCache* QVWebImageCache::sharedIfMade()
{
    return sharedSlot().get();
}

void QVWebImageCache::releaseShared()
{
    sharedSlot().reset();
}

// The loader gets no delegate; loadImage passes the cache itself as the requester.
QVWebImageCache::QVWebImageCache(const QString& folderName)
    : m_loader(std::make_unique<QVImageLoader>(folderName, nullptr, true, false)), m_memory(kMemoryLimitBytes)
{
    m_loader->setQueueMaxConCurrentCount(4);
}

QVWebImageCache::~QVWebImageCache()
{
    m_waiting.clear();
    m_loader.reset();
}

QImage QVWebImageCache::imageFromMemory(const QString& url) const
{
    const QImage* image = m_memory.object(url);
    return image ? *image : QImage();
}

void QVWebImageCache::remember(const QString& url, const QImage& image)
{
    // The cost is in bytes, at least 1: a 1920x1080 picture of 4 bytes a pixel costs 8294400, so
    // six fit within the 50331648 and a seventh pushes out the least recently used.
    const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes());
    if (cost <= m_memory.maxCost())
        m_memory.insert(url, new QImage(image), cost);
}

void QVWebImageCache::loadImage(const QString& url, QVWebImageRequester* requester, unsigned options)
{
    if (!requester)
        return;
    if (url.isEmpty()) {
        requester->webImageDidFail(url);
        return;
    }
    if (const QImage cached = imageFromMemory(url); !cached.isNull()) {
        requester->webImageDidLoad(cached, url);
        return;
    }
    // A URL that failed is answered at once, without a download, until a load of it succeeds or
    // the caller passes the retry option.
    if (m_failed.contains(url) && !(options & QVWebImageRetryFailed)) {
        requester->webImageDidFail(url);
        return;
    }
    auto& waiting = m_waiting[url];
    const bool first = waiting.empty();
    waiting.emplace_back(requester);
    // A picture on disk comes back from within this call.
    if (first)
        m_loader->loadImageWithURL(url, this);
}

// The entries are erased before anyone is told, so a requester asking again from its report starts
// a new list. One in both lists comes out once: A, B waiting and A after a failure give A, B.
std::vector<platform::GuardedPtr<QVWebImageRequester>> QVWebImageCache::takeWaiting(const QString& url)
{
    std::vector<platform::GuardedPtr<QVWebImageRequester>> out;
    for (auto* lists : {&m_waiting, &m_afterFailure}) {
        if (auto it = lists->find(url); it != lists->end()) {
            for (auto& requester : it->second)
                if (requester && std::none_of(out.begin(), out.end(),
                                              [&](const auto& p) { return p.get() == requester.get(); }))
                    out.push_back(std::move(requester));
            lists->erase(it);
        }
    }
    return out;
}

void QVWebImageCache::cancelForRequester(const QVWebImageRequester* requester)
{
    if (!requester)
        return;
    // A URL emptied in one list may still have requesters in the other, so cancelling waits until
    // both are searched.
    QSet<QString> emptied;
    for (auto* lists : {&m_waiting, &m_afterFailure}) {
        for (auto it = lists->begin(); it != lists->end();) {
            auto& list = it->second;
            std::erase_if(list, [requester](const auto& p) { return !p || p.get() == requester; });
            if (list.empty()) {
                emptied.insert(it->first);
                it = lists->erase(it);
            } else {
                ++it;
            }
        }
    }
    // An address nobody waits for any more is neither fetched nor tried again.
    for (const QString& url : emptied)
        if (!m_waiting.contains(url) && !m_afterFailure.contains(url))
            m_loader->cancelRequest(url);
}

void QVWebImageCache::imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url)
{
    m_failed.remove(url);
    remember(url, image);
    for (const auto& requester : takeWaiting(url))
        if (auto* r = requester.get())
            r->webImageDidLoad(image, url);
}

void QVWebImageCache::imageLoaderDidLoadImageFailed(QVImageLoader&, const QString& url)
{
    m_failed.insert(url);
    const auto told = takeWaiting(url);
    for (const auto& requester : told)
        if (auto* r = requester.get())
            r->webImageDidFail(url);
    // Those still there wait for the loader's next try.
    auto& after = m_afterFailure[url];
    for (const auto& requester : told)
        if (requester)
            after.push_back(requester);
    if (after.empty()) {
        m_afterFailure.erase(url);
        // The loader queues its next try before reporting the failure; this drops it when nobody
        // is left.
        m_loader->cancelRequest(url);
    }
}
