#pragma once
// One offline download: which video it is, where its data comes from, where
// its files lie below the download folder, how far it has come and what
// went wrong. The download manager owns every task in its list and moves it
// through its states; the list store writes each task as one dictionary
// (toDictionary / taskFromDictionary). The task owns its request under way,
// its speed-meter timer and its picture loaders.
//
// Paths: every relative path the task answers stays inside the download
// folder. Relative paths that come from a stored list or another device are
// taken only when they name something below the folder (no absolute path,
// no "." or ".." step); otherwise the task has no such file.
//
// Main thread only.
#include "platform/foundation/Guard.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NimbHTTPRequest;
class MAAlbumItem;
class ResponseItem;
class DownloadTask;
using DownloadTaskPtr = std::shared_ptr<DownloadTask>;
using DownloadTaskList = QList<DownloadTaskPtr>;

enum DownloadTaskState {
    DownloadTaskStateWaiting = 0,
    DownloadTaskStateDownloading = 1,
    DownloadTaskStatePaused = 2,
    DownloadTaskStateMerging = 3,
    DownloadTaskStateFailed = 4,
    DownloadTaskStateFinished = 5,
};

// The stage a task resumes at.
enum DownloadTaskRunningState {
    DownloadTaskRunningStatePlayInfo = 0,
    DownloadTaskRunningStateTransfer = 1,
    DownloadTaskRunningStateMerge = 2,
};

enum DownloadTaskErrorCode {
    DownloadTaskErrorNone = 0,
    DownloadTaskErrorCellularNotAllowed = 1,
    DownloadTaskErrorNoNetwork = 2,
    DownloadTaskErrorTransferFailed = 3,
    DownloadTaskErrorNoSpace = 4,
    DownloadTaskErrorMergeCancelled = 5,
    DownloadTaskErrorDataMissing = 6,
    DownloadTaskErrorNotDownloadable = 7,
};

inline constexpr const char* DownloadFileExtension = "mp4";
inline constexpr const char* DownloadCacheFileExtension = "tmp";

// Keys of the dictionary form.
inline constexpr const char* DownloadTaskMetadataVideoIDKey = "VID";
inline constexpr const char* DownloadTaskMetadataCategoryIDKey = "AID";
inline constexpr const char* DownloadTaskMetadataSuperM3u8UrlStringKey = "SM3u8Url";
inline constexpr const char* DownloadTaskMetadataHighM3u8UrlStringKey = "HM3u8Url";
inline constexpr const char* DownloadTaskMetadataMediumM3u8UrlStringKey = "MM3u8Url";
inline constexpr const char* DownloadTaskMetadataLowMp4UrlStringKey = "LMp4Url";
inline constexpr const char* DownloadTaskMetadataDefaultThumbnailURLKey = "DefThumbURL";
inline constexpr const char* DownloadTaskMetadataThumbnailURLKey = "ThumbURL";
inline constexpr const char* DownloadTaskMetadataOriginalM3u8UrlStringKey = "OM3u8Url";
inline constexpr const char* DownloadTaskMetadataCategoryTitleKey = "CTitle";
inline constexpr const char* DownloadTaskMetadataVideoTitleKey = "VTitle";
inline constexpr const char* DownloadTaskMetadataReservedKey = "Reserved";
inline constexpr const char* DownloadTaskMetadataCateCodeKey = "CateCode";
inline constexpr const char* DownloadTaskMetadataIsTrailerKey = "IsTrailer";
inline constexpr const char* DownloadTaskMetadataScoreKey = "Score";
inline constexpr const char* DownloadTaskMetadataHasAlbumInfoKey = "hasAlbumInfo";
inline constexpr const char* DownloadTaskMetadataPhotoAlbumKey = "photoAlbum";
inline constexpr const char* DownloadTaskPlayInfoVideoDescriptionKey = "Desc";
inline constexpr const char* DownloadTaskPlayInfoVideoHeadTimeLengthKey = "HeadTime";
inline constexpr const char* DownloadTaskPlayInfoVideoTailTimeLengthKey = "TailTime";
inline constexpr const char* DownloadTaskPlayInfoVideoTimeLengthKey = "TimeLength";
inline constexpr const char* DownloadTaskPlayInfoVideoPlayOrderKey = "PlayOrder";
inline constexpr const char* DownloadTaskPlayInfoVideoTypeIDKey = "TypeID";
inline constexpr const char* DownloadTaskPlayInfoVideoIsSerialKey = "IsSerial";
inline constexpr const char* DownloadTaskPropertyDownloadStateKey = "DownloadSt";
inline constexpr const char* DownloadTaskPropertyRunningStateKey = "RunningSt";
inline constexpr const char* DownloadTaskPropertyCurrentSegmentIndexKey = "CurSegIndex";
inline constexpr const char* DownloadTaskPropertyVideoFileTotalSizeKey = "TotalSize";
inline constexpr const char* DownloadTaskPropertyVideoDefinitionKey = "Definition";
inline constexpr const char* DownloadTaskPropertyDownloadURLListKey = "DownloadURLs";
inline constexpr const char* DownloadTaskPropertyCreatedTimeKey = "CreatedTime";
inline constexpr const char* DownloadTaskPropertyErrorCodeKey = "ErrorCode";
inline constexpr const char* DownloadTaskRelativeSavePathThumbnailKey = "RSePathThumb";
inline constexpr const char* DownloadTaskRelativeSavePathVideoFileKey = "RSPathFile";
inline constexpr const char* DownloadTaskRelativeSavePathVideoCacheKey = "RSPathCache";
inline constexpr const char* DownloadTaskUpgradeIncompatibleLabelKey = "IncompLabel";

