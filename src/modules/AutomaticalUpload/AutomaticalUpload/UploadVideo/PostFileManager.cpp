/*
 * Stores what uploads have to remember between launches and reads the parts of a video to send.
 * The upload list lives in the user defaults as an array of maps, newest first; the one automatic
 * upload, the taken library addresses and the categories are property-list files in the upload
 * folder, beside the cover pictures. A change reads the stored form, alters a copy and writes the
 * whole back without a lock, so two overlapping changes could lose one of them. Items and maps are
 * converted by a pair of helpers, while the position is stored and read on its own. The part
 * readers take that position and return the next batch.
 */
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/AutomaticalUpload/Logging.h"

#include "modules/AutomaticalUpload/AutomaticalUpload/AutomaticalUpload.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/UploadServiceSupport.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/FileOperations.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

const QString kUploadListKey = QStringLiteral("UPDATEARRAY");
const QString kAutoUploadListFile = QStringLiteral("hadAutoUploadMediaList");
const QString kAutoUploadRecordFile = QStringLiteral("autoUploadingMedia");
const QString kCategoryFile = QStringLiteral("CategoryUploadArray");
// The two halves of an UploadPosition: the row is the first part still to be read, the section the
// number of parts in all.
const QString kIndexKey = QStringLiteral("POSTMEDIAINDEX");
const QString kCountKey = QStringLiteral("POSTMEDIACount");
const QString kPartAddressKey = QStringLiteral("POSTMEDIADATAURLSTRING");

// Without the test for an empty folder the result would be "/" plus the name, a path at the root
// of the disk.
QString postFileInFolder(const QString& name)
{
    const QString folder = PostFileManager::uploadFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QVariantList postFileReadList()
{
    return platform::UserDefaults::standard().arrayForKey(kUploadListKey);
}

void postFileWriteList(const QVariantList& list)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(list, kUploadListKey);
    defaults.synchronize();
}

// Changes the first record with that id and writes the list back (also when
// no record has it).
void postFileChangeRecord(const QString& vid, const std::function<void(QVariantMap&)>& change)
{
    QVariantList list = postFileReadList();
    for (QVariant& entry : list) {
        // toMap() returns a copy, so the changed map has to be put back into the entry. A record
        // without "id" yields a null text, which would equal a null vid; the isNull() test keeps
        // such a record from being changed.
        QVariantMap record = entry.toMap();
        if (record.value(QStringLiteral("id")).toString() == vid && !vid.isNull()) {
            change(record);
            entry = record;
            break;
        }
    }
    postFileWriteList(list);
}

std::optional<QVariantMap> postFileFindRecord(const QString& vid)
{
    // Turned away for the same reason as in postFileChangeRecord(): a record without an id would
    // match.
    if (vid.isNull())
        return std::nullopt;
    for (const QVariant& entry : postFileReadList()) {
        const QVariantMap record = entry.toMap();
        if (record.value(QStringLiteral("id")).toString() == vid)
            return record;
    }
    return std::nullopt;
}

// Null and empty differ here: a null text removes the key, an empty one is stored as it is.
void postFilePut(QVariantMap& map, const QString& key, const QString& value)
{
    if (value.isNull())
        map.remove(key);
    else
        map.insert(key, value);
}

// The keys a list record and the automatic-upload record share.
QVariantMap postFileRecordOf(const PostMediaItem& item)
{
    QVariantMap record;
    // The size is kept as decimal text, and postFileItemOf() turns it back with toULongLong().
    record.insert(QStringLiteral("videoSize"), QString::number(qlonglong(item.videoSize)));
    postFilePut(record, QStringLiteral("uploadTime"), item.time);
    postFilePut(record, QStringLiteral("title"), item.name);
    postFilePut(record, QStringLiteral("id"), item.vid);
    postFilePut(record, QStringLiteral("status"), item.videoStatus);
    postFilePut(record, QStringLiteral("categoriesId"), item.categoryID);
    postFilePut(record, kPartAddressKey, item.mediaPostUrlString);
    postFilePut(record, QStringLiteral("mediaPath"), item.mediaPath);
    postFilePut(record, QStringLiteral("autoUrlString"), item.autoUrlString);
    postFilePut(record, QStringLiteral("passport"), item.passport);
    return record;
}

