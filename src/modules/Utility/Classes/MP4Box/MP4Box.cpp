/*
 * Turns a folder of numbered segments into a composition and runs it through an export session. A
 * merge lists the expected file names, measures and trims each segment, then passes the
 * composition to exportComposition(), which starts the session under a background task. The
 * completion block queues the notification, clears the running flag, deletes the files no longer
 * wanted and ends the background task. The running flag makes a second merge fail while an export
 * is under way.
 */
#include "modules/Utility/Classes/MP4Box/MP4Box.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AssetExportSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::media::AssetExportSession;
using platform::media::ExportStatus;
using platform::media::MediaTime;
using platform::media::MutableComposition;

std::shared_ptr<MP4Box> MP4Box::initWithVideoStatus(const QString& videoStatus)
{
    // make_shared cannot reach the private constructor, hence the plain new; shared ownership is
    // needed for shared_from_this() later.
    std::shared_ptr<MP4Box> box(new MP4Box);
    box->m_videoStatus = videoStatus;
    return box;
}

MP4Box::~MP4Box()
{
    if (m_exportSession && m_isExportting)
        m_exportSession->cancelExport();
}

QString MP4Box::segmentFileNameAtIndex(int index)
{
    return QStringLiteral("%1.mp4").arg(index);
}

void MP4Box::getFilePathArray(const QString& folder)
{
    // The names come from the count, not from the listing: the engine merges
    // only once every segment is in place and nothing else is in the folder.
    const qsizetype count =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size();
    QStringList paths;
    // Three entries give 0.mp4, 1.mp4 and 2.mp4, in playing order whatever order the listing had.
    // A folder that does not exist gives an empty list, which the merge refuses.
    for (qsizetype i = 0; i < count; ++i)
        paths << QDir(folder).filePath(segmentFileNameAtIndex(int(i)));
    m_filePathArray = paths;
}

bool MP4Box::mergeVideoWithFilePathArray(const QString& folder, const QString& exportPath, bool isDeleteDownLoadFile)
{
    getFilePathArray(folder);
    MutableComposition composition;
    if (m_filePathArray.isEmpty() || exportPath.isEmpty() || m_isExportting)
        return false;
    const int major = int(platform::Device::current().facts().systemVersion.toDouble());
    for (const QString& path : std::as_const(m_filePathArray)) {
        MediaTime duration = platform::media::assetDurationOfFile(path);
        // Each segment is cut to whole half seconds, where its key frames lie.
        if (major >= 5 && duration.isValid() && duration.timescale >= 3)
            duration.value -= duration.value % (duration.timescale / 2);
        // A segment whose duration cannot be read goes in with zero length, and the merge carries
        // on with the others.
        if (!duration.isValid())
            duration = {0, 1};
        composition.insertTimeRange(path, duration);
    }
    return exportComposition(composition, exportPath, isDeleteDownLoadFile);
}

bool MP4Box::exportComposition(const MutableComposition& composition, const QString& exportPath,
                               bool isDeleteDownLoadFile)
{
    m_isExportting = true;
    if (QFileInfo::exists(exportPath))
        removeExportFile(exportPath);
    const QString preset =
        m_videoStatus.isEmpty() ? QString::fromLatin1(platform::media::kExportPresetPassthrough) : m_videoStatus;
    auto session = AssetExportSession::create(composition, preset);
    if (!session) {
        // Without this reset, later merges on this box would be refused as already running.
        m_isExportting = false;
        return false;
    }
    m_exportSession = session;
    session->setOutputPath(exportPath);
    const std::weak_ptr<MP4Box> weak = weak_from_this();
    // Held weakly, so the expiry handler does not keep the box alive; if the time runs out first,
    // it cancels the export and gives the task back.
    m_backgroundTask = platform::BackgroundTime::shared().beginBackgroundTask([weak] {
        if (const auto box = weak.lock()) {
            box->cancelExport();
            box->endBackgroundTime();
        }
    });
    // The export and its announcement keep the box until it is delivered.
    session->exportAsynchronously([self = shared_from_this(), exportPath, isDeleteDownLoadFile] {
        platform::mainthread::async([self] { self->postStatusDidChangeNotification(); });
        self->m_isExportting = false;
        const ExportStatus status = self->exportStatus();
        if (status == ExportStatus::Failed || status == ExportStatus::Cancelled)
            removeExportFile(exportPath);
        else if (status == ExportStatus::Completed && isDeleteDownLoadFile)
            self->removeMergeMp4File();
        self->endBackgroundTime();
    });
    return true;
}

void MP4Box::endBackgroundTime()
{
    // The exchange hands the identifier to one caller only, so the task is ended once even if
    // expiry and completion both get here.
    const auto held = m_backgroundTask.exchange(platform::kInvalidBackgroundTask);
    if (held != platform::kInvalidBackgroundTask)
        platform::BackgroundTime::shared().endBackgroundTask(held);
}

void MP4Box::cancelExport()
{
    if (m_exportSession)
        m_exportSession->cancelExport();
    // The session itself is kept, so exportStatus() can still be asked after a cancel.
    m_isExportting = false;
}

ExportStatus MP4Box::exportStatus() const
{
    return m_exportSession ? m_exportSession->status() : ExportStatus::Unknown;
}

void MP4Box::postStatusDidChangeNotification()
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kExporteStatusNotification), this);
}

void MP4Box::removeMergeMp4File()
{
    if (m_filePathArray.isEmpty())
        return;
    const QString folder = QFileInfo(m_filePathArray.first()).absolutePath();
    // A failed removal is tried once more, and the second result is ignored.
    if (!QDir(folder).removeRecursively())
        QDir(folder).removeRecursively();
}

void MP4Box::removeExportFile(const QString& path)
{
    // remove() also fails when there is no such file; the existence check limits the second try to
    // a file that is still there.
    if (!QFile::remove(path) && QFileInfo::exists(path))
        QFile::remove(path);
}