class DownloadTask : public platform::Guarded {
public:
    DownloadTask();
    ~DownloadTask() override;
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;

    static DownloadTaskPtr create() { return std::make_shared<DownloadTask>(); }
    // A new task with every stored field of this one (not the total size)
    // and the picture flags; everything else as a new task has it.
    DownloadTaskPtr copy() const;

    // Retry budgets refilled, running state 0, paused, no error, segment 0,
    // sizes 0. Files stay.
    void reset();

    // ------------------------------------------------------------ identity
    // Same video (both ids present and equal).
    bool isEqualTo(const DownloadTask* other) const;
    bool doesBelongToSameAlbum(const DownloadTask* other) const;
    // A video id and an album id other than 0 and a title that is not blank.
    bool isValid() const;
    // An album id of -1, one of the single-video categories, or a trailer.
    bool shouldShowAsSingalVideo() const;
    bool isMultiSegment() const;
    // Whether the transfer takes its address from the segment list (always
    // but for an older whole-file task of normal definition).
    bool needRequestURLListForTask() const;
    // Not a final failure (codes 6 and 7).
    bool canBeRecovered() const;
    bool canBeRetried() const;

    // The address of the next request: the play information in running
    // state 0, else the current segment (or the whole-file address of an
    // older task). Empty when there is none.
    QString downloadURL() const;
    // The older download-address query for a definition.
    QString segmentRequestURL(int definition) const;

    // ------------------------------------------------------------ control
    void pause();
    // Cancels the request under way without calling anyone back.
    void cancel();
    void resetRetryState() { remainFailedRetryTimes = 3; }
    // Uses up one retry and runs the stage (nothing without one).
    void retry(const std::function<void()>& stage);
    QString description() const;

    // ------------------------------------------------------------ dictionary forms
    QVariantMap toDictionary() const;
    // Nothing for a value that is not a dictionary.
    static DownloadTaskPtr taskFromDictionary(const QVariant& value);
    // The video as the player and the album model read it.
    QVariantMap toVideoDetailDictionary() const;
    // The album of downloaded videos; `finishedInAlbum` is "totalSet".
    QVariantMap toCategoryVideoDict(int finishedInAlbum) const;

