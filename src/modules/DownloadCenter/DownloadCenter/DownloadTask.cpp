/*
 * Holds the state of one video download and answers what the next step needs: which address to
 * request, where the bytes go, and whether the files on disk fit the recorded progress. The
 * running state, the segment index and the address list steer this: the request address is picked
 * from them, and the size, intactness and erase methods reach the disk through paths built from
 * the ids and the list. The dictionary methods carry the fields through a save or a copy. Album
 * detail, pictures and the speed meter work through callbacks tied to the task's guard.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"

#include "modules/DataCenter/DataCenter/DataCenter+CategoryVideoExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportItems/MAAlbumItem.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/DataCenter/DataManager/PermanentDataCache.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadDataManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadValues.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Category ids whose videos show as single videos, not as episodes.
constexpr qint64 kDownloadTaskSingleVideoTypes[] = {1300, 9, 9001, 25, 13, 5};

QString downloadTaskKey(const char* key)
{
    return QString::fromLatin1(key);
}

} // namespace

DownloadTask::DownloadTask()
{
    reset();
}

// The request, the timer and the picture loaders are stopped while the members their callbacks use
// still exist. The data center is approached only if this task asked it for album detail and it
// has an instance.
DownloadTask::~DownloadTask()
{
    cancel();
    stopCalculatingSpeed();
    for (auto& item : m_musicAlbumItems)
        item->cancelLoad();
    if (m_albumDetailRequested && DataCenter::hasInstance())
        DataCenter::sharedCenter().cancelDataRequest(RequestOwner(guard()));
}

// Ids, addresses, the definition and the segment list are left alone, so the same video can start
// again from the play information stage.
void DownloadTask::reset()
{
    remainFailedRetryTimes = 3;
    remainMergeRetryTimes = 1;
    runningState = DownloadTaskRunningStatePlayInfo;
    downloadState = DownloadTaskStatePaused;
    errorCode = DownloadTaskErrorNone;
    currentSegmentIndex = 0;
    totalSize = 0;
    expectedTotalSize = 0;
    estimatedTotalSize = 0;
}

DownloadTaskPtr DownloadTask::copy() const
{
    // The round trip through the dictionary decides what a copy gets: a field without a key there,
    // such as the retry budgets or the request, starts at its default. A new field that copies
    // should carry therefore needs a line in both dictionary methods.
    auto task = taskFromDictionary(toDictionary());
    // The total size has a key in the dictionary, so it arrives with the copy and has to be
    // cleared by hand.
    task->totalSize = 0;
    task->didDownloadPhotos = didDownloadPhotos;
    task->isDownloadingPhotos = isDownloadingPhotos;
    return task;
}

// ------------------------------------------------------------------ identity

bool DownloadTask::isEqualTo(const DownloadTask* other) const
{
    // A missing id on either side gives false, so a task without a video id is not even equal to
    // itself.
    return other && other->videoID && videoID && *other->videoID == *videoID;
}

bool DownloadTask::doesBelongToSameAlbum(const DownloadTask* other) const
{
    // Compares bare ids, so two single videos that both carry -1 count as the same album here.
    return other && other->categoryID && categoryID && *other->categoryID == *categoryID;
}

bool DownloadTask::isValid() const
{
    // Only 0 and a missing id are refused; an album id of -1 passes, which keeps single videos
    // valid.
    return videoID && *videoID != 0 && !StringAdditions::isWhitespaceAndNewlines(videoTitle) && categoryID && *categoryID != 0;
}

bool DownloadTask::shouldShowAsSingalVideo() const
{
    if (categoryID && *categoryID == -1)
        return true;
    if (videoTypeID
        && std::find(std::begin(kDownloadTaskSingleVideoTypes), std::end(kDownloadTaskSingleVideoTypes), *videoTypeID)
            != std::end(kDownloadTaskSingleVideoTypes))
        return true;
    return isTrailer;
}

bool DownloadTask::isMultiSegment() const
{
    // A list with one address counts as one file: it gets no segment folder and is written
    // straight under the final file's name.
    return downloadURLs && downloadURLs->size() > 1;
}

bool DownloadTask::needRequestURLListForTask() const
{
    // False needs all three at once: definition 4, a stage past the play information, and no list.
    // With definition 4, running state 1 and no list, downloadURL answers lowMp4UrlString. A list
    // that is present but empty still counts as a list, and downloadURL then answers nothing.
    return !(videoDefinition == 4 && runningState != DownloadTaskRunningStatePlayInfo && !downloadURLs);
}

bool DownloadTask::canBeRecovered() const
{
    return errorCode != DownloadTaskErrorDataMissing && errorCode != DownloadTaskErrorNotDownloadable;
}

bool DownloadTask::canBeRetried() const
{
    // Lack of space can be recovered from but is not retried: code 4 with 3 retries left gives
    // false here and true in canBeRecovered. Code 3 with 1 retry left gives true.
    return canBeRecovered() && errorCode != DownloadTaskErrorNoSpace && remainFailedRetryTimes > 0;
}

QString DownloadTask::downloadURL() const
{
    if (runningState == DownloadTaskRunningStatePlayInfo) {
        const auto& config = ConfigurationCenter::sharedCenter();
        // The values go in through one call of arg, which replaces the markers in a single pass,
        // so a percent sign followed by a digit inside a value is not taken for a marker.
        return u"%1/video/playinfo/%2.json?api_key=%3&sid=%4&c=%5&cateCode=%6&plat=%7&sver=%8&partner=%9"_s.arg(
            config.openAPIUrlBase(), DownloadValues::numberText(videoID), config.getOpenApiKey(),
            DownloadValues::numberText(categoryID), DownloadValues::numberText(videoTypeID),
            cateCode.isNull() ? u""_s : cateCode, config.plat(), config.appVersion(), config.partnerID());
    }
    if (needRequestURLListForTask()) {
        // The index may stand outside the list, for example 3 with three addresses, so it is
        // checked before the lookup and the answer is then empty.
        if (!downloadURLs || currentSegmentIndex < 0 || currentSegmentIndex >= downloadURLs->size())
            return {};
        return downloadURLs->at(currentSegmentIndex);
    }
    return lowMp4UrlString;
}

QString DownloadTask::segmentRequestURL(int definition) const
{
    // Every definition other than 8, 4 and 1 asks for type 1, including 0, the value a new task
    // has.
    const int type = definition == 8 ? 31 : definition == 4 ? 2 : definition == 1 ? 21 : 1;
    return u"%1/client/tv/downloadUrl.action?subjectId=%2&playId=%3&type=%4"_s.arg(
        ConfigurationCenter::sharedCenter().urlBase_yule(), DownloadValues::numberText(categoryID),
        DownloadValues::numberText(videoID), QString::number(type));
}

// ------------------------------------------------------------------ control

void DownloadTask::pause()
{
    // The request goes first, so it can no longer call back into a task that is already marked
    // paused. The running state and the segment index stay as they are, which lets the task resume
    // at the same stage. Only the budget for failed transfers is refilled, not the one for
    // merging.
    cancel();
    resetRetryState();
    downloadState = DownloadTaskStatePaused;
    stopCalculatingSpeed();
}

void DownloadTask::cancel()
{
    if (!httpRequest)
        return;
    // The member is emptied before the request is cancelled, so code reached during the
    // cancellation already sees a task without a request. The local pointer keeps the request
    // alive until the call has returned.
    auto request = std::move(httpRequest);
    httpRequest.reset();
    request->clearDelegatesAndCancel();
}

void DownloadTask::retry(const std::function<void()>& stage)
{
    if (!stage)
        return;
    // The budget is not checked here; canBeRetried has to be asked first. It is lowered before the
    // stage runs, so a stage that fails at once sees the new count: with 3 left, the first retry
    // runs with 2.
    --remainFailedRetryTimes;
    stage();
}

// Unless the task is finished, this asks for the size on disk through downloadedSize, so each call
// costs file access.
QString DownloadTask::description() const
{
    return u"《%1》videoId:%2|downloadState:%3|runningState:%4|errorCode:%5|definition:%6|downloadURLs:%7|segmentCur:%8|totalSize:%9|downloadSize:%10"_s
        .arg(videoTitle, DownloadValues::numberText(videoID))
        .arg(downloadState)
        .arg(runningState)
        .arg(errorCode)
        .arg(videoDefinition)
        .arg(downloadURLs ? downloadURLs->join(u',') : u"(null)"_s)
        .arg(currentSegmentIndex)
        .arg(totalSize)
        .arg(downloadedSize());
}

// ------------------------------------------------------------------ dictionary forms

QVariantMap DownloadTask::toDictionary() const
{
    QVariantMap d;
    // A null text leaves its key out, while an empty text that is not null is written.
    auto text = [&d](const char* key, const QString& value) {
        if (!value.isNull())
            d.insert(downloadTaskKey(key), value);
    };
    // Takes optional integers and optional doubles alike and stores the value in its own type; an
    // absent one leaves its key out.
    auto number = [&d](const char* key, const auto& value) {
        if (value)
            d.insert(downloadTaskKey(key), QVariant::fromValue(*value));
    };
    // Stored as a general variant list instead of a string list. An empty list is written too;
    // only an absent one leaves its key out.
    auto list = [&d](const char* key, const std::optional<QStringList>& value) {
        if (value)
            d.insert(downloadTaskKey(key), QVariant(*value).toList());
    };
    number(DownloadTaskMetadataVideoIDKey, videoID);
    number(DownloadTaskMetadataCategoryIDKey, categoryID);
    text(DownloadTaskMetadataSuperM3u8UrlStringKey, superM3u8UrlString);
    text(DownloadTaskMetadataHighM3u8UrlStringKey, highM3u8UrlString);
    text(DownloadTaskMetadataMediumM3u8UrlStringKey, mediumM3u8UrlString);
    text(DownloadTaskMetadataLowMp4UrlStringKey, lowMp4UrlString);
    text(DownloadTaskMetadataDefaultThumbnailURLKey, defaultThumbnailURL);
    text(DownloadTaskMetadataThumbnailURLKey, thumbnailURL);
    text(DownloadTaskMetadataOriginalM3u8UrlStringKey, originalM3u8UrlString);
    text(DownloadTaskMetadataCategoryTitleKey, categoryTitle);
    text(DownloadTaskMetadataVideoTitleKey, videoTitle);
    if (reserved)
        d.insert(downloadTaskKey(DownloadTaskMetadataReservedKey), *reserved);
    text(DownloadTaskMetadataCateCodeKey, cateCode);
    d.insert(downloadTaskKey(DownloadTaskMetadataIsTrailerKey), isTrailer);
    d.insert(downloadTaskKey(DownloadTaskMetadataScoreKey), double(score));
    d.insert(downloadTaskKey(DownloadTaskMetadataHasAlbumInfoKey), hasAlbumInfo);
    list(DownloadTaskMetadataPhotoAlbumKey, photoAlbum);
    text(DownloadTaskPlayInfoVideoDescriptionKey, videoDescription);
    number(DownloadTaskPlayInfoVideoHeadTimeLengthKey, videoHeadTimeLength);
    number(DownloadTaskPlayInfoVideoTailTimeLengthKey, videoTailTimeLength);
    number(DownloadTaskPlayInfoVideoTimeLengthKey, videoTimeLength);
    number(DownloadTaskPlayInfoVideoPlayOrderKey, videoPlayOrder);
    number(DownloadTaskPlayInfoVideoTypeIDKey, videoTypeID);
    d.insert(downloadTaskKey(DownloadTaskPlayInfoVideoIsSerialKey), isSerial);
    d.insert(downloadTaskKey(DownloadTaskPropertyDownloadStateKey), qlonglong(downloadState));
    d.insert(downloadTaskKey(DownloadTaskPropertyRunningStateKey), qlonglong(runningState));
    d.insert(downloadTaskKey(DownloadTaskPropertyCurrentSegmentIndexKey), qlonglong(currentSegmentIndex));
    d.insert(downloadTaskKey(DownloadTaskPropertyVideoFileTotalSizeKey), qulonglong(totalSize));
    d.insert(downloadTaskKey(DownloadTaskPropertyVideoDefinitionKey), qlonglong(videoDefinition));
    list(DownloadTaskPropertyDownloadURLListKey, downloadURLs);
    number(DownloadTaskPropertyCreatedTimeKey, createdTime);
    d.insert(downloadTaskKey(DownloadTaskPropertyErrorCodeKey), qlonglong(errorCode));
    text(DownloadTaskRelativeSavePathThumbnailKey, relativeSavePathThumbnail);
    // This path and the next are worked out at this moment, not copied from the stored fields. For
    // an upgraded task they are the stored names, provided these pass the path check.
    text(DownloadTaskRelativeSavePathVideoFileKey, relativeSavePathVideoFile());
    text(DownloadTaskRelativeSavePathVideoCacheKey, relativeSavePathVideoCache());
    d.insert(downloadTaskKey(DownloadTaskUpgradeIncompatibleLabelKey), upgradeIsIncompatible);
    return d;
}

DownloadTaskPtr DownloadTask::taskFromDictionary(const QVariant& value)
{
    // The check is for the exact type, so a value that could merely be converted to a map is
    // refused as well. Callers have to expect a null pointer.
    if (value.typeId() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap d = value.toMap();
    auto task = create();
    using DownloadValues::readInteger;
    using DownloadValues::readNumber;
    using DownloadValues::readText;
    auto key = [](const char* k) { return downloadTaskKey(k); };
    task->videoID = readInteger(d.value(key(DownloadTaskMetadataVideoIDKey)));
    task->categoryID = readInteger(d.value(key(DownloadTaskMetadataCategoryIDKey)));
    task->superM3u8UrlString = readText(d.value(key(DownloadTaskMetadataSuperM3u8UrlStringKey)));
    task->highM3u8UrlString = readText(d.value(key(DownloadTaskMetadataHighM3u8UrlStringKey)));
    task->mediumM3u8UrlString = readText(d.value(key(DownloadTaskMetadataMediumM3u8UrlStringKey)));
    task->lowMp4UrlString = readText(d.value(key(DownloadTaskMetadataLowMp4UrlStringKey)));
    task->defaultThumbnailURL = readText(d.value(key(DownloadTaskMetadataDefaultThumbnailURLKey)));
    task->thumbnailURL = readText(d.value(key(DownloadTaskMetadataThumbnailURLKey)));
    task->originalM3u8UrlString = readText(d.value(key(DownloadTaskMetadataOriginalM3u8UrlStringKey)));
    task->categoryTitle = readText(d.value(key(DownloadTaskMetadataCategoryTitleKey)));
    task->videoTitle = readText(d.value(key(DownloadTaskMetadataVideoTitleKey)));
    if (const QVariant r = d.value(key(DownloadTaskMetadataReservedKey)); r.typeId() == QMetaType::QVariantMap)
        task->reserved = r.toMap();
    task->cateCode = readText(d.value(key(DownloadTaskMetadataCateCodeKey)));
    // Fields with a default are assigned only when a number can be read, so a dictionary without
    // the key keeps the value of a new task. For flags, any number other than 0 means true.
    if (auto v = readNumber(d.value(key(DownloadTaskMetadataIsTrailerKey))))
        task->isTrailer = *v != 0;
    if (auto v = readNumber(d.value(key(DownloadTaskMetadataScoreKey))))
        task->score = float(*v);
    if (auto v = readNumber(d.value(key(DownloadTaskMetadataHasAlbumInfoKey))))
        task->hasAlbumInfo = *v != 0;
    task->photoAlbum = DownloadValues::readTextList(d.value(key(DownloadTaskMetadataPhotoAlbumKey)));
    task->videoDescription = readText(d.value(key(DownloadTaskPlayInfoVideoDescriptionKey)));
    task->videoHeadTimeLength = readNumber(d.value(key(DownloadTaskPlayInfoVideoHeadTimeLengthKey)));
    task->videoTailTimeLength = readNumber(d.value(key(DownloadTaskPlayInfoVideoTailTimeLengthKey)));
    task->videoTimeLength = readNumber(d.value(key(DownloadTaskPlayInfoVideoTimeLengthKey)));
    task->videoPlayOrder = readInteger(d.value(key(DownloadTaskPlayInfoVideoPlayOrderKey)));
    task->videoTypeID = readInteger(d.value(key(DownloadTaskPlayInfoVideoTypeIDKey)));
    if (auto v = readNumber(d.value(key(DownloadTaskPlayInfoVideoIsSerialKey))))
        task->isSerial = *v != 0;
    if (auto v = readInteger(d.value(key(DownloadTaskPropertyDownloadStateKey))))
        task->downloadState = int(*v);
    if (auto v = readInteger(d.value(key(DownloadTaskPropertyRunningStateKey))))
        task->runningState = int(*v);
    // A negative index becomes 0, so -3 starts at the first segment. The upper end is not limited
    // here because the address list is read further down; downloadURL checks it and
    // relativeDownloadPath clamps it.
    if (auto v = readInteger(d.value(key(DownloadTaskPropertyCurrentSegmentIndexKey))))
        task->currentSegmentIndex = int(std::max<qint64>(0, *v));
    // Converting a negative double to an unsigned integer is undefined in C++, so such a size
    // becomes 0 before the cast.
    if (auto v = readNumber(d.value(key(DownloadTaskPropertyVideoFileTotalSizeKey))))
        task->totalSize = *v > 0 ? quint64(*v) : 0;
    if (auto v = readInteger(d.value(key(DownloadTaskPropertyVideoDefinitionKey))))
        task->videoDefinition = int(*v);
    task->downloadURLs = DownloadValues::readTextList(d.value(key(DownloadTaskPropertyDownloadURLListKey)));
    task->createdTime = readNumber(d.value(key(DownloadTaskPropertyCreatedTimeKey)));
    if (auto v = readInteger(d.value(key(DownloadTaskPropertyErrorCodeKey))))
        task->errorCode = int(*v);
    // The three stored paths are taken over unchecked. Each passes isSafeRelativePath later, at
    // the point where a path is built from it, so code that uses these fields directly has to make
    // that check itself.
    task->relativeSavePathThumbnail = readText(d.value(key(DownloadTaskRelativeSavePathThumbnailKey)));
    task->storedRelativeSavePathVideoFile = readText(d.value(key(DownloadTaskRelativeSavePathVideoFileKey)));
    task->storedRelativeSavePathVideoCache = readText(d.value(key(DownloadTaskRelativeSavePathVideoCacheKey)));
    if (auto v = readNumber(d.value(key(DownloadTaskUpgradeIncompatibleLabelKey))))
        task->upgradeIsIncompatible = *v != 0;
    // A stage outside the three (only a damaged list holds one) starts over
    // with the play information instead of leaving the task without work.
    if (task->runningState < DownloadTaskRunningStatePlayInfo || task->runningState > DownloadTaskRunningStateMerge)
        task->runningState = DownloadTaskRunningStatePlayInfo;
    return task;
}

QVariantMap DownloadTask::toVideoDetailDictionary() const
{
    QVariantMap d;
    auto text = [&d](const QString& key, const QString& value) {
        if (!value.isNull())
            d.insert(key, value);
    };
    // Ids of 0 or below are left out, so a single video with album id -1 yields a dictionary
    // without "sid".
    auto positive = [&d](const QString& key, const std::optional<qint64>& value) {
        if (value && *value > 0)
            d.insert(key, *value);
    };
    auto number = [&d](const QString& key, const auto& value) {
        if (value)
            d.insert(key, QVariant::fromValue(*value));
    };
    positive(u"sid"_s, categoryID);
    positive(u"vid"_s, videoID);
    positive(u"cid"_s, videoTypeID);
    text(u"tv_name"_s, videoTitle);
    text(u"ver_big_pic"_s, defaultThumbnailURL);
    text(u"hor_big_pic"_s, thumbnailURL);
    text(u"url_ori"_s, originalM3u8UrlString);
    text(u"url_super"_s, superM3u8UrlString);
    text(u"url_high"_s, highM3u8UrlString);
    text(u"url_nor"_s, mediumM3u8UrlString);
    text(u"downloadurl"_s, lowMp4UrlString);
    number(u"video_order"_s, videoPlayOrder);
    number(u"start_time"_s, videoHeadTimeLength);
    number(u"end_time"_s, videoTailTimeLength);
    // The picture addresses travel as one text joined by commas, not as a list.
    if (photoAlbum && !photoAlbum->isEmpty())
        d.insert(u"video_photourls"_s, photoAlbum->join(u','));
    // The length goes in as text, unlike the head and tail times above, which stay numbers.
    if (videoTimeLength)
        d.insert(u"time_length"_s, DownloadValues::numberText(videoTimeLength));
    return d;
}

QVariantMap DownloadTask::toCategoryVideoDict(int finishedInAlbum) const
{
    QVariantMap d;
    d.insert(u"type"_s, 0);
    d.insert(u"videoTvType"_s, 1);
    if (categoryID && *categoryID > 0)
        d.insert(u"sid"_s, *categoryID);
    // "cid" is written in every case: a missing type or one below 1 becomes 1, so 0 gives 1 while
    // 25 stays 25.
    d.insert(u"cid"_s, videoTypeID && *videoTypeID >= 1 ? *videoTypeID : qint64(1));
    if (videoID && *videoID > 0)
        d.insert(u"vid"_s, *videoID);
    if (!categoryTitle.isNull())
        d.insert(u"albumTitle"_s, categoryTitle);
    if (!videoTitle.isNull())
        d.insert(u"tv_name"_s, videoTitle);
    // The count comes from the caller because a task knows nothing of the other tasks of its
    // album.
    d.insert(u"totalSet"_s, finishedInAlbum);
    const bool tablet = platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
    // The key follows the device in the same way as albumDetailAnswered picks the picture: upright
    // on a tablet, wide elsewhere. The thumbnail serves only when there is no default picture, and
    // it always goes under the wide key.
    if (!defaultThumbnailURL.isNull())
        d.insert(tablet ? u"ver_big_pic"_s : u"hor_big_pic"_s, defaultThumbnailURL);
    else if (!thumbnailURL.isNull())
        d.insert(u"hor_big_pic"_s, thumbnailURL);
    if (!cateCode.isNull())
        d.insert(u"cateCode"_s, cateCode);
    // A score of 0, the default, counts as no score and leaves the key out.
    if (score != 0)
        d.insert(u"tv_score"_s, double(score));
    if (videoTimeLength)
        d.insert(u"time_length"_s, DownloadValues::numberText(videoTimeLength));
    return d;
}

// ------------------------------------------------------------------ files

bool DownloadTask::isSafeRelativePath(const QString& path)
{
    // A zero character is refused because system calls that take C strings would end the path
    // there and reach a different file.
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(QChar(0)))
        return false;
    // Each step between slashes is judged by itself. "12_345/0.mp4" passes; "a/../b" fails on its
    // middle step, and "a//b" and "a/" fail on an empty one. A name that only begins with dots,
    // such as "..a", passes.
    const QStringList steps = path.split(u'/');
    return std::none_of(steps.begin(), steps.end(), [](const QString& step) {
        return step.isEmpty() || step == u"."_s || step == u".."_s;
    });
}

QString DownloadTask::relativeSavePathVideoFile() const
{
    // An upgraded task has files under names of its own, which the pattern below would not find. A
    // stored name that fails the check gives no path instead of falling back to the pattern.
    if (upgradeIsIncompatible)
        return isSafeRelativePath(storedRelativeSavePathVideoFile) ? storedRelativeSavePathVideoFile : QString();
    if (!categoryID || !videoID)
        return {};
    // Album 12 and video 345 give "12_345.mp4"; a single video with album id -1 gives
    // "-1_345.mp4".
    return u"%1_%2.%3"_s.arg(*categoryID).arg(*videoID).arg(QLatin1String(DownloadFileExtension));
}

QString DownloadTask::relativeSegmentFolder() const
{
    if (!isMultiSegment())
        return {};
    if (upgradeIsIncompatible) {
        if (!isSafeRelativePath(storedRelativeSavePathVideoCache))
            return {};
        // Takes the folder part of the stored cache path: "old/7/3.tmp" gives "old/7". A name
        // without a slash, such as "3.tmp", gives an empty folder, since the only folder left
        // would be the download folder itself, and eraseCachedData removes the answer with all its
        // contents.
        const qsizetype slash = storedRelativeSavePathVideoCache.lastIndexOf(u'/');
        return slash > 0 ? storedRelativeSavePathVideoCache.left(slash) : QString();
    }
    if (!categoryID || !videoID)
        return {};
    // The same stem as the final file but without the extension, so the folder and the merged file
    // can lie side by side.
    return u"%1_%2"_s.arg(*categoryID).arg(*videoID);
}

QString DownloadTask::relativeDownloadPath() const
{
    if (!isMultiSegment())
        return relativeSavePathVideoFile();
    const QString folder = relativeSegmentFolder();
    if (folder.isEmpty())
        return {};
    // Although const, this method has an effect on disk: for a task with several segments it has
    // the segment folder made, so that the transfer can open its file there. The cache path and
    // toDictionary come through here too.
    DownloadDataManager::makeDirectoryWithBase(DownloadDataManager::downloadStoreBasePath(), folder, false);
    const int last = int(downloadURLs->size()) - 1;
    // An index past the end names the last segment: 5 with three addresses gives "2.mp4". The
    // bounds are in order because a task that gets this far has at least two addresses.
    return folder + u'/' + segmentFileNameAtIndex(std::clamp(currentSegmentIndex, 0, last));
}

QString DownloadTask::relativeSavePathVideoCache() const
{
    if (upgradeIsIncompatible)
        return isSafeRelativePath(storedRelativeSavePathVideoCache) ? storedRelativeSavePathVideoCache : QString();
    // The partial file sits beside its target: "12_345.mp4.tmp" for one file, "12_345/2.mp4.tmp"
    // for the third segment. With several segments the answer therefore moves along with
    // currentSegmentIndex.
    const QString target = relativeDownloadPath();
    return target.isEmpty() ? QString() : target + u'.' + QLatin1String(DownloadCacheFileExtension);
}

QString DownloadTask::segmentFileNameAtIndex(int index)
{
    return u"%1.mp4"_s.arg(index);
}

QString DownloadTask::absoluteInDownloadFolder(const QString& relative) const
{
    // Every absolute path of the task is built here, and for the thumbnail path this is the only
    // check. An empty relative path gives an empty answer, not the download folder, which matters
    // to the callers that delete.
    if (!isSafeRelativePath(relative))
        return {};
    return DownloadDataManager::downloadStoreBasePath() + u'/' + relative;
}

QString DownloadTask::savePathVideoFile() const
{
    return absoluteInDownloadFolder(relativeSavePathVideoFile());
}

QString DownloadTask::savePathVideoCache() const
{
    return absoluteInDownloadFolder(relativeSavePathVideoCache());
}

QString DownloadTask::savePathThumbnail() const
{
    return absoluteInDownloadFolder(relativeSavePathThumbnail);
}

quint64 DownloadTask::downloadedSize() const
{
    // A finished task answers the recorded size without looking at the disk.
    if (downloadState == DownloadTaskStateFinished)
        return totalSize;
    // With several segments the whole folder is measured, which covers the completed files as well
    // as the partial one; a task of one file has only its cache file to measure.
    if (isMultiSegment())
        return DownloadDataManager::caculateSizeOfPath(absoluteInDownloadFolder(relativeSegmentFolder()));
    return DownloadDataManager::caculateSizeOfPath(savePathVideoCache());
}

bool DownloadTask::isDownloadedDataIntact() const
{
    if (downloadState == DownloadTaskStateFinished) {
        const QString file = savePathVideoFile();
        return !file.isEmpty() && QFileInfo(file).isFile();
    }
    // An unfinished single file has no completed parts that could be missing, so there is nothing
    // to check.
    if (!isMultiSegment())
        return true;
    // The number of segments that have to be complete. During transfer it is the current index: at
    // 2, "0.mp4" and "1.mp4" must exist, and the segment in progress is not looked at. For merging
    // it is the whole list, and in the play information stage nothing is required yet.
    int n = 0;
    if (runningState == DownloadTaskRunningStateTransfer)
        n = currentSegmentIndex;
    else if (runningState == DownloadTaskRunningStateMerge)
        n = int(downloadURLs->size());
    else
        return true;
    const QString folder = absoluteInDownloadFolder(relativeSegmentFolder());
    // Without a folder the names below would start at the root of the file system. With n at 0 no
    // file is needed, so an empty folder path does no harm.
    if (n > 0 && folder.isEmpty())
        return false;
    for (int i = 0; i < n; ++i) {
        // Only the presence of a regular file is tested, not its size or content.
        if (!QFileInfo(folder + u'/' + segmentFileNameAtIndex(i)).isFile())
            return false;
    }
    return true;
}

void DownloadTask::eraseDownloadedData()
{
    // A running transfer is stopped before its files are removed, as it could otherwise go on
    // writing to them. The task is left in the paused state.
    if (downloadState == DownloadTaskStateDownloading)
        pause();
    eraseCachedData();
    if (photoAlbum && !photoAlbum->isEmpty())
        eraseAlbumPhotos();
    eraseTargetFile();
}

void DownloadTask::eraseCachedData()
{
    // The segment folder goes whole; a task of one file has none (its
    // folder would be the download folder itself).
    if (const QString folder = absoluteInDownloadFolder(relativeSegmentFolder()); !folder.isEmpty())
        QDir(folder).removeRecursively();
    // For a task of one file this is where the partial data lies, next to the final file.
    if (const QString cache = savePathVideoCache(); !cache.isEmpty())
        QFile::remove(cache);
}

void DownloadTask::eraseTargetFile()
{
    if (const QString file = savePathVideoFile(); !file.isEmpty())
        QFile::remove(file);
}

// ------------------------------------------------------------------ album detail and pictures

void DownloadTask::requestAlbumDetail()
{
    // hasAlbumInfo is set only by a usable answer and is stored with the task, so a failed request
    // can be repeated, while a restored task that has the detail does not ask again.
    if (!categoryID || *categoryID <= 0 || hasAlbumInfo)
        return;
    auto item = std::make_shared<VideoRequestItem>();
    // The callback uses a bare this, so the request is registered under the task's guard, the same
    // owner the destructor names when it cancels. The second callback does nothing, which leaves
    // title and poster as they were.
    item->setDelegateTarget(
        RequestOwner(guard()), [this](const ResponseItemPtr& response) { albumDetailAnswered(response); },
        [](const ResponseItemPtr&) {});
    item->subjectID = QString::number(*categoryID);
    m_albumDetailRequested = true;
    CategoryVideoExtend::requestCategoryVideoDetailWithRequestItem(DataCenter::sharedCenter(), item);
}

void DownloadTask::albumDetailAnswered(const ResponseItemPtr& response)
{
    const QVariant data = response ? response->responseDictionary().value(u"data"_s) : QVariant();
    // An answer without a "data" dictionary, or no answer at all, changes nothing, and
    // hasAlbumInfo stays false.
    if (data.typeId() != QMetaType::QVariantMap)
        return;
    const VideoAlbumInfo info(data.toMap());
    // Replaces the title and poster the task had. The video's title stands in for an empty album
    // title, and the general video picture for a missing poster in the device's format.
    categoryTitle = info.albumTitle.isEmpty() ? info.videoTitle : info.albumTitle;
    const bool tablet = platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
    defaultThumbnailURL = tablet ? info.bigVerImageUrl : info.bigHorImageUrl;
    if (defaultThumbnailURL.isEmpty())
        defaultThumbnailURL = info.bigVideoImageUrl;
    hasAlbumInfo = true;
}

void DownloadTask::downloadMusicAlbumPhotos()
{
    // An empty list must not start a round: the end is detected when the last loader reports, and
    // with no loader the downloading flag would stay set.
    if (isDownloadingPhotos || !photoAlbum || photoAlbum->isEmpty())
        return;
    isDownloadingPhotos = true;
    // Observation starts before any loader does, since a stored picture can report during the load
    // call itself. The handler ignores items this task does not own.
    auto token = std::make_shared<platform::ObserverToken>(platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(MAAlbumItemLoadImageDidFinishNotification), nullptr,
        [ref = guard().ref(), this](const platform::Notification& note) {
            if (ref.alive())
                albumItemLoadImageDidFinish(static_cast<const MAAlbumItem*>(note.object));
        }));
    // Has to be stored before loading begins: the handler resets it after the last picture, which
    // can happen while the loop below is still running.
    m_photoObserver = token;
    for (const QString& address : *photoAlbum)
        m_musicAlbumItems.push_back(std::make_unique<MAAlbumItem>(address));
    // Loading may answer at once for a stored picture; walk a copy of the list.
    std::vector<MAAlbumItem*> items;
    for (auto& item : m_musicAlbumItems)
        items.push_back(item.get());
    // Each report removes just the item it names, and the items live on the heap, so the pointers
    // still to be visited stay valid.
    for (MAAlbumItem* item : items)
        item->loadPictureWithPermanentDownload(true);
}

void DownloadTask::albumItemLoadImageDidFinish(const MAAlbumItem* item)
{
    // The item is compared by address and never dereferenced, so a report about a loader of
    // another task is simply dropped.
    const auto it = std::find_if(m_musicAlbumItems.begin(), m_musicAlbumItems.end(),
                                 [item](const auto& own) { return own.get() == item; });
    if (it == m_musicAlbumItems.end())
        return;
    m_musicAlbumItems.erase(it);
    // The list doubles as the count of pictures still to come: with three pictures, the first two
    // reports return here and the third ends the round. The result of a load is not examined, so
    // didDownloadPhotos says that all loaders have reported, not that every picture was stored.
    if (!m_musicAlbumItems.empty())
        return;
    m_photoObserver.reset();
    isDownloadingPhotos = false;
    didDownloadPhotos = true;
}

void DownloadTask::eraseAlbumPhotos()
{
    if (isDownloadingPhotos) {
        for (auto& item : m_musicAlbumItems)
            item->cancelLoad();
    }
    if (!photoAlbum)
        return;
    // Pictures are removed by address from a shared cache, so an address that two tasks have in
    // common is gone for both.
    for (const QString& address : *photoAlbum)
        PermanentDataCache::sharedCache().removeCachedDataForURL(QUrl(address));
}

// ------------------------------------------------------------------ speed meter

void DownloadTask::fireCalculatingSpeed()
{
    auto& scheduler = platform::Scheduler::shared();
    // A second start replaces the running timer; without the cancel, two timers would tick and
    // split the byte count between them.
    if (m_speedTimer)
        scheduler.cancel(m_speedTimer);
    // The first measuring window opens now; otherwise the first tick would divide by the time
    // since 0.
    m_lastDateForCalculateSpeed = scheduler.now();
    m_speedTimer = scheduler.schedule(0.5, [this] { triggerTimerForCalculateSpeed(); }, guard().ref(), 0.5);
}

void DownloadTask::triggerTimerForCalculateSpeed()
{
    const double now = platform::Scheduler::shared().now();
    // Divides by the time that really passed because a tick can come late: 300000 bytes in 0.75
    // seconds give 400000 per second, where an assumed half second would give 600000. If no time
    // has passed, the speed is 0 and the division is avoided.
    const double seconds = now - m_lastDateForCalculateSpeed;
    downloadedBytesPerSecond = seconds > 0 ? quint64(double(downloadedBytesForCalculateSpeed) / seconds) : 0;
    // The counter and the start time move on together; if one stayed behind, the next tick would
    // mix bytes of one window with the length of another.
    downloadedBytesForCalculateSpeed = 0;
    m_lastDateForCalculateSpeed = now;
}

void DownloadTask::stopCalculatingSpeed()
{
    if (m_speedTimer)
        platform::Scheduler::shared().cancel(m_speedTimer);
    // 0 stands for no timer and is what isCalculatingSpeed tests. Calling this without a running
    // timer only clears the figures, so pause and the destructor need not ask first.
    m_speedTimer = 0;
    downloadedBytesForCalculateSpeed = 0;
    downloadedBytesPerSecond = 0;
    m_lastDateForCalculateSpeed = 0;
}
