#pragma once
// Remote pictures of lists kept by address: AppRecord names one picture and
// where its file lives in Caches; IconDownload fetches it through an image
// loader, accepts it only when the stored file has the size the server
// announced (one automatic second load after a mismatch) and tells its
// delegate under the host's key; CommonTask is an HTTP request that owns
// the object receiving its callbacks and lets it go on the main thread.
//
// AppRecord and IconDownload belong to the main thread (the loader calls
// back there). A CommonTask may finish and be destroyed on the HTTP
// client's worker thread.
#include "modules/ImageDownloader/QVImageLoader.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/Guard.h"

#include <QImage>
#include <QString>

#include <memory>

class AppRecord {
public:
    // 32 lower-case hexadecimal digits of the MD5 of the text's UTF-8 bytes.
    static QString md5(const QString& text);

    QString imageURLString() const { return m_imageURLString; }
    // A different text object recomputes the cache file; the same one does not.
    void setImageURLString(const QString& url);
    QString cacheDir() const { return m_cacheDir; }
    void setCacheDir(const QString& dir) { m_cacheDir = dir; }
    // Caches folder, cacheDir, MD5 of the address; no extension.
    QString CacheFile() const { return m_cacheFile; }
    // Recomputes CacheFile, making the cache sub-folder when it is missing.
    void CreateCacheFile();

    QImage appIcon;

private:
    QString m_imageURLString;
    QString m_cacheDir;
    QString m_cacheFile;
};

class IconDownloadDelegate : public virtual platform::Guarded {
public:
    virtual bool answersAppImageDidLoad() const { return true; }
    virtual bool answersAppImageDidLoadFailed() const { return true; }
    virtual void appImageDidLoad(const QString& key) { Q_UNUSED(key); }
    virtual void appImageDidLoadFailed(const QString& key) { Q_UNUSED(key); }
};

class IconDownload : public QVImageLoaderDelegate {
public:
    IconDownload() = default;
    ~IconDownload() override;
    IconDownload(const IconDownload&) = delete;
    IconDownload& operator=(const IconDownload&) = delete;

    // Starts a load of the record's picture; an address shorter than 7
    // characters, or no loader, starts nothing.
    void startDownloadWithLoader(const std::shared_ptr<QVImageLoader>& loader);
    void cancelDownload();

    std::shared_ptr<AppRecord> appRecord;
    QString indexPathInTableView;
    IconDownloadDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(IconDownloadDelegate* delegate) { m_delegate = delegate; }
    const std::shared_ptr<QVImageLoader>& imageLoader() const { return m_imageLoader; }
    bool retry() const { return m_retry; }
    int nRetryCount() const { return m_nRetryCount; }
    int nImageSize() const { return m_nImageSize; }

    // The loader's answers.
    void imageLoaderDidReceiveResponseWithContentSize(QVImageLoader&, int contentSize) override;
    void imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url) override;
    void imageLoaderDidLoadImageFailed(QVImageLoader&, const QString& url) override;
    bool answers(QVImageLoaderOperation op) const override
    {
        return op != QVImageLoaderOperation::DidReceiveResponseFromURL;
    }

private:
    void reportFailure();

    platform::GuardedPtr<IconDownloadDelegate> m_delegate;
    std::shared_ptr<QVImageLoader> m_imageLoader;
    bool m_retry = true;
    int m_nRetryCount = 0;
    int m_nImageSize = -1;
};

// A request that owns its callback object, which is also its delegate. The
// callback is released on the main thread (the destroying thread waits).
class CommonTask : public NimbHTTPRequest {
public:
    CommonTask(std::shared_ptr<NimbHTTPRequestDelegate> callback, const QUrl& url);
    ~CommonTask() override;
    static std::shared_ptr<CommonTask> initCallback(std::shared_ptr<NimbHTTPRequestDelegate> callback,
                                                    const QUrl& url)
    {
        return std::make_shared<CommonTask>(std::move(callback), url);
    }
    const std::shared_ptr<NimbHTTPRequestDelegate>& callback() const { return m_callback; }

private:
    std::shared_ptr<NimbHTTPRequestDelegate> m_callback;
};