    // ------------------------------------------------------------ files
    QString relativeSavePathVideoFile() const;
    QString relativeSavePathVideoCache() const;
    // Where the transfer under way writes: the final file, or the current
    // segment's file inside the task's segment folder.
    QString relativeDownloadPath() const;
    // The segment folder's relative path; empty for a task of one file.
    QString relativeSegmentFolder() const;
    // "0.mp4", "1.mp4" and so on: the file of a segment in the segment folder.
    static QString segmentFileNameAtIndex(int index);
    // Absolute paths in the download folder; empty when there is no such file.
    QString savePathVideoFile() const;
    QString savePathVideoCache() const;
    QString savePathThumbnail() const;
    // Bytes on disk.
    quint64 downloadedSize() const;
    bool isDownloadedDataIntact() const;
    void eraseDownloadedData();
    void eraseCachedData();
    void eraseTargetFile();

    // ------------------------------------------------------------ album detail and pictures
    // Fetches the album's title and poster once (album id above 0).
    void requestAlbumDetail();
    void downloadMusicAlbumPhotos();
    void eraseAlbumPhotos();

    // ------------------------------------------------------------ speed meter
    void fireCalculatingSpeed();
    void stopCalculatingSpeed();
    bool isCalculatingSpeed() const { return m_speedTimer != 0; }

    // ------------------------------------------------------------ stored fields
    int downloadState = DownloadTaskStatePaused;
    int videoDefinition = 0;
    QString cateCode;
    bool isTrailer = false;
    bool upgradeIsIncompatible = false;
    std::optional<QVariantMap> reserved;
    QString storedRelativeSavePathVideoCache; // an upgraded task's own names
    bool hasAlbumInfo = false;
    QString storedRelativeSavePathVideoFile;
    float score = 0;
    std::optional<qint64> videoTypeID;
    QString relativeSavePathThumbnail;
    std::optional<QStringList> photoAlbum;
    std::optional<double> videoHeadTimeLength;
    std::optional<double> createdTime; // seconds since 2001-01-01 UTC
    std::optional<double> videoTailTimeLength;
    int errorCode = DownloadTaskErrorNone;
    QString highM3u8UrlString;
    int currentSegmentIndex = 0;
    QString thumbnailURL;
    int runningState = DownloadTaskRunningStatePlayInfo;
    QString mediumM3u8UrlString;
    std::optional<QStringList> downloadURLs;
    QString lowMp4UrlString;
    QString superM3u8UrlString;
    QString videoDescription;
    QString originalM3u8UrlString;
    bool isSerial = false;
    QString videoTitle;
    std::optional<double> videoTimeLength;
    QString categoryTitle;
    std::optional<qint64> videoPlayOrder;
    std::optional<qint64> videoID;
    std::optional<qint64> categoryID; // -1: a single video
    QString defaultThumbnailURL;
    quint64 totalSize = 0;

    // ------------------------------------------------------------ transient fields
    bool didDownloadPhotos = false;
    bool isDownloadingPhotos = false;
    int remainMergeRetryTimes = 1;
    bool shouldIngoreCarrierUrl = false;
    quint64 estimatedTotalSize = 0;
    std::shared_ptr<NimbHTTPRequest> httpRequest;
    quint64 expectedTotalSize = 0;
    quint64 downloadedBytesPerSecond = 0;
    int remainFailedRetryTimes = 3;
    quint64 downloadedBytesForCalculateSpeed = 0;
    bool hasShownWeakHint = false;
    bool isWaitingForCarrierUrl = false;

    // Whether a relative path names something inside the download folder.
    static bool isSafeRelativePath(const QString& path);

private:
    void albumDetailAnswered(const std::shared_ptr<ResponseItem>& response);
    void albumItemLoadImageDidFinish(const MAAlbumItem* item);
    void triggerTimerForCalculateSpeed();
    QString absoluteInDownloadFolder(const QString& relative) const;

    std::vector<std::unique_ptr<MAAlbumItem>> m_musicAlbumItems;
    std::shared_ptr<void> m_photoObserver; // observes the picture loaders while fetching
    unsigned long long m_speedTimer = 0;
    double m_lastDateForCalculateSpeed = 0;
    bool m_albumDetailRequested = false;
};

Q_DECLARE_METATYPE(DownloadTaskPtr)