// A new record signed for the stored passport, with the shared keys.
PostMediaItemPtr postFileItemOf(const QVariantMap& record)
{
    // Absent keys become null texts and a size of 0, so a partial record still gives an item. The
    // user id, user name and position are not filled in here.
    auto item = std::make_shared<PostMediaItem>(record.value(QStringLiteral("passport")).toString());
    item->categoryID = record.value(QStringLiteral("categoriesId")).toString();
    item->description = record.value(QStringLiteral("introduction")).toString();
    item->name = record.value(QStringLiteral("title")).toString();
    item->vid = record.value(QStringLiteral("id")).toString();
    item->videoStatus = record.value(QStringLiteral("status")).toString();
    item->tag = record.value(QStringLiteral("tag")).toString();
    item->mediaPath = record.value(QStringLiteral("mediaPath")).toString();
    item->videoSize = record.value(QStringLiteral("videoSize")).toString().toULongLong();
    item->autoUrlString = record.value(QStringLiteral("autoUrlString")).toString();
    item->mediaPostUrlString = record.value(kPartAddressKey).toString();
    return item;
}

void postFilePutPosition(QVariantMap& record, const UploadPosition& position)
{
    record.insert(kIndexKey, position.row);
    record.insert(kCountKey, position.section);
}

std::optional<UploadPosition> postFilePositionOf(const QVariantMap& record)
{
    // Missing keys read as 0, so a record whose position was never saved gives row 0 of section 0
    // and not nullopt. With that section the part readers return no parts.
    UploadPosition position;
    position.row = record.value(kIndexKey).toInt();
    position.section = record.value(kCountKey).toInt();
    return position;
}

std::optional<QVariantMap> postFileReadAutoRecord()
{
    const QString path = postFileInFolder(kAutoUploadRecordFile);
    if (path.isEmpty())
        return std::nullopt;
    const auto value = platform::plist::readFile(path);
    // A file that holds something other than a map counts as no record, just like one that cannot
    // be read.
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

bool postFileInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // Both sides are resolved first, so ".." and symbolic links are followed before the
    // comparison. canonicalFilePath() is empty for a path that does not exist, which gives false.
    // The added slash ends the folder name: without it "/data/up" would also take in
    // "/data/upper/a.mp4".
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    return !canonicalFolder.isEmpty() && !canonicalPath.isEmpty()
        && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

QString PostFileManager::uploadFolder()
{
    return AppInfoAdditions::upLoadVideoDataPath();
}

// ---------------------------------------------------------------- upload list

QList<PostMediaItemPtr> PostFileManager::getPostMediaArray()
{
    return becomeMediaArray(postFileReadList());
}

QList<PostMediaItemPtr> PostFileManager::becomeMediaArray(const QVariantList& dictionaries)
{
    QList<PostMediaItemPtr> out;
    for (const QVariant& entry : dictionaries) {
        const QVariantMap record = entry.toMap();
        auto item = postFileItemOf(record);
        // The path comes from the stored list, not from the dictionary passed in, so an id that is
        // not in the list ends with an empty path.
        if (!item->vid.isEmpty())
            item->mediaPath = getMediaPathWithVid(item->vid);
        // The representation is filled only while the batch finds in memory hold this address. The
        // call creates the shared instance if there is none yet.
        if (!item->autoUrlString.isEmpty())
            item->rep = AutomaticalUpload::shareAutomaticalUpload()->representationForURL(item->autoUrlString);
        out.append(item);
    }
    return out;
}

void PostFileManager::savePostMediaInfoWithPostMediaItem(const PostMediaItem& item,
                                                         const std::optional<UploadPosition>& position)
{
    // The record is built anew, so a position stored earlier under the same id is lost unless the
    // caller passes one.
    QVariantMap record = postFileRecordOf(item);
    if (position)
        postFilePutPosition(record, *position);
    QVariantList list = postFileReadList();
    // One record per id: a record registered again replaces the old one.
    list.removeIf([&](const QVariant& entry) {
        // Records without an id are not matched, so saving an item that has none adds another
        // entry each time.
        return !item.vid.isEmpty() && entry.toMap().value(QStringLiteral("id")).toString() == item.vid;
    });
    list.prepend(record);
    postFileWriteList(list);
}

bool PostFileManager::isCurrentPosting()
{
    // Only the status is compared, not the passport, so a record of another account counts too.
    for (const QVariant& entry : postFileReadList())
        if (entry.toMap().value(QStringLiteral("status")).toString() == QLatin1String(kPostStatusUploading))
            return true;
    return false;
}

void PostFileManager::changeAllPostStatusForStop()
{
    QVariantList list = postFileReadList();
    // No record is spared, whatever its status was, and unlike changePostingStatus() no
    // notification is posted.
    for (QVariant& entry : list) {
        QVariantMap record = entry.toMap();
        record.insert(QStringLiteral("status"), QString::fromLatin1(kPostStatusStopped));
        entry = record;
    }
    postFileWriteList(list);
}

void PostFileManager::changePostingStatus(int status, const QString& vid)
{
    // The number is stored as text because isCurrentPosting() compares text. The notification
    // follows the write, so a listener that reads the list sees the new status; it is posted even
    // when no record has the id.
    postFileChangeRecord(vid, [&](QVariantMap& r) { r.insert(QStringLiteral("status"), QString::number(status)); });
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kChangePostVideoStatusNotification));
}

