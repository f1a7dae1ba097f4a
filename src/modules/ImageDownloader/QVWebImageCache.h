#pragma once
// The picture cache the poster views share: pictures by address, kept in
// memory (bounded) and on disk (the "WebImageCache" folder of Caches, MD5
// file names), fetched through an image loader. Any number of requesters
// may wait for one address, which is fetched once; each hears back on the
// main thread, or before loadImage returns when the picture is in memory or
// on disk. A requester can cancel everything it waits for; an address nobody
// waits for any more stops downloading. Addresses whose fetch failed are
// remembered: they fail at once unless the request asks to retry them. The
// requesters told of a failure go on waiting for the picture while the
// loader tries it again (see QVImageLoader), and are told when it comes;
// a requester that cancels, or asks for another address, is not.
//
// Main thread only.
#include "modules/ImageDownloader/QVImageLoader.h"
#include "platform/foundation/Guard.h"

#include <QCache>
#include <QImage>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <vector>

// What waits for a picture. Held through its guard: a requester that is gone
// is never called.
class QVWebImageRequester : public virtual platform::Guarded {
public:
    virtual void webImageDidLoad(const QImage& image, const QString& url) = 0;
    virtual void webImageDidFail(const QString& url) { Q_UNUSED(url); }
};

enum QVWebImageOptions : unsigned {
    QVWebImageOptionNone = 0,
    // Fetch again an address whose earlier fetch failed.
    QVWebImageRetryFailed = 1 << 0,
};

class QVWebImageCache : private QVImageLoaderDelegate {
public:
    static QVWebImageCache& shared();
    // The shared cache when one was made, else null (for clean-up paths).
    static QVWebImageCache* sharedIfMade();
    // Drops the shared cache (tests); the next shared() makes a new one.
    static void releaseShared();

    explicit QVWebImageCache(const QString& folderName = QStringLiteral("WebImageCache"));
    ~QVWebImageCache() override;

    void loadImage(const QString& url, QVWebImageRequester* requester, unsigned options = QVWebImageOptionNone);
    // Forgets every wait of the requester; nobody is told.
    void cancelForRequester(const QVWebImageRequester* requester);

    QImage imageFromMemory(const QString& url) const;
    bool hasFailed(const QString& url) const { return m_failed.contains(url); }
    // Addresses being fetched now.
    int pendingCount() const { return int(m_waiting.size()); }
    void clearMemory() { m_memory.clear(); }
    QVImageLoader& loader() { return *m_loader; }

private:
    void imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url) override;
    void imageLoaderDidLoadImageFailed(QVImageLoader&, const QString& url) override;
    bool answers(QVImageLoaderOperation op) const override
    {
        return op == QVImageLoaderOperation::DidLoadImage || op == QVImageLoaderOperation::DidLoadImageFailed;
    }
    void remember(const QString& url, const QImage& image);
    std::vector<platform::GuardedPtr<QVWebImageRequester>> takeWaiting(const QString& url);

    std::unique_ptr<QVImageLoader> m_loader;
    QCache<QString, QImage> m_memory;
    QSet<QString> m_failed;
    std::map<QString, std::vector<platform::GuardedPtr<QVWebImageRequester>>> m_waiting;
    // Told of a failure, still wanting the picture.
    std::map<QString, std::vector<platform::GuardedPtr<QVWebImageRequester>>> m_afterFailure;
};
