#pragma once
// What the player engine asks of the subsystems built beside or above it:
// the user centre, the local play-position store, the downloads, the carrier
// free-traffic service, the playback tracker, the stream cache's preload and
// the shared player screen. Each is a small interface whose base class gives
// the neutral answer (no user, no records, no downloads, addresses used
// unchanged, nothing tracked, nothing preloaded). Each is a slot of the
// services root (platform/foundation/Services.h): the application installs
// the implementations it has, tests install doubles.
//
// Owned by the main thread: installed and read there only.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/VideoPlayer/CarrierSubscribeState.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "platform/foundation/Services.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

// The user centre's login and logout broadcasts, by the names the player uses.
inline constexpr const char* kUserLoginNotification = kQVUserLoginNotification;
inline constexpr const char* kUserLogoutNotification = kQVUserLogoutNotification;
// The carrier service's answer for one address: userInfo "orignUrl",
// "finalUrl" (absent on failure) and "failedReason".
inline constexpr const char* kNotificationMobilePhoneUpdateChinaUnicomUrlFinishNotification =
    "kNotificationMobilePhoneUpdateChinaUnicomUrlFinishNotification";
// A download changed state: userInfo "DownloadTaskNotificationKey" holds the task.
inline constexpr const char* kDownloadTaskStatusDidUpdatedNotification = "DownloadTaskStatusDidUpdatedNotification";
inline constexpr const char* kDownloadTaskNotificationKey = "DownloadTaskNotificationKey";
// The stream cache has fetched the last segment of the playing video.
inline constexpr const char* kQVPlayingVideoSourceDidLoadTheLastTSNotification =
    "QVPlayingVideoSourceDidLoadTheLastTSNotification";

// The account part of the user centre.
class QMPlayerUserCenter {
public:
    virtual ~QMPlayerUserCenter() = default;
    virtual bool currentUserIsValid() const { return false; }
    // The passport of the logged-in user; empty without one.
    virtual QString currentUserPassport() const { return {}; }
    // The uid of the logged-in user; empty without one.
    virtual QString currentUserUid() const { return {}; }
    virtual bool currentUserIsVip() const { return false; }
    // Adds a play record to the user's play history.
    virtual void addHistoryRecord(const QVariantMap& record) { Q_UNUSED(record); }
};

// The local play-position store: per album the play records of its videos,
// most recent first ("video playId", "videoPlayTimeLength", "videoQuality",
// "playOrder", "video play ended").
class QMPlayerPlayHistoryStore {
public:
    virtual ~QMPlayerPlayHistoryStore() = default;
    virtual std::optional<QVariantList> getLocalHistoryByAid(int aid) const
    {
        Q_UNUSED(aid);
        return std::nullopt;
    }
    virtual void saveLocalHistoryByAid(int aid, int playOrder, float timeLength, int quality, bool ended, int vid)
    {
        Q_UNUSED(aid); Q_UNUSED(playOrder); Q_UNUSED(timeLength); Q_UNUSED(quality); Q_UNUSED(ended); Q_UNUSED(vid);
    }
};

// What the player needs to know of one download task.
struct QMPlayerDownloadTaskFacts {
    int downloadState = 0; // 5 finished
    int categoryID = 0;    // the album id
    QVariantMap videoDetailDictionary; // the video in the shape VideoItem reads
};

// The downloads.
class QMPlayerDownloads {
public:
    virtual ~QMPlayerDownloads() = default;
    // The file of a finished download of that vid in any quality (its quality
    // through `quality`); empty when none.
    virtual QString downloadedFilePathByVideoID(int vid, int* quality) const
    {
        Q_UNUSED(vid);
        if (quality)
            *quality = 0;
        return {};
    }
    // The file only when the download has exactly that quality.
    virtual QString downloadedFilePathByVideoIDAndQuality(int vid, int quality) const
    {
        Q_UNUSED(vid); Q_UNUSED(quality);
        return {};
    }
    // Whether a task of that vid exists in any state.
    virtual bool hasDownloadTaskForVideoID(int vid) const
    {
        Q_UNUSED(vid);
        return false;
    }
    // The finished tasks of an album sorted by play order.
    virtual QList<QMPlayerDownloadTaskFacts> getCompletedDownloadTasksByCategoryID(int aid, bool ascending) const
    {
        Q_UNUSED(aid); Q_UNUSED(ascending);
        return {};
    }
    // The task carried by a download-state notification.
    virtual std::optional<QMPlayerDownloadTaskFacts> taskFromNotification(const QVariantMap& userInfo) const
    {
        Q_UNUSED(userInfo);
        return std::nullopt;
    }
    // Makes a task for the video in that definition and adds it: 0 added,
    // 1 already listed, 2 the list is full, 6 refused on cellular.
    virtual int addDownloadTask(const VideoAlbumPtr& album, int quality, const VideoItemPtr& video)
    {
        Q_UNUSED(album); Q_UNUSED(quality); Q_UNUSED(video);
        return 6;
    }
    // The user text of an add-download result code.
    virtual QString getDownloadRemindStrByErrorcode(int code, const QString& title) const
    {
        Q_UNUSED(code);
        return title;
    }
};

// What the carrier service does with an address: uses it unchanged, asks for
// the free-traffic address (the answer notification follows), has that
// address cached, or has an empty one cached.
enum class CarrierUrlWait { Unchanged = 0, Requested = 1, CachedReady = 2, CachedEmpty = 3 };

// The carrier free-traffic service. Until it is started every address is
// used unchanged.
class QMPlayerCarrierService {
public:
    virtual ~QMPlayerCarrierService() = default;
    virtual bool shouldRequestCUUrl() const { return false; }
    virtual CarrierUrlWait judgeToWaitChinaUnicomUrlNotificationWithUrl(const QString& url, const QString& title)
    {
        Q_UNUSED(url); Q_UNUSED(title);
        return CarrierUrlWait::Unchanged;
    }
    virtual QString getCachedFinalUrlByOriUrl(const QString& url) const
    {
        Q_UNUSED(url);
        return {};
    }
    virtual void removeCachedFinalUrlForUrl(const QString& url) { Q_UNUSED(url); }
    // Posts the answer notification (object none).
    virtual void postUpdateUrlFinishNotification(const QString& url, const QString& finalUrl, int failedReason);
    virtual void showPlayCUUrlWeakTip() {}
    // The tip that a download uses the free-traffic address.
    virtual void showDownloadCUUrlWeakTip() {}
    virtual void showEnterPersonalCenterToSubscribeWeakTip() {}
    // The subscriber's package (not subscribed without a known phone).
    virtual CarrierSubscribeState mobilePhoneSubscribeState() const { return CarrierSubscribeState::NotSubscribed; }
};

// The playback tracker of the shared player.
class QMPlayerTracking {
public:
    virtual ~QMPlayerTracking() = default;
    virtual void videoPlayerLifecycleStep(int step) { Q_UNUSED(step); }
    virtual void videoPlayerStateVV() {}
};

// The stream cache's preload of the next episode, and whether playback goes
// through the on-device server.
class QMPlayerStreamPreloader {
public:
    virtual ~QMPlayerStreamPreloader() = default;
    virtual bool shouldLoadVideoByLocalService() const { return false; }
    virtual void addPreloadPlayingTaskWithVid(int vid, int quality, const QString& url)
    {
        Q_UNUSED(vid); Q_UNUSED(quality); Q_UNUSED(url);
    }
    virtual void removePreloadTask() {}
};

// The shared player screen, as far as the engine drives it.
class QMPlayerScreen {
public:
    virtual ~QMPlayerScreen() = default;
    virtual void pauseSharedPlayer() {}
};