void PostFileManager::saveMediaPath(const QString& path, const QString& vid)
{
    // A null path removes the stored one.
    postFileChangeRecord(vid, [&](QVariantMap& r) { postFilePut(r, QStringLiteral("mediaPath"), path); });
}

QString PostFileManager::getMediaPathWithVid(const QString& vid)
{
    // An unknown id and a record without a path look the same to the caller: both give a null
    // text.
    const auto record = postFileFindRecord(vid);
    return record ? record->value(QStringLiteral("mediaPath")).toString() : QString();
}

void PostFileManager::savePostMediaUrlString(const QString& url, const QString& vid)
{
    postFileChangeRecord(vid, [&](QVariantMap& r) { postFilePut(r, kPartAddressKey, url); });
}

QString PostFileManager::getPostMediaUrlStringWithVid(const QString& vid)
{
    const auto record = postFileFindRecord(vid);
    return record ? record->value(kPartAddressKey).toString() : QString();
}

void PostFileManager::savePostMediaStreammingIndex(const UploadPosition& position, const QString& vid)
{
    // Changes the two position keys and leaves the rest of the record alone. The record has to
    // exist already; for an unknown id the position is not kept.
    postFileChangeRecord(vid, [&](QVariantMap& r) { postFilePutPosition(r, position); });
}

std::optional<UploadPosition> PostFileManager::getPostMediaStreammingIndexWithVid(const QString& vid)
{
    const auto record = postFileFindRecord(vid);
    if (!record)
        return std::nullopt;
    return postFilePositionOf(*record);
}

bool PostFileManager::isRemovableMediaPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The file has to exist for a yes, since postFileInside() resolves the path on disk.
    return postFileInside(path, uploadFolder()) || postFileInside(path, AppInfoAdditions::temporaryPath());
}

void PostFileManager::deleteMediaWithPostMediaItem(const PostMediaItem& item)
{
    // The file goes before the record. The result of the removal can be ignored because the disk
    // is looked at again: while a removable file is still there, the record is kept and the
    // deletion can be repeated.
    if (!item.mediaPath.isEmpty() && QFileInfo(item.mediaPath).isFile() && isRemovableMediaPath(item.mediaPath))
        (void)FileOperations::removeFileReleasingSpaceLater(item.mediaPath); // what is left is looked at below
    if (item.vid.isEmpty())
        return;
    // A media file of the user's own (outside the client's folders) is never
    // removed, and does not keep the record either.
    const bool mediaRemains = !item.mediaPath.isEmpty() && QFileInfo(item.mediaPath).isFile()
        && isRemovableMediaPath(item.mediaPath);
    if (mediaRemains)
        return;
    QVariantList list = postFileReadList();
    // One match is enough, as savePostMediaInfoWithPostMediaItem() replaces a record with the same
    // id. Leaving the loop at once also matters because removeAt() shifts the entries behind i.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].toMap().value(QStringLiteral("id")).toString() == item.vid) {
            list.removeAt(i);
            break;
        }
    }
    postFileWriteList(list);
}

void PostFileManager::deleteAllPostMediaForLogOut()
{
    // Goes through a separate list of items, because deleteMediaWithPostMediaItem() may rewrite
    // the stored list in each round.
    for (const auto& item : getPostMediaArray())
        deleteMediaWithPostMediaItem(*item);
    auto& defaults = platform::UserDefaults::standard();
    // Clears what the loop left: records without an id and those whose file could not be removed.
    defaults.removeObjectForKey(kUploadListKey);
    defaults.synchronize();
}

