/*
 * Connects the tablet's playback with the play history, the user centre and the downloads. Saving
 * a record builds one dictionary from the item and its album, sends it to the user centre and
 * passes selected values to the local store, which later answers which episode to resume and
 * where. Three flags gather what happened during play; categoryVideoPlayFinished posts them and
 * clears them. It runs after a saved record, on the inline notification and at termination.
 */
#include "Class/VideoPlayer/QMPlayerVideoManager_iPad.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/Scheduler.h"

#include <QDateTime>
#include <QLocale>

namespace {

QString text(const char* name)
{
    return QString::fromLatin1(name);
}

// Gives 0 for a missing album, so a test for an id above 0 also covers the null case.
int albumID(const VideoAlbumPtr& album)
{
    return album ? album->aid : 0;
}

} // namespace

QMPlayerVideoManager_iPad::~QMPlayerVideoManager_iPad()
{
    // Done while this class's part still exists, because the inline observer calls its methods.
    removeObservers();
}

void QMPlayerVideoManager_iPad::registerNotification()
{
    QMPlayerVideoManager::registerNotification();
    // The observer holds a guarded pointer, which it must test, as the notification may arrive
    // when the manager is gone.
    const auto self = platform::GuardedPtr<QMPlayerVideoManager_iPad>(this, guard().ref());
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        text(QMVideoPlayerDidEnterInlineNotification), nullptr, [self](const platform::Notification&) {
            auto* m = self.get();
            if (m && albumID(m->videoAlbum()) > 0)
                m->categoryVideoPlayFinished(m->videoAlbum()->aid);
        }));
}

void QMPlayerVideoManager_iPad::playerManagerWillTerminate()
{
    QMPlayerVideoManager::playerManagerWillTerminate();
    if (albumID(videoAlbum()) > 0)
        categoryVideoPlayFinished(videoAlbum()->aid);
}

QMPlayerVideoItemPtr QMPlayerVideoManager_iPad::generateVideoItemWithBaseVideo(const VideoItemPtr& record)
{
    if (!record)
        return nullptr;
    // Items are created as the tablet type because savedPlayRecord casts to it to reach
    // playRecordInfo.
    return std::make_shared<QMPlayerVideoItem_iPad>(record);
}

int QMPlayerVideoManager_iPad::findResumePlayRecordingVideo()
{
    // Only the first record counts. No records, or a first entry that is not a map, gives the
    // unset value.
    const auto records = platform::service<QMPlayerPlayHistoryStore>()->getLocalHistoryByAid(albumID(videoAlbum()));
    if (!records || records->isEmpty() || records->first().typeId() != QMetaType::QVariantMap)
        return int(kPlayerTimeUnset);
    return int(Shortcuts::integerForKey(records->first().toMap(), QStringLiteral("video playId")));
}

// The first record with the item's vid decides. One marked as ended gives 0, so play starts over;
// an unfinished one with length 120 gives 120; a missing or negative length gives the unset value.
float QMPlayerVideoManager_iPad::playbackHistoryTimeForVideo(const QMPlayerVideoItemPtr& item)
{
    if (!item || item->aid < 1 || item->vid < 1)
        return kPlayerTimeUnset;
    const auto records = platform::service<QMPlayerPlayHistoryStore>()->getLocalHistoryByAid(albumID(videoAlbum()));
    if (!records)
        return kPlayerTimeUnset;
    for (const QVariant& entry : *records) {
        const QVariantMap record = entry.toMap();
        if (Shortcuts::integerForKey(record, QStringLiteral("video playId")) != item->vid)
            continue;
        if (!record.contains(QStringLiteral("video play ended")))
            return kPlayerTimeUnset;
        if (Shortcuts::boolForKey(record, QStringLiteral("video play ended")))
            return 0;
        if (!record.contains(QStringLiteral("videoPlayTimeLength")))
            return kPlayerTimeUnset;
        const float length = Shortcuts::floatForKey(record, QStringLiteral("videoPlayTimeLength"));
        return length < 0 ? kPlayerTimeUnset : length;
    }
    return kPlayerTimeUnset;
}

bool QMPlayerVideoManager_iPad::shouldRecordPlayInfo(const QMPlayerVideoItemPtr& item)
{
    if (!item || item->aid < 1)
        return false;
    // The player type is a set of bits, and any one of these is enough to prevent recording.
    constexpr int kNotRecorded = QMPlayerTypeLive | QMPlayerTypePushMessage | QMPlayerTypeWebOnly
                                 | QMPlayerTypeActivityPage | QMPlayerTypeSingingContest;
    return !(playerType() & kNotRecorded);
}

