/*
 * Converts in both directions between the album model and download tasks, and finds the files of
 * finished downloads. On the way in, a task is filled from the video, with the album's details
 * supplying pictures and titles where they exist. On the way out, the download manager is asked
 * for the finished tasks of the same category, and their dictionaries are turned back into album
 * and video objects. Missing album details are tolerated throughout, but a missing album, video or
 * task ends the conversion with a null result.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadAdapter.h"

#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QFileInfo>

namespace {

// The order of the arguments is the order of preference; if all are empty, so is the answer.
QString downloadAdapterFirstNonEmpty(std::initializer_list<QString> texts)
{
    for (const QString& text : texts) {
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace

DownloadTaskPtr DownloadAdapter::getDownloadTaskWithVideoAlbum(const VideoAlbumPtr& album, int videoQuality,
                                                               const VideoItemPtr& videoItem)
{
    if (!album)
        return nullptr;
    // An explicitly given video wins over the album's current one.
    const VideoItemPtr video = videoItem ? videoItem : album->currVideoItem();
    if (!video)
        return nullptr;
    const VideoAlbumInfoPtr info = album->albumInfo;
    auto task = DownloadTask::create();
    task->thumbnailURL = downloadAdapterFirstNonEmpty(
        {video->bigVideoImageUrl, video->videoSourceImageUrl, video->bigHorImageUrl, video->bigVerImageUrl});
    // The album's pictures are used only when the video has none of its own, again with the
    // horizontal one first.
    if (task->thumbnailURL.isEmpty() && info)
        task->thumbnailURL = downloadAdapterFirstNonEmpty({info->bigHorImageUrl, info->bigVerImageUrl});
    // Prefers the album's vertical picture even when the video supplied the thumbnail; otherwise
    // it repeats the thumbnail, which may itself be empty.
    task->defaultThumbnailURL = info && !info->bigVerImageUrl.isEmpty() ? info->bigVerImageUrl : task->thumbnailURL;
    task->categoryID = album->aid;
    task->videoID = video->vid;
    task->videoTypeID = album->cid();
    task->videoPlayOrder = video->playOrder;
    task->originalM3u8UrlString = video->originalM3u8UrlString;
    task->superM3u8UrlString = video->superM3u8UrlString;
    task->highM3u8UrlString = video->highM3u8UrlString;
    task->mediumM3u8UrlString = video->mediumM3u8UrlString;
    task->lowMp4UrlString = video->lowMp4UrlString;
    task->videoDescription = video->videoDescription;
    task->videoHeadTimeLength = double(video->videoHeaderTime);
    task->videoTailTimeLength = double(video->videoTailTime);
    // Subtypes 0 and 1 do not count as trailers, while 2, for example, does. Without album details
    // the task is never marked as one.
    task->isTrailer = info && info->videoSubType != 0 && info->videoSubType != 1;
    // The album's code is text, also when the service sent it as a number.
    task->cateCode = album->cateCode().isNull() ? QStringLiteral("") : album->cateCode();
    task->videoDefinition = videoQuality;
    task->videoTitle = video->videoTitle;
    // The album's title comes first, then the title in the album details unless this is a
    // single-video album, and last the video's own title. The flag records whether the title came
    // from the album details, so it is false only in the last case.
    if (info && !info->albumTitle.isEmpty()) {
        task->categoryTitle = info->albumTitle;
        task->hasAlbumInfo = true;
    } else if (info && !info->videoTitle.isEmpty() && !album->isSingleVideoAlbum()) {
        task->categoryTitle = info->videoTitle;
        task->hasAlbumInfo = true;
    } else {
        task->categoryTitle = video->videoTitle;
        task->hasAlbumInfo = false;
    }
    task->isSerial = album->hasMultipleVideoItems() && !task->shouldShowAsSingalVideo();
    task->score = info ? info->score : 0;
    // Both the pointer and the list are checked, so a task without pictures keeps its initial
    // photo album.
    if (video->musicAlbumPics && !video->musicAlbumPics->isEmpty())
        task->photoAlbum = *video->musicAlbumPics;
    // A null length leaves the task's initial value in place instead of overwriting it with a
    // converted one.
    if (!video->timeLength.isNull())
        task->videoTimeLength = double(Shortcuts::integerValue(video->timeLength));
    return task;
}

std::shared_ptr<LocalVideoAlbum> DownloadAdapter::getVideoAlbumWithDownloadTask(const DownloadTaskPtr& task)
{
    if (!task)
        return nullptr;
    // The category identifier is optional. Without one no lookup is made, and the resulting album
    // has details but no videos.
    const DownloadTaskList finished = task->categoryID
        ? DownloadManager::sharedInstance().getCompletedDownloadTasksByCategoryID(*task->categoryID)
        : DownloadTaskList();
    // The number of finished downloads goes into the album's dictionary, so the lookup has to come
    // first.
    auto info = std::make_shared<VideoAlbumInfo>(task->toCategoryVideoDict(int(finished.size())));
    VideoItemList items;
    for (const auto& done : finished)
        items.append(std::make_shared<VideoItem>(done->toVideoDetailDictionary()));
    return LocalVideoAlbum::videoAlbumWithLocalAlbumInfo(info, items);
}

QUrl PlayDownloadVideo::getDownloadedVideoUrl(const QString& vid, int videoQuality) const
{
    const QString path = DownloadManager::sharedInstance().downloadedFilePathByVideoIDAndQuality(
        Shortcuts::integerValue(vid), videoQuality);
    // The download record can name a file that has since been removed, so the disk is checked too;
    // isFile() also turns down a folder of that name.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    return QUrl::fromLocalFile(path);
}