// ---------------------------------------------------------------- cover pictures

QString PostFileManager::getPostMediaImagePathWithVid(const QString& vid)
{
    // The id becomes a file name, so one that isSafeVid() refuses gives an empty path. The
    // functions below take that as no picture.
    if (!UploadServiceSupport::isSafeVid(vid))
        return {};
    return postFileInFolder(vid + QStringLiteral(".png"));
}

bool PostFileManager::savePostMediaImageWithVid(const QString& vid, const QImage& image)
{
    const QString path = getPostMediaImagePathWithVid(vid);
    // A null image is refused before anything is written, so an earlier picture for this id stays.
    if (path.isEmpty() || image.isNull())
        return false;
    return image.save(path, "PNG");
}

QImage PostFileManager::getPostMediaImageWithVid(const QString& vid)
{
    const QString path = getPostMediaImagePathWithVid(vid);
    if (path.isEmpty() || !QFileInfo(path).isReadable())
        return {};
    return QImage(path, "PNG");
}

void PostFileManager::deletePostMediaImageWithVid(const QString& vid)
{
    const QString path = getPostMediaImagePathWithVid(vid);
    if (!path.isEmpty() && QFileInfo::exists(path))
        QFile::remove(path);
}

// ---------------------------------------------------------------- automatic upload record

void PostFileManager::saveAutoUploadMediaInfoWithPostMediaItem(const PostMediaItem& item,
                                                               const std::optional<UploadPosition>& position)
{
    // Both the passport and the user id are needed. If one is missing, nothing is written and an
    // earlier record stays in place.
    if (item.passport.isEmpty() || item.userid.isEmpty())
        return;
    QVariantMap record = postFileRecordOf(item);
    // One file holds one record, so writing replaces it whole. Without a position the new record
    // reads back as 0 and 0.
    if (position)
        postFilePutPosition(record, *position);
    postFilePut(record, QStringLiteral("userid"), item.userid);
    postFilePut(record, QStringLiteral("userName"), item.userName);
    const QString path = postFileInFolder(kAutoUploadRecordFile);
    if (!path.isEmpty())
        platform::plist::writeFileOrWarn(lcUpload(), path, record);
}

PostMediaItemPtr PostFileManager::getAutoUploadMediaInfo()
{
    const auto record = postFileReadAutoRecord();
    if (!record)
        return nullptr;
    // The position is not part of the item; getAutoUploadMediaStreammingIndex() reads it from the
    // same file.
    auto item = postFileItemOf(*record);
    item->userid = record->value(QStringLiteral("userid")).toString();
    item->userName = record->value(QStringLiteral("userName")).toString();
    return item;
}

void PostFileManager::saveAutoUploadMediaStreammingIndex(const UploadPosition& position)
{
    // The position is added to the record on disk. Once that has been deleted, for instance after
    // a finished upload, a late call does not create it again.
    auto record = postFileReadAutoRecord();
    if (!record)
        return;
    postFilePutPosition(*record, position);
    platform::plist::writeFileOrWarn(lcUpload(), postFileInFolder(kAutoUploadRecordFile), *record);
}

std::optional<UploadPosition> PostFileManager::getAutoUploadMediaStreammingIndex()
{
    const auto record = postFileReadAutoRecord();
    if (!record)
        return std::nullopt;
    return postFilePositionOf(*record);
}

void PostFileManager::deleteAutoUploadMediaInfo()
{
    const QString path = postFileInFolder(kAutoUploadRecordFile);
    if (!path.isEmpty())
        QFile::remove(path);
}

// ---------------------------------------------------------------- photo-library videos taken

bool PostFileManager::canAutomaticalUploadWithURlString(const QString& url)
{
    // With no readable list no address counts as taken, so the answer is yes.
    const auto list = getAutomaticalUploadVideoWithURlStringList();
    return !list || !list->contains(url);
}

