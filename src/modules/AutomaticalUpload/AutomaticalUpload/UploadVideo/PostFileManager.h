#pragma once
// The client's own bookkeeping of uploads: the list of manual uploads in the
// user defaults ("UPDATEARRAY", newest first, one record per id), the record
// of the one automatic upload in progress, the photo-library videos already
// taken for upload, the upload categories and the cover pictures, all in the
// upload folder "UploadVideo". Main thread.
//
// Paths: cover pictures are named by vid and are only read or written for a
// vid that is a plain name (UploadServiceSupport::isSafeVid); a media file is
// only removed when it lies in the upload folder or the temporary folder,
// where the upload pages put the copies they make: a path from a stored or
// received record never reaches another file.
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaItem.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The upload position: row is the index of the next part to send, section
// the number of parts; row == section means every part was sent.
struct UploadPosition {
    int row = 0;
    int section = 0;
    bool operator==(const UploadPosition&) const = default;
};

// One part of an upload: its index (from 0) and its bytes.
struct UploadPart {
    int partNo = 0;
    QByteArray data;
};

inline constexpr qint64 kUploadPartSize = 102400;
inline constexpr int kUploadPartsPerBatch = 5;
inline constexpr qint64 kUploadLargestLibraryVideo = qint64(1) << 31;

inline constexpr const char* kChangePostVideoStatusNotification = "ChangePostVideoStatusNotification";

class PostFileManager {
public:
    PostFileManager() = delete;

    static QList<PostMediaItemPtr> getPostMediaArray();
    static QList<PostMediaItemPtr> becomeMediaArray(const QVariantList& dictionaries);
    // With a position, the record is written with it in one write (a new
    // upload's record and its first position).
    static void savePostMediaInfoWithPostMediaItem(const PostMediaItem& item,
                                                   const std::optional<UploadPosition>& position = std::nullopt);
    static bool isCurrentPosting();
    static void changeAllPostStatusForStop();
    static void changePostingStatus(int status, const QString& vid);
    static void saveMediaPath(const QString& path, const QString& vid);
    static QString getMediaPathWithVid(const QString& vid);
    static void savePostMediaUrlString(const QString& url, const QString& vid);
    static QString getPostMediaUrlStringWithVid(const QString& vid);
    static void savePostMediaStreammingIndex(const UploadPosition& position, const QString& vid);
    static std::optional<UploadPosition> getPostMediaStreammingIndexWithVid(const QString& vid);
    static void deleteMediaWithPostMediaItem(const PostMediaItem& item);
    static void deleteAllPostMediaForLogOut();

    static bool savePostMediaImageWithVid(const QString& vid, const QImage& image);
    static QImage getPostMediaImageWithVid(const QString& vid);
    static void deletePostMediaImageWithVid(const QString& vid);
    // Empty for a vid that is not a plain name.
    static QString getPostMediaImagePathWithVid(const QString& vid);

    static void saveAutoUploadMediaInfoWithPostMediaItem(const PostMediaItem& item,
                                                         const std::optional<UploadPosition>& position = std::nullopt);
    static PostMediaItemPtr getAutoUploadMediaInfo();
    static void saveAutoUploadMediaStreammingIndex(const UploadPosition& position);
    static std::optional<UploadPosition> getAutoUploadMediaStreammingIndex();
    static void deleteAutoUploadMediaInfo();

    static bool canAutomaticalUploadWithURlString(const QString& url);
    static void saveAutomaticalUploadVideoWithUrlString(const QString& url);
    static std::optional<QStringList> getAutomaticalUploadVideoWithURlStringList();

    static void saveCategoryUploadArray(const QVariantList& categories);
    static QVariantList getCategoryUploadArray();

    // The next batch of parts from a position: min(section - row, 5) parts of
    // up to 102400 bytes from byte row * 102400 on. Any thread. A part of which
    // nothing could be read ends the batch (file) or is skipped (library).
    static QList<UploadPart> getVideoDataToAddPostQueueForFilePath(const QString& path, const UploadPosition& position);
    static QList<UploadPart> getVideoDataToAddPostQueueForAutoUrlString(const QString& url,
                                                                        const UploadPosition& position);
    // The number of parts of a size (rounded up).
    static int partCountForSize(quint64 size);

    // Whether a media file lies where the client may remove it.
    static bool isRemovableMediaPath(const QString& path);
    // The upload folder (created on demand); empty when it cannot be made.
    static QString uploadFolder();
};
