#pragma once
// The device's photo library as far as uploads need it: a folder of video
// files. Each video is an asset whose address is a stable text
// ("library-video://<file name>"); its bytes are read by offset and length,
// its duration and a thumbnail come from FFmpeg. A folder that exists but
// cannot be read answers "access denied". Addresses name files directly in
// the folder only: a name with a separator or "..", or one that resolves
// elsewhere (a link out of the folder), names no asset.
//
// Stateless apart from its folder: usable from any thread.
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace platform::media {

struct PhotoLibraryAsset {
    QString url;         // the address text
    QString path;        // the file
    qint64 size = 0;     // bytes
    double duration = 0; // seconds; 0 when unknown
};

struct PhotoLibraryListing {
    bool accessDenied = false;
    QList<PhotoLibraryAsset> videos; // in file-name order
};

class PhotoLibrary {
public:
    explicit PhotoLibrary(QString folder);
    // $NIMB_PHOTO_LIBRARY when set, else "Media/DCIM" in the application's home.
    static QString defaultFolder();
    QString folder() const { return m_folder; }

    // Every video (by extension) with its size and duration.
    PhotoLibraryListing videos() const;
    // The asset of an address; none for an address of no video in the folder.
    std::optional<PhotoLibraryAsset> assetForURL(const QString& url) const;
    // Up to `length` bytes from `offset`; none when the asset cannot be read.
    std::optional<QByteArray> read(const QString& url, qint64 offset, qint64 length) const;

    static QString urlForFileName(const QString& fileName);
    // Seconds of a media file (0 when FFmpeg cannot tell).
    static double durationOfFile(const QString& path);
    // The picture of a video file at `atSeconds` (the first one at 0, the
    // last one when the video is shorter) scaled to fit `box`; null on failure.
    static QImage thumbnailOfFile(const QString& path, const QSize& box = QSize(160, 120), double atSeconds = 0);

private:
    std::optional<QString> pathForURL(const QString& url) const;
    QString m_folder;
};

} // namespace platform::media