void PostFileManager::saveAutomaticalUploadVideoWithUrlString(const QString& url)
{
    if (url.isEmpty())
        return;
    // Addresses are not compared, so saving one twice stores it twice; the check with contains()
    // gives the same answer either way.
    QStringList list = getAutomaticalUploadVideoWithURlStringList().value_or(QStringList());
    list.append(url);
    const QString path = postFileInFolder(kAutoUploadListFile);
    if (!path.isEmpty())
        platform::plist::writeFileOrWarn(lcUpload(), path, list);
}

// nullopt stands for no usable list, an empty list for one that holds no address.
// canAutomaticalUploadWithURlString() answers yes to both.
std::optional<QStringList> PostFileManager::getAutomaticalUploadVideoWithURlStringList()
{
    const QString path = postFileInFolder(kAutoUploadListFile);
    if (path.isEmpty())
        return std::nullopt;
    const auto value = platform::plist::readFile(path);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value->toStringList();
}

// ---------------------------------------------------------------- categories

void PostFileManager::saveCategoryUploadArray(const QVariantList& categories)
{
    const QString path = postFileInFolder(kCategoryFile);
    if (!path.isEmpty())
        platform::plist::writeFileOrWarn(lcUpload(), path, categories);
}

QVariantList PostFileManager::getCategoryUploadArray()
{
    const QString path = postFileInFolder(kCategoryFile);
    if (!path.isEmpty()) {
        const auto value = platform::plist::readFile(path);
        // A stored but empty list is passed over too, so the caller gets the built-in categories
        // below.
        if (value && value->typeId() == QMetaType::QVariantList && !value->toList().isEmpty())
            return value->toList();
    }
    QVariantList defaults;
    // The id "8" is also the category that AutomaticalUpload gives its records, so a change here
    // has to be matched there.
    const std::pair<const char*, const char*> table[] = {
        {"8", "原创"}, {"2", "搞笑"}, {"20", "美女"}, {"10", "体育"}, {"19", "八卦"}};
    for (const auto& [id, name] : table)
        defaults.append(QVariantMap{{QStringLiteral("id"), QString::fromUtf8(id)},
                                    {QStringLiteral("name"), QString::fromUtf8(name)}});
    return defaults;
}

// ---------------------------------------------------------------- part readers

int PostFileManager::partCountForSize(quint64 size)
{
    // Rounds up, so a shorter rest gets a part of its own: two full parts and one byte give 3,
    // exactly two full parts give 2, and size 0 gives 0.
    return int((size + kUploadPartSize - 1) / kUploadPartSize);
}

QList<UploadPart> PostFileManager::getVideoDataToAddPostQueueForFilePath(const QString& path,
                                                                         const UploadPosition& position)
{
    QList<UploadPart> parts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return parts;
    // With row 3 and section 5, at most parts 3 and 4 are read. Once row has reached section the
    // count is 0 or less and the loop does not run.
    const int count = std::min(position.section - position.row, kUploadPartsPerBatch);
    for (int k = 0; k < count; ++k) {
        const int partNo = position.row + k;
        // The number is widened to 64 bits before the multiplication, so the offset of a late part
        // does not overflow an int.
        if (!file.seek(qint64(partNo) * kUploadPartSize))
            break;
        const QByteArray data = file.read(kUploadPartSize);
        // An empty read means the end or an error. The batch ends there, so its part numbers have
        // no gap; the last part of a file may be shorter than the others.
        if (data.isEmpty())
            break;
        parts.append({partNo, data});
    }
    return parts;
}

QList<UploadPart> PostFileManager::getVideoDataToAddPostQueueForAutoUrlString(const QString& url,
                                                                              const UploadPosition& position)
{
    QList<UploadPart> parts;
    const platform::media::PhotoLibrary library(platform::media::PhotoLibrary::defaultFolder());
    const auto asset = library.assetForURL(url);
    // The same size limit as in the library scan, checked again because the file may have changed
    // since.
    if (!asset || asset->size > kUploadLargestLibraryVideo)
        return parts;
    const int count = std::min(position.section - position.row, kUploadPartsPerBatch);
    for (int k = 0; k < count; ++k) {
        const int partNo = position.row + k;
        const auto data = library.read(url, qint64(partNo) * kUploadPartSize, kUploadPartSize);
        // Unlike the file reader, this one goes on after a part that cannot be read, so the result
        // may have gaps. The number stored with the data, not its place in the list, tells which
        // part it is.
        if (!data || data->isEmpty())
            continue;
        parts.append({partNo, *data});
    }
    return parts;
}
