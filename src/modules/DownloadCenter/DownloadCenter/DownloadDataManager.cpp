/*
 * Locates the download folder, stores the task list in it as a property list, converts lists in
 * two older dictionary forms, and clears out leftovers. The folder is derived from the system
 * version each time it is needed, so the list and the media files stay side by side. An upgrade
 * moves the old files first, then saves the converted list, and deletes the old list last. Reading
 * and cleaning are linked through the disk: a damaged list set aside while reading later tells the
 * cleaning to spare finished videos that no task claims.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadDataManager.h"
#include "modules/DownloadCenter/Logging.h"

#include "modules/DownloadCenter/DownloadCenter/DownloadValues.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/Additions/URLAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QVersionNumber>

using namespace Qt::StringLiterals;

namespace {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
constexpr double kDownloadStoreReferenceEpoch = 978307200.0;

// The answer selects the old list's name, the old file folder and the dictionary form together, so
// all three must follow the same test.
bool downloadStoreIsTablet()
{
    return platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
}

QString downloadStoreSystemVersion()
{
    return platform::Device::current().facts().systemVersion;
}

void downloadStoreSkipBackup(const QString& path)
{
    URLAdditions::urlShouldSkipBackup(QUrl::fromLocalFile(path), true);
}

void downloadStoreRemove(const QString& path)
{
    const QFileInfo info(path);
    // A link to a folder also reports isDir(), so it is ruled out here and removed as a link;
    // otherwise the contents of the folder it points to would be emptied.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// The last step of a path ("" for none); never "." or "..".
QString downloadStoreLastComponent(const QString& path)
{
    // Empty steps are skipped, so "/a/b/" gives "b" and "/" gives "".
    const QStringList steps = path.split(u'/', Qt::SkipEmptyParts);
    if (steps.isEmpty() || steps.last() == u"."_s || steps.last() == u".."_s)
        return {};
    return steps.last();
}

// For "12/0.mp4" this is "12"; a name without a slash comes back whole.
QString downloadStoreFirstComponent(const QString& relative)
{
    return relative.section(u'/', 0, 0);
}

// The folder part of a relative path ("" when it has none).
QString downloadStoreFolderPart(const QString& relative)
{
    // A slash at position 0 counts as no folder: "/x" gives "", while "12/0.mp4" gives "12".
    const qsizetype slash = relative.lastIndexOf(u'/');
    return slash > 0 ? relative.left(slash) : QString();
}

// A name from an older list or another device: kept only when it stays
// inside the download folder.
QString downloadStoreSafeName(const QString& relative)
{
    return DownloadTask::isSafeRelativePath(relative) ? relative : QString();
}

QString downloadStoreText(const QVariantMap& info, const char* key)
{
    const QString text = Shortcuts::stringForKey(info, QString::fromLatin1(key));
    return text;
}

// The fallback key is used for an empty text as well as for a missing one.
QString downloadStoreFirstText(const QVariantMap& info, const char* key, const char* fallback)
{
    const QString text = downloadStoreText(info, key);
    return text.isEmpty() ? downloadStoreText(info, fallback) : text;
}

// A missing key and a stored null both give nullopt, which lets callers tell "not given" from a
// stored 0.
std::optional<qint64> downloadStoreIntegerIfPresent(const QVariantMap& info, const char* key)
{
    const QVariant value = info.value(QString::fromLatin1(key));
    if (!value.isValid() || Shortcuts::isNullObject(value))
        return std::nullopt;
    return Shortcuts::integerValue(value);
}

std::optional<double> downloadStoreDoubleIfPresent(const QVariantMap& info, const char* key)
{
    const QVariant value = info.value(QString::fromLatin1(key));
    if (!value.isValid() || Shortcuts::isNullObject(value))
        return std::nullopt;
    return Shortcuts::doubleValue(value);
}

// Shifts the scheduler's clock from the Unix epoch to 2001: 978307260 becomes 60.
double downloadStoreNow()
{
    return platform::Scheduler::shared().now() - kDownloadStoreReferenceEpoch;
}

// The definition must be settled before the size and the two paths, because each of them picks its
// key or its form by it.
void downloadStoreFillTabletTask(DownloadTask& task, const QVariantMap& info)
{
    task.defaultThumbnailURL = downloadStoreFirstText(info, "verPicUrl", "picUrl");
    task.thumbnailURL = downloadStoreFirstText(info, "horPicUrl", "picUrl");
    task.categoryID = Shortcuts::integerForKey(info, u"video aid"_s);
    task.videoID = Shortcuts::integerForKey(info, u"video playId"_s);
    task.originalM3u8UrlString = downloadStoreText(info, "720PUrl");
    task.superM3u8UrlString = downloadStoreText(info, "videoUltraUrl");
    task.highM3u8UrlString = downloadStoreText(info, "videoUrl");
    task.mediumM3u8UrlString = downloadStoreText(info, "videoLowUrl");
    task.lowMp4UrlString = downloadStoreText(info, "downloadUrl");
    task.categoryTitle = downloadStoreFirstText(info, "title", "subjectTitle");
    task.videoTitle = downloadStoreText(info, "videoTitle");
    task.videoDescription = downloadStoreText(info, "videoDescription");
    task.videoPlayOrder = downloadStoreIntegerIfPresent(info, "playOrder");
    task.videoHeadTimeLength = downloadStoreDoubleIfPresent(info, "start_time");
    task.videoTailTimeLength = downloadStoreDoubleIfPresent(info, "end_time");
    task.videoTypeID = downloadStoreIntegerIfPresent(info, "videoType");
    task.isSerial = Shortcuts::integerForKey(info, u"isTVVideo"_s) != 0
        || Shortcuts::integerForKey(info, u"isOriginal_StarVideo"_s) != 0
        || Shortcuts::integerForKey(info, u"isIsNewsreelVideo"_s) != 0;
    const qint64 quality = Shortcuts::integerForKey(info, u"downloadQuality"_s);
    // Any quality other than 1 or 2 becomes 4. A stored 3 therefore takes its size from
    // "tvFileLen10" and its file from "videoLocalUrl" below.
    task.videoDefinition = quality == 1 || quality == 2 ? int(quality) : 4;
    // Negative sizes are raised to 0 before the cast, since -1 as an unsigned 64-bit number would
    // be an enormous size.
    task.totalSize = quint64(std::max<qint64>(
        0, Shortcuts::longLongForKey(info, task.videoDefinition == 4 ? u"tvFileLen10"_s : u"fileSize"_s)));
    // The status is compared as text; a status outside the three listed leaves the task paused, so
    // it does not start by itself.
    const QString status = Shortcuts::stringForKey(info, u"downloadStatus"_s);
    task.downloadState = status == u"100"_s ? DownloadTaskStateDownloading
        : status == u"300"_s                ? DownloadTaskStateWaiting
        : status == u"700"_s                ? DownloadTaskStateFinished
                                            : DownloadTaskStatePaused;
    // 3 and 4 resume at the merge, 2 at the transfer, and other stored values go back to fetching
    // play information. An entry without this key is taken to be at the transfer.
    if (const auto segmentStatus = downloadStoreIntegerIfPresent(info, "segmentDownloadStatus")) {
        task.runningState = *segmentStatus == 3 || *segmentStatus == 4 ? DownloadTaskRunningStateMerge
            : *segmentStatus == 2                                      ? DownloadTaskRunningStateTransfer
                                                                       : DownloadTaskRunningStatePlayInfo;
    } else {
        task.runningState = DownloadTaskRunningStateTransfer;
    }
    task.downloadURLs = DownloadValues::readTextList(info.value(u"downloadUrls"_s));
    task.currentSegmentIndex = int(std::max<qint64>(0, Shortcuts::integerForKey(info, u"segmentDownloadIndex"_s)));
    // Only the last step of the stored location is used, so "/a/b/5.mp4" becomes "5.mp4" and the
    // folder it once lay in does not matter.
    const QString file = downloadStoreLastComponent(
        downloadStoreText(info, task.videoDefinition == 4 ? "videoLocalUrl" : "segmentVideoLocalUrl"));
    task.storedRelativeSavePathVideoFile = downloadStoreSafeName(file);
    if (task.videoDefinition == 4) {
        // An empty file name stays empty here; adding the suffix regardless would produce the bare
        // name ".downloading".
        task.storedRelativeSavePathVideoCache =
            task.storedRelativeSavePathVideoFile.isEmpty() ? QString() : task.storedRelativeSavePathVideoFile + u".downloading"_s;
    } else {
        // Video 123 with quality 2 at segment 0 gives "1232/0.mp4.downloading": id and quality run
        // together as the folder name, and the segment index names the file.
        task.storedRelativeSavePathVideoCache = downloadStoreSafeName(
            u"%1%2/%3.mp4.downloading"_s.arg(QString::number(*task.videoID), QString::number(quality))
                .arg(task.currentSegmentIndex));
    }
}

// This form describes a single file, so the definition is fixed at 4, the segment index at 0 and
// the stage at transfer, whatever the entry says.
void downloadStoreFillHandsetTask(DownloadTask& task, const QVariantMap& info)
{
    // Carried along unread in the reserved map, and only when the key is there, so its absence
    // stays visible.
    if (info.contains(u"Downlod_VideoInfo"_s))
        task.reserved = QVariantMap{{u"Downlod_VideoInfo"_s, info.value(u"Downlod_VideoInfo"_s)}};
    task.defaultThumbnailURL = downloadStoreText(info, "Download_ImageURL");
    task.thumbnailURL = task.defaultThumbnailURL;
    task.categoryID = Shortcuts::integerForKey(info, u"Download_SubjectId"_s);
    task.videoID = Shortcuts::integerForKey(info, u"Download_PlayId"_s);
    task.superM3u8UrlString = downloadStoreText(info, "Download_Chaoqing_URL");
    task.highM3u8UrlString = downloadStoreText(info, "Download_Gaoqing_URL");
    task.mediumM3u8UrlString = downloadStoreText(info, "Download_Diqing_URL");
    task.lowMp4UrlString = downloadStoreText(info, "DownloadURL");
    task.videoTitle = downloadStoreText(info, "Task_Display_Name");
    task.videoDescription = downloadStoreText(info, "Download_Video_Description");
    task.videoPlayOrder = downloadStoreIntegerIfPresent(info, "Download_Play_Order");
    task.videoHeadTimeLength = downloadStoreDoubleIfPresent(info, "Download_Video_Start_Time");
    task.videoTailTimeLength = downloadStoreDoubleIfPresent(info, "Download_Video_End_Time");
    task.videoTypeID = downloadStoreIntegerIfPresent(info, "Download_Video_Type_Id");
    task.isSerial = false;
    task.videoDefinition = 4;
    task.totalSize = quint64(std::max<qint64>(0, Shortcuts::longLongForKey(info, u"Download_Total_Size"_s)));
    // Absence has to be told apart from 0, because 0 means waiting here while a missing state
    // means paused.
    const auto state = downloadStoreIntegerIfPresent(info, "Downlod_State");
    task.downloadState = !state     ? DownloadTaskStatePaused
        : *state == 1               ? DownloadTaskStateDownloading
        : *state == 0               ? DownloadTaskStateWaiting
        : *state == 4               ? DownloadTaskStateFinished
                                    : DownloadTaskStatePaused;
    task.runningState = DownloadTaskRunningStateTransfer;
    // The list gets exactly one entry; a null address is replaced by an empty, non-null text.
    task.downloadURLs = QStringList{task.lowMp4UrlString.isNull() ? u""_s : task.lowMp4UrlString};
    task.currentSegmentIndex = 0;
    // Unlike the tablet form, the stored relative path is kept with its folders, provided it stays
    // inside the download folder.
    task.storedRelativeSavePathVideoFile = downloadStoreSafeName(downloadStoreText(info, "Downlod_FileName"));
    task.storedRelativeSavePathVideoCache = downloadStoreSafeName(downloadStoreText(info, "Downlod_Temp_FileName"));
}

// The whole entries of an XML list cut short: the list is written as an
// array of dictionaries, each closed at the first level of indentation, so
// what stands before the last such close is a list of whole entries.
std::optional<QVariant> downloadStoreWholeEntriesOfCutList(const QByteArray& data)
{
    // The line break and single tab matter: a dictionary nested inside an entry closes after more
    // tabs, so it does not match and cannot be taken for the end of an entry.
    static const QByteArray kEntryEnd = QByteArrayLiteral("\n\t</dict>");
    const qsizetype end = data.lastIndexOf(kEntryEnd);
    // Both opening tags must stand before the cut, or the closing tags added below would not form
    // a valid list.
    if (end < 0 || !data.left(end).contains("<plist") || !data.left(end).contains("<array>"))
        return std::nullopt;
    // Cuts right after the last whole entry and closes the array and the document by hand. A list
    // broken off inside its third entry thus parses as two entries.
    return platform::plist::parse(data.left(end + kEntryEnd.size()) + QByteArrayLiteral("\n</array>\n</plist>\n"));
}

// "<album>_<video>.mp4": the name this engine gives a finished video.
bool downloadStoreIsFinishedVideoName(const QString& name)
{
    // Anchored at both ends: "12_345.mp4" matches, but "12_345.mp4.downloading" does not. The
    // pattern is static, so it is built only once.
    static const QRegularExpression pattern(u"^[0-9]+_[0-9]+\\.%1$"_s.arg(QLatin1String(DownloadFileExtension)));
    return pattern.match(name).hasMatch();
}

} // namespace

// ------------------------------------------------------------------ folders

QString DownloadDataManager::downloadStoreBasePath()
{
    const QString version = downloadStoreSystemVersion();
    // 5.0.1 has to be named because it sorts below 5.1. The rest compares number by number, so
    // 10.0 counts as later than 5.1, which a text comparison would get wrong.
    const bool privateDocuments =
        version == u"5.0.1"_s || QVersionNumber::fromString(version) >= QVersionNumber(5, 1);
    const QString base = privateDocuments ? AppInfoAdditions::offlineDataPath() : AppInfoAdditions::cachesPath();
    if (base.isEmpty())
        return {};
    const QString path = base + u'/' + QLatin1String(DownloadStoreSubPath);
    downloadStoreSkipBackup(path);
    return path;
}

// Without createIfNotExist the path is returned even when no folder is there, so a non-empty
// result proves the folder exists only when creation was asked for.
QString DownloadDataManager::makeDirectoryWithBase(const QString& base, const QString& sub, bool createIfNotExist)
{
    if (base.isEmpty())
        return {};
    const QString path = sub.isEmpty() ? base : base + u'/' + sub;
    const QFileInfo info(path);
    // A file in the folder's place would make mkpath() fail. It is removed even when the caller
    // did not ask for creation.
    if (info.exists() && !info.isDir())
        QFile::remove(path);
    // A fresh QFileInfo is needed, because the one above may hold cached facts about the file just
    // removed.
    if (!QFileInfo(path).isDir() && createIfNotExist && !QDir().mkpath(path))
        return {};
    downloadStoreSkipBackup(path);
    return path;
}

quint64 DownloadDataManager::caculateSizeOfPath(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    if (info.isFile())
        return quint64(info.size());
    if (!info.isDir())
        return 0;
    quint64 sum = 0;
    // Hidden files are counted too. Linked folders are not entered, as FollowSymlinks is not set,
    // so a link back to a parent cannot make the walk endless.
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        sum += quint64(it.fileInfo().size());
    }
    return sum;
}

// ------------------------------------------------------------------ the list

QString DownloadDataManager::downloadTaskInfoSavingPath()
{
    // An empty base must stay empty; adding the file name to it would point at the root of the
    // file system.
    const QString base = downloadStoreBasePath();
    return base.isEmpty() ? QString() : base + u'/' + QLatin1String(DownloadTaskInfoFileName);
}

bool DownloadDataManager::saveDownloadTasksInfo(const DownloadTaskList& tasks)
{
    QVariantList entries;
    entries.reserve(tasks.size());
    for (const auto& task : tasks) {
        // Null pointers are skipped, so the stored list can be shorter than the one passed in.
        if (task)
            entries.append(task->toDictionary());
    }
    // downloadStoreBasePath() only names the folder, so it has to be created here before the first
    // write.
    if (makeDirectoryWithBase(downloadStoreBasePath(), QString(), true).isEmpty()) {
        qCWarning(lcDownload) << "the download folder could not be made; the task list is not kept";
        return false;
    }
    return platform::plist::writeFileOrWarn(lcDownload(), downloadTaskInfoSavingPath(), entries);
}

DownloadDataManager::TaskListRead DownloadDataManager::readDownloadTasksInfo()
{
    TaskListRead read;
    const QString path = downloadTaskInfoSavingPath();
    const auto data = path.isEmpty() ? std::nullopt : platform::readWholeFile(path);
    // A file that cannot be read ends here as well, with whole still true, so nothing is set aside
    // or rewritten.
    if (!data)
        return read;
    auto stored = platform::plist::parse(*data);
    // A file that parses but holds something other than a list is treated like one that does not
    // parse; both go through the recovery of whole entries.
    if (!stored || stored->typeId() != QMetaType::QVariantList) {
        read.whole = false;
        stored = downloadStoreWholeEntriesOfCutList(*data);
    }
    const QVariantList entries =
        stored && stored->typeId() == QMetaType::QVariantList ? stored->toList() : QVariantList();
    for (const QVariant& entry : entries) {
        auto task = DownloadTask::taskFromDictionary(entry);
        if (!task) {
            // One bad entry marks the list as damaged without losing the others: five entries with
            // one unreadable give four tasks and whole set to false.
            read.whole = false;
            continue;
        }
        if (task->downloadState == DownloadTaskStateMerging)
            task->downloadState = DownloadTaskStatePaused;
        read.tasks.append(task);
        task->requestAlbumDetail();
    }
    if (!read.whole) {
        // Kept for study and so that the cleaning spares the files of lost
        // tasks; the readable part becomes the list.
        qCWarning(lcDownload) << "the download list was damaged; tasks read from it:" << read.tasks.size()
                              << "of" << entries.size() << "entries";
        // This must come before the save, which writes to the same path and would otherwise
        // replace the damaged list. When no task could be read, no list is written back.
        platform::setDamagedFileAside(path);
        if (!read.tasks.isEmpty())
            saveDownloadTasksInfo(read.tasks);
    }
    qCDebug(lcDownload) << "download tasks read:" << read.tasks.size();
    return read;
}

// ------------------------------------------------------------------ older data

QString DownloadDataManager::oldVersionTaskInfoSavePath()
{
    return AppInfoAdditions::documentPath() + u'/'
        + (downloadStoreIsTablet() ? u"download.plist"_s : u"Download_Task.plist"_s);
}

QString DownloadDataManager::oldVersionDownloadFileSavePath()
{
    return AppInfoAdditions::cachesPath() + u'/' + (downloadStoreIsTablet() ? u"download"_s : u"Download"_s);
}

// Only the presence of both keys is tested, so a key stored with a null value still counts as
// present.
bool DownloadDataManager::isIncompatibleTaskInfo(const QVariantMap& info)
{
    return !info.contains(QLatin1String(DownloadTaskMetadataCategoryIDKey))
        || !info.contains(QLatin1String(DownloadTaskMetadataVideoIDKey));
}

// Decides with the help of the disk: "/a/b.mp4" is absolute only if "/a" exists. A path with a
// single step, such as "/5.mp4", counts as relative despite its leading slash.
bool DownloadDataManager::isRelativePath(const QString& path)
{
    const QStringList steps = path.split(u'/', Qt::SkipEmptyParts);
    if (steps.size() < 2 || !path.startsWith(u'/'))
        return true;
    return !QFileInfo::exists(u"/"_s + steps.first());
}

DownloadTaskPtr DownloadDataManager::getDownloadTaskFromOldVersionTaskInfo(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap info = value.toMap();
    if (info.isEmpty())
        return nullptr;
    auto task = DownloadTask::create();
    task->upgradeIsIncompatible = isIncompatibleTaskInfo(info);
    if (downloadStoreIsTablet())
        downloadStoreFillTabletTask(*task, info);
    else
        downloadStoreFillHandsetTask(*task, info);
    // Creation time is the moment of conversion; neither older form is asked for one.
    task->createdTime = downloadStoreNow();
    return task;
}

// Merges into a target that may already have content, descending into folders one by one. Emptied
// source folders stay behind for the caller to remove.
void DownloadDataManager::moveDirectoryFrom(const QString& source, const QString& target)
{
    QDir().mkpath(target);
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString to = target + u'/' + entry.fileName();
        // Links to folders are moved as links instead of being entered, so the recursion stays
        // within the source.
        if (entry.isDir() && !entry.isSymLink())
            moveDirectoryFrom(entry.filePath(), to);
        else
            QFile::rename(entry.filePath(), to);
    }
}

void DownloadDataManager::patchForSavingPathOniOS5()
{
    const QString version = downloadStoreSystemVersion();
    const QString offline = AppInfoAdditions::offlineDataPath();
    const QString caches = AppInfoAdditions::cachesPath();
    if (offline.isEmpty() || caches.isEmpty())
        return;
    const QString sub = QLatin1String(DownloadStoreSubPath);
    QString from;
    QString to;
    // The directions mirror the choice in downloadStoreBasePath(): "5.0" stores below Caches and
    // "5.0.1" below the private documents folder.
    if (version == u"5.0"_s) {
        from = offline + u'/' + sub;
        to = caches + u'/' + sub;
    } else if (version == u"5.0.1"_s) {
        from = caches + u'/' + sub;
        to = offline + u'/' + sub;
    } else {
        return;
    }
    // The source is removed at the end of a move, so later launches normally stop here.
    if (!QFileInfo(from).isDir())
        return;
    makeDirectoryWithBase(to, QString(), true);
    moveDirectoryFrom(from, to);
    QDir(from).removeRecursively();
}

void DownloadDataManager::checkAndUpdateDownloadingFiles(const QString& filePath)
{
    // Only the older file folder (or the Documents folder, where the first
    // versions kept their files) is ever emptied into the download folder.
    const QString oldFiles = oldVersionDownloadFileSavePath();
    const QString documents = AppInfoAdditions::documentPath();
    // Only the folder of the given path matters. An empty path or a bare file name resolves to the
    // old file folder itself.
    const QString folder = QFileInfo(isRelativePath(filePath) ? oldFiles + u'/' + filePath : filePath).absolutePath();
    const QString target = downloadStoreBasePath();
    if (target.isEmpty())
        return;
    if (QDir(folder) == QDir(documents)) {
        const QFileInfoList entries = QDir(documents).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& entry : entries) {
            const QString suffix = entry.suffix();
            // The suffix is what follows the last dot, so "5.mp4.downloading" matches as
            // "downloading". Other files in Documents are left where they are.
            if (suffix == u"mp4"_s || suffix == u"downloading"_s) {
                makeDirectoryWithBase(target, QString(), true);
                QFile::rename(entry.filePath(), target + u'/' + entry.fileName());
            }
        }
        return;
    }
    if (QDir(folder) != QDir(oldFiles))
        return;
    const QStringList oldSteps = QDir::cleanPath(oldFiles).split(u'/', Qt::SkipEmptyParts);
    const QStringList newSteps = QDir::cleanPath(target).split(u'/', Qt::SkipEmptyParts);
    // Equal last two steps mean old and new are taken as the same folder. On a tablet that stores
    // below Caches both are its "download" folder, and without this stop the removal at the end
    // would delete the current downloads.
    if (oldSteps.size() >= 2 && newSteps.size() >= 2 && oldSteps.mid(oldSteps.size() - 2) == newSteps.mid(newSteps.size() - 2))
        return;
    const QFileInfoList entries =
        QDir(oldFiles).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The target has to exist before the renames; it is not created when there is nothing to move.
    if (!entries.isEmpty())
        makeDirectoryWithBase(target, QString(), true);
    for (const QFileInfo& entry : entries)
        QFile::rename(entry.filePath(), target + u'/' + entry.fileName());
    QDir(oldFiles).removeRecursively();
}

void DownloadDataManager::upgradeDownloadTasksSaveInfo()
{
    // Runs first so that a download folder left below the other base is in place before older
    // files join it.
    patchForSavingPathOniOS5();
    const QString oldList = oldVersionTaskInfoSavePath();
    const auto stored = platform::plist::readFile(oldList);
    // With no usable old list nothing is moved, so old files stay untouched until a list accounts
    // for them.
    if (!stored || stored->typeId() != QMetaType::QVariantList || stored->toList().isEmpty())
        return;
    const QVariantList entries = stored->toList();
    QString firstFile;
    // The first entry stands for the whole list: its path decides which old folder is emptied. If
    // it cannot be converted, the empty path selects the old file folder.
    if (const auto first = getDownloadTaskFromOldVersionTaskInfo(entries.first()))
        firstFile = first->storedRelativeSavePathVideoFile;
    checkAndUpdateDownloadingFiles(firstFile);
    DownloadTaskList tasks;
    for (const QVariant& entry : entries) {
        if (auto task = getDownloadTaskFromOldVersionTaskInfo(entry))
            tasks.append(task);
    }
    saveDownloadTasksInfo(tasks);
    // Should both paths name the same file, removing the old list would delete the one just saved.
    if (QFileInfo(oldList).absoluteFilePath() != QFileInfo(downloadTaskInfoSavingPath()).absoluteFilePath())
        QFile::remove(oldList);
}

// ------------------------------------------------------------------ cleaning

QSet<QString> DownloadDataManager::namesToKeep(const DownloadTaskList& tasks)
{
    QSet<QString> keep{QLatin1String(DownloadTaskInfoFileName), QLatin1String(DownloadTaskInfoDamagedFileName)};
    auto add = [&keep](const QString& relative) {
        if (DownloadTask::isSafeRelativePath(relative))
            keep.insert(downloadStoreFirstComponent(relative));
    };
    for (const auto& task : tasks) {
        if (!task)
            continue;
        if (task->downloadState == DownloadTaskStateFinished) {
            add(task->relativeSavePathVideoFile());
        } else if (task->runningState == DownloadTaskRunningStateTransfer) {
            // A task of one file keeps its partial file so that it resumes
            // where it stopped; a segmented task keeps its segment folder.
            const QString cache = task->relativeSavePathVideoCache();
            // With the cache "1232/0.mp4.downloading" a segmented task keeps "1232" and so all its
            // segments, not just the current one.
            add(task->needRequestURLListForTask() && task->isMultiSegment() ? downloadStoreFolderPart(cache) : cache);
        } else if (task->runningState == DownloadTaskRunningStateMerge) {
            // The merge still needs the segments as its input. An unfinished task at the
            // play-information stage matches no branch, so nothing is kept on its behalf.
            add(downloadStoreFolderPart(task->relativeSavePathVideoCache()));
        }
    }
    return keep;
}

void DownloadDataManager::deleteInvalidFilesAgainstTaskList(const DownloadTaskList& tasks)
{
    const QString folder = downloadStoreBasePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QSet<QString> keep = namesToKeep(tasks);
    // namesToKeep() lists the damaged file too, so this protection lasts over later launches for
    // as long as that file stays in the folder.
    const bool tasksMayBeLost = QFileInfo::exists(folder + u'/' + QLatin1String(DownloadTaskInfoDamagedFileName));
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (keep.contains(entry.fileName()))
            continue;
        // Covers finished files only; partial files and segment folders that no task claims are
        // removed even while tasks may be lost.
        if (tasksMayBeLost && entry.isFile() && downloadStoreIsFinishedVideoName(entry.fileName()))
            continue;
        downloadStoreRemove(entry.filePath());
    }
}
