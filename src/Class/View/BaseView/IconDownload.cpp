/*
 * Turns a picture address into a cache path and runs the load that fills it. A start stores the
 * loader and clears the expected size, the response sets that size, and the finished picture is
 * compared with the stored file before the delegate hears of it. The request class at the end
 * concerns only the thread on which its callback is released.
 */
#include "Class/View/BaseView/IconDownload.h"

#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// ================================================================ record

QString AppRecord::md5(const QString& text)
{
    return StringAdditions::md5Hash(text);
}

void AppRecord::setImageURLString(const QString& url)
{
    // Compares the shared buffer, not the characters: a copy of the stored string counts as the
    // same, while equal text built elsewhere recomputes the path. Set cacheDir first, since
    // changing it alone leaves CacheFile as it was.
    const bool same = url.isNull() == m_imageURLString.isNull() && url.constData() == m_imageURLString.constData() &&
                      url.size() == m_imageURLString.size();
    m_imageURLString = url;
    if (!same)
        CreateCacheFile();
}

void AppRecord::CreateCacheFile()
{
    const QString digest = md5(m_imageURLString);
    QString folder = platform::folders::caches();
    if (!m_cacheDir.isEmpty()) {
        folder = QDir(folder).filePath(m_cacheDir);
        // mkdir creates one level, so a nested cacheDir needs its parent to exist already.
        if (!QFileInfo::exists(folder))
            QDir().mkdir(folder);
    }
    m_cacheFile = QStringLiteral("%1/%2").arg(folder, digest);
}

// ================================================================ download

IconDownload::~IconDownload()
{
    cancelDownload();
}

void IconDownload::startDownloadWithLoader(const std::shared_ptr<QVImageLoader>& loader)
{
    if (!loader || !appRecord || appRecord->imageURLString().size() < 7)
        return;
    m_imageLoader = loader;
    m_nImageSize = -1;
    // A picture the loader holds comes back from within this call.
    loader->loadImageWithURL(appRecord->imageURLString(), this);
}

void IconDownload::imageLoaderDidReceiveResponseWithContentSize(QVImageLoader&, int contentSize)
{
    m_nImageSize = contentSize;
}

void IconDownload::imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString&)
{
    if (image.isNull() || !appRecord)
        return;
    const QString file = QStringLiteral("%1.jpg").arg(appRecord->CacheFile());
    // A missing file has size 0 and so fails against any announced positive size. With -1, no size
    // was announced and the picture is accepted unchecked.
    const qint32 size = qint32(QFileInfo(file).size());
    if (size == m_nImageSize || m_nImageSize == -1) {
        appRecord->appIcon = image;
        if (auto* receiver = m_delegate.get(); receiver && receiver->answersAppImageDidLoad())
            receiver->appImageDidLoad(indexPathInTableView);
    } else {
        QFile::remove(file);
        if (m_retry) {
            m_retry = false;
            startDownloadWithLoader(m_imageLoader);
        } else {
            // A second mismatch ends the download: the host hears of it.
            reportFailure();
        }
    }
    m_nImageSize = -1;
}

void IconDownload::imageLoaderDidLoadImageFailed(QVImageLoader&, const QString&)
{
    // Failures are counted for the host; every one of them is reported.
    ++m_nRetryCount;
    m_nImageSize = -1;
    reportFailure();
}

void IconDownload::reportFailure()
{
    if (auto* receiver = m_delegate.get(); receiver && receiver->answersAppImageDidLoadFailed())
        receiver->appImageDidLoadFailed(indexPathInTableView);
}

void IconDownload::cancelDownload()
{
    // Cleared first, so nothing that follows can reach the host. m_retry stays false afterwards: a
    // later start on this object gets no automatic second load.
    m_delegate = nullptr;
    if (m_imageLoader) {
        m_imageLoader->setDelegate(nullptr);
        if (appRecord)
            m_imageLoader->cancelRequest(appRecord->imageURLString());
    }
    m_imageLoader.reset();
    m_retry = false;
    m_nImageSize = -1;
}

// ================================================================ request owning its callback

CommonTask::CommonTask(std::shared_ptr<NimbHTTPRequestDelegate> callback, const QUrl& url)
    : NimbHTTPRequest(url), m_callback(std::move(callback))
{
    setDelegate(m_callback.get());
}

CommonTask::~CommonTask()
{
    if (!m_callback)
        return;
    if (platform::mainthread::isMain()) {
        m_callback.reset();
        return;
    }
    std::shared_ptr<NimbHTTPRequestDelegate> held = std::move(m_callback);
    platform::mainthread::sync([&held] { held.reset(); });
}
