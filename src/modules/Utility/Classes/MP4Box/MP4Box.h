#pragma once
// Joins the MP4 segments of a folder into one MP4 file without re-encoding:
// the segments' tracks are placed one after another, each cut to whole half
// seconds, and written out unchanged by the platform's export session
// (platform/media/AssetExportSession.h). The outcome is announced with
// "kExporteStatusNotification" (object: the box, no payload) on the main
// thread; `exportStatus()` then tells how the export ended.
//
// A box serves one export. It is made as a shared pointer: the export and
// its announcement hold it until the announcement has been delivered.
// Main thread, but for the export's completion, which touches only the box's
// export flag and files.
#include "platform/foundation/BackgroundTime.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>

namespace platform::media {
class AssetExportSession;
class MutableComposition;
enum class ExportStatus;
} // namespace platform::media

inline constexpr const char* kExporteStatusNotification = "kExporteStatusNotification";

class MP4Box : public std::enable_shared_from_this<MP4Box> {
public:
    // `videoStatus`: the export preset's name; empty for the passthrough preset.
    static std::shared_ptr<MP4Box> initWithVideoStatus(const QString& videoStatus = {});
    ~MP4Box();
    MP4Box(const MP4Box&) = delete;
    MP4Box& operator=(const MP4Box&) = delete;

    // "0.mp4", "1.mp4", ...: the file of a segment in its folder.
    static QString segmentFileNameAtIndex(int index);

    // Joins the segments of `folder` into `exportPath`; answers whether the
    // export started. With `isDeleteDownLoadFile` the folder goes once the
    // export completed.
    bool mergeVideoWithFilePathArray(const QString& folder, const QString& exportPath, bool isDeleteDownLoadFile);
    bool exportComposition(const platform::media::MutableComposition& composition, const QString& exportPath,
                           bool isDeleteDownLoadFile);
    void cancelExport();
    void postStatusDidChangeNotification();
    // Removes the folder of the first segment file (the segment folder).
    void removeMergeMp4File();
    static void removeExportFile(const QString& path);
    // The folder's segment files by their names 0.mp4 ... (count - 1).mp4.
    void getFilePathArray(const QString& folder);

    const QString& videoStatus() const { return m_videoStatus; }
    const QStringList& filePathArray() const { return m_filePathArray; }
    bool isExportting() const { return m_isExportting.load(); }
    // The status of the export session; Unknown without one.
    platform::media::ExportStatus exportStatus() const;
    const std::shared_ptr<platform::media::AssetExportSession>& exportSession() const { return m_exportSession; }
    platform::BackgroundTaskIdentifier backgroundTaskIdentifier() const { return m_backgroundTask.load(); }

    QVariant userInfo;

private:
    MP4Box() = default;
    void endBackgroundTime();

    QString m_videoStatus;
    std::shared_ptr<platform::media::AssetExportSession> m_exportSession;
    QStringList m_filePathArray;
    std::atomic<bool> m_isExportting{false};
    std::atomic<platform::BackgroundTaskIdentifier> m_backgroundTask{platform::kInvalidBackgroundTask};
};