// Works on a copy and overwrites equal keys. Without album information the dictionary comes back
// unchanged.
QVariantMap QMPlayerVideoManager_iPad::fillAlbumRecordInfo(const QVariantMap& dictionary) const
{
    QVariantMap record = dictionary;
    const auto album = videoAlbum();
    if (album && album->albumInfo) {
        const auto& info = *album->albumInfo;
        record.insert(QStringLiteral("video cate code"), info.cateCode);
        record.insert(QStringLiteral("title"), info.albumTitle);
        record.insert(QStringLiteral("verPicUrl"), info.bigVerImageUrl);
        record.insert(QStringLiteral("horBigPic"), info.bigHorImageUrl);
        record.insert(QStringLiteral("picUrl"), info.bigVideoImageUrl);
        record.insert(QStringLiteral("tvIsFee"), info.fee);
    }
    return record;
}

QVariantMap QMPlayerVideoManager_iPad::savedPlayRecord(const QMPlayerVideoItemPtr& item, int finishedReason,
                                                       int playbackTime) const
{
    const auto* tablet = dynamic_cast<const QMPlayerVideoItem_iPad*>(item.get());
    // A null item or one of another type falls back to a default-constructed item, so the record
    // still has its basic keys.
    QVariantMap record = fillAlbumRecordInfo(tablet ? tablet->playRecordInfo() : QMPlayerVideoItem_iPad().playRecordInfo());
    record.insert(QStringLiteral("videoPlayEnd"), finishedReason);
    record.insert(QStringLiteral("videoPlayTimeLength"), playbackTime);
    // The fixed locale keeps the text independent of the system language, and the time comes from
    // the shared scheduler's clock.
    record.insert(QStringLiteral("videoViewTime"),
                  QLocale(QStringLiteral("zh_CN"))
                      .toString(platform::Scheduler::shared().currentDate(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return record;
}

void QMPlayerVideoManager_iPad::saveVideoPlayRecord(const QMPlayerVideoItemPtr& item, int finishedReason,
                                                    int playbackTime)
{
    // Nothing is saved or posted on this path, and the event flags keep their values for a later
    // call.
    if (finishedReason == 999 || !shouldRecordPlayInfo(item))
        return;
    const QVariantMap record = savedPlayRecord(item, finishedReason, playbackTime);
    platform::service<QMPlayerUserCenter>()->addHistoryRecord(record);
    const int playOrder = int(Shortcuts::integerForKey(record, QStringLiteral("playOrder")));
    // The values are read back from the finished record, so both destinations agree. A play order
    // below 2 is stored as 1: 0 becomes 1, while 5 stays 5. Only end code 1 marks the video as
    // ended.
    platform::service<QMPlayerPlayHistoryStore>()->saveLocalHistoryByAid(
        int(Shortcuts::integerForKey(record, QStringLiteral("video aid"))), playOrder < 2 ? 1 : playOrder,
        float(playbackTime), int(Shortcuts::integerForKey(record, QStringLiteral("videoQuality"))),
        finishedReason == 1, int(Shortcuts::integerForKey(record, QStringLiteral("video playId"))));
    categoryVideoPlayFinished(item->aid);
}

void QMPlayerVideoManager_iPad::categoryVideoPlayFinished(int aid)
{
    // The flags are put into the notification before they are cleared, so each event is reported
    // once. Without an album nothing is posted, yet the flags are still cleared.
    if (videoAlbum()) {
        platform::NotificationCenter::defaultCenter().post(
            text(QMPlayerVideoManagerNotificationVideoStateDidChange), this,
            {{QStringLiteral("the video is downloaded in player"), happenDownloadEvent},
             {QStringLiteral("the video favourite status changed in player"), happenFavouriteEvent},
             {QStringLiteral("the video is subscribe status changed in player"), happenSubscribeEvent},
             {text(QMPlayerVideoManagerNotificationKeyAlbumeID), aid}});
    }
    happenDownloadEvent = false;
    happenFavouriteEvent = false;
    happenSubscribeEvent = false;
}

bool QMPlayerVideoManager_iPad::downloadVideo(const QMPlayerVideoItemPtr& item)
{
    if (!item)
        return false;
    const auto downloads = platform::service<QMPlayerDownloads>();
    const int code = downloads->addDownloadTask(videoAlbum(), item->currentVideoDefinition(), item->originVideo);
    // Any code but 0 is a refusal: its text is shown and the flag stays as it was, so no download
    // is reported.
    if (code != 0) {
        auto* alert = new M9AlertView(QString(), downloads->getDownloadRemindStrByErrorcode(code, item->videoTitle));
        alert->addButtonWithTitle(QStringLiteral("好的"));
        alert->show();
        return false;
    }
    // Remembered until the next categoryVideoPlayFinished, which passes it on to the observers.
    happenDownloadEvent = true;
    return true;
}

bool QMPlayerVideoManager_iPad::isVideoItemDownloadable(int) const
{
    // The argument is ignored; the answer depends on the album alone and is the same for every
    // episode.
    return videoAlbum() && videoAlbum()->canBeDownLoaded();
}
