#pragma once
// The state of one play request: the album to play from, the playerType bits
// saying where the request came from, the requesting page's userInfo and the
// item of the video being played. It turns "the current, next or previous
// episode" into an item whose address can be played now: it loads the album
// information and the video, renews expired addresses with a video detail
// request, fetches the member key of fee albums for a logged-in user, waits
// for the carrier's free-traffic address on a cellular network and asks the
// user before playing over one. It never calls the player screen: it posts
// notifications whose object is the manager, and the screen reads its fields.
// It also resolves the next episode ahead of time (preload), switches a
// downloaded album to its on-line album and to a related album
// (QMPlayerVideoManager+Episodes.cpp).
//
// Make managers with create<T>() so that they live in a shared pointer; the
// album holds the manager as an observer without keeping it.
//
// Owned by the main thread: every operation and callback runs there.
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/VideoPlayer/QMPlayerTypeBits.h"
#include "modules/VideoPlayer/QMPlayerVideoItem.h"
#include "modules/VideoPlayer/VideoAlbum+VideoPlayer.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <QList>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <vector>

// Notifications of the manager (object: the manager unless said otherwise).
inline constexpr const char* QMPlayerVideoManagerVideoItemDataFinishedNotification =
    "QMPlayerVideoManagerVideoItemDataFinishedNotification";
inline constexpr const char* QMPlayerVideoManagerNotificationNameVideoSeriesUpdateFinished =
    "QMPlayerVideoManagerNotificationNameVideoSeriesUpdateFinished";
inline constexpr const char* QMPlayerVideoManagerVideoItemDefinitionFinishedNotification =
    "QMPlayerVideoManagerVideoItemDefinitionFinishedNotification";
inline constexpr const char* QMPlayerVideoManagerCategoryInfoRequestFinished =
    "QMPlayerVideoManagerCategoryInfoRequestFinished";
inline constexpr const char* QMPlayerVideoManagerVIPVideoAuthenticationSucceedNotification =
    "QMPlayerVideoManagerVIPVideoAuthenticationSucceedNotification";
// Object: the downloaded album.
inline constexpr const char* QMPlayerVideoManagerUpdateLocalVideoAlbumNotification =
    "QMPlayerVideoManagerUpdateLocalVideoAlbumNotification";

// userInfo keys of a play request.
inline constexpr const char* kUserInfoKeyPlayerSourceID = "kUserInfoKeyPlayerSourceID";
inline constexpr const char* kUserInfoKeyTmpPlayerSourceID = "kUserInfoKeyTmpPlayerSourceID";
inline constexpr const char* kUserInfoKeyInitialPlayTime = "kUserInfoKeyInitialPlayTime";
inline constexpr const char* kUserInfoKeyFindResumeIndexPath = "kUserInfoKeyFindResumeIndexPath";
inline constexpr const char* kUserInfoKeyPlayerPreID = "kUserInfoKeyPlayerPreID";


// Why an address check runs.
enum QMPlayerAuthenticationType {
    QMPlayerAuthenticationNone = 0,
    QMPlayerAuthenticationLoad = 1,
    QMPlayerAuthenticationPlayback = 2,
    QMPlayerAuthenticationNetworkChange = 3,
    QMPlayerAuthenticationLogin = 4,
    QMPlayerAuthenticationDefault = 5,
};

inline constexpr int kVideoItemInfoRetryIdle = 2147483647;

class QMPlayerVideoManager : public VideoAlbumObserver,
                             public platform::Guarded,
                             public std::enable_shared_from_this<QMPlayerVideoManager> {
public:
    // A manager of that class, initialised with the album (null for a plain one).
    template <class T = QMPlayerVideoManager>
    static std::shared_ptr<T> create(const VideoAlbumPtr& album, int playerType = QMPlayerTypeOnline,
                                     const QVariantMap& userInfo = {})
    {
        auto manager = std::make_shared<T>();
        auto* base = static_cast<QMPlayerVideoManager*>(manager.get());
        base->registerNotification();
        if (album)
            base->initWithAlbum(album, playerType, userInfo);
        return manager;
    }

    // A plain manager; use create() to have one that works.
    QMPlayerVideoManager();

    ~QMPlayerVideoManager() override;
    QMPlayerVideoManager(const QMPlayerVideoManager&) = delete;
    QMPlayerVideoManager& operator=(const QMPlayerVideoManager&) = delete;

    // ------------------------------------------------------------ loading
    void loadPlayerItemWithVideoOrder(int order) { loadPlayerItemWithVideoOrder(order, 0); }
    void loadPlayerItemWithVideoOrder(int order, int loadVideoType);
    void loadPlayerItemWithVideoID(int vid);
    // YES when the deployed item can be played now; NO when a request was
    // started whose answer continues the work.
    bool checkDeployedVideoURLAvailable(double seconds, int authenticationType);
    bool checkDeployedVideoURLAvailable(double seconds)
    {
        return checkDeployedVideoURLAvailable(seconds, QMPlayerAuthenticationDefault);
    }
    void cancelCurrentRequest();
    virtual void playerManagerWillTerminate();

    // ------------------------------------------------------------ questions
    int playerType();
    void setPlayerType(int bits) { m_playerType = bits; }
    bool isLiveVideo() const { return m_playerType & QMPlayerTypeLive; }
    bool isLocalVideo() const;
    bool isVIPVideo() const;
    bool isAuthenticatedVideo() const;
    bool isCarrierCooperationVideo() const;
    // Shows the region alert and answers NO for a region-limited video.
    bool isPlayabelVideo() const;
    std::optional<QList<int>> playableDefinitionsList() const;
    int defaultDefinitionType() const;
    void setUserInfoValue(const QVariant& value, const QString& key);
    void handleActionSourceData(const QString& text);

    // ------------------------------------------------------------ subclass hooks
    virtual float playbackHistoryTimeForVideo(const QMPlayerVideoItemPtr& item);
    virtual int findResumePlayRecordingVideo();
    virtual QMPlayerVideoItemPtr generateVideoItemWithBaseVideo(const VideoItemPtr& record);

    // ------------------------------------------------------------ episodes
    // A contest request (play type 0x100) has no episode before or after its
    // song and no related album.
    bool haveNextVideo() const;
    bool havePreviousVideo() const;
    bool isSeriesVideo() const;
    bool haveNextVideoAlbum();
    bool isDownloadableVideo() const;
    void currentVideoWillPlaybackEnd();
    void shouldBeginToPreloadNextVideo();
    void haveGotPreloadVideoInfo(const QMPlayerVideoItemPtr& item);
    void loadOnlineVideoAlbumForLocalVideoAlbum();
    void loadRecommendVideoAlbum();
    void shouldUpdateLocalVideoAlbum(const platform::Notification& note);

    // ------------------------------------------------------------ album observer
    bool videoAlbumShouldClearVideoItems(VideoAlbum&) override { return false; }
    bool videoAlbumShouldCancelFindIndexPathForVid(VideoAlbum&, int) override { return false; }

    // ------------------------------------------------------------ fields
    const QMPlayerVideoItemPtr& currentVideoItem() const { return m_currentVideoItem; }
    void setCurrentVideoItem(const QMPlayerVideoItemPtr& item) { m_currentVideoItem = item; }
    const QMPlayerVideoItemPtr& preloadVideoItem() const { return m_preloadVideoItem; }
    void setPreloadVideoItem(const QMPlayerVideoItemPtr& item) { m_preloadVideoItem = item; }
    // The current item while loading for play, the preload item while preloading.
    QMPlayerVideoItemPtr deployedVideoItem() const;
    void setDeployedVideoItem(const QMPlayerVideoItemPtr& item);
    const VideoAlbumPtr& videoAlbum() const { return m_videoAlbum; }
    void setVideoAlbum(const VideoAlbumPtr& album);
    const VideoAlbumPtr& freshVideoAlbum() const { return m_freshVideoAlbum; }
    void setFreshVideoAlbum(const VideoAlbumPtr& album);
    const QVariantMap& userInfo() const { return m_userInfo; }

    int authenticationRquestType = 0;
    int authenticationRequestID = 0;
    int videoDetailInfoRequestID = 0;
    int videoItemInfoRetryTimes = kVideoItemInfoRetryIdle;
    bool isPausedByCarrierSubscribe = false;
    bool shouldGetHistoryPlaybackTime = true;
    bool shouldOpenVideoPlayer = true;
    float videoInitialPlayTime = kPlayerTimeUnset;
    int loadVideoType = 0;

protected:
    // Stores the bits, album and userInfo and finds the episode to resume.
    virtual void initWithAlbum(const VideoAlbumPtr& album, int playerType, const QVariantMap& userInfo);
    virtual void registerNotification();
    // Posts on a later pass of the main loop (object: this manager).
    void postLater(const char* name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void fillAlbumInfoForVideoItem(const QMPlayerVideoItemPtr& item);
    // Drops every observation (teardown).
    void removeObservers() { m_observers.clear(); }
    std::vector<platform::ObserverToken> m_observers;

private:
    bool playsOneContestant() const;
    void loadAlbumVideo(int order);
    void videoLoadAnswered(int order, int startVid, const VideoItemPtr& record, bool success);
    bool checkCarrierCooperationVideoURLAvailable();
    void requestVideoDetailInfo(const QMPlayerVideoItemPtr& item);
    void videoDetailInfoRequestFinished(const ResponseItemPtr& response);
    bool shouldRequestVIPAuthInfo();
    void vipAuthInfoAnswered(const ResponseItemPtr& response, bool success);
    void checkNetworkStateWithCompletion(std::function<void()> proceed);
    void playerVideoURLStateCompleteCheck();
    void callbackPlayerVideoRequest();
    void playerVideoItemDidPrepared(const QMPlayerVideoItemPtr& item);
    void carrierUrlAnswered(const platform::Notification& note);
    void networkStateChanged();
    void userDidLogin();
    void cancelRequestID(int& id);
    // Moves this manager's observation from the album in `field` to `album`.
    void replaceAlbum(VideoAlbumPtr& field, const VideoAlbumPtr& album, const VideoAlbumPtr& other);
    // The guarded pointer to this manager that callbacks capture.
    platform::GuardedPtr<QMPlayerVideoManager> weakSelf() { return platform::GuardedPtr<QMPlayerVideoManager>(this); }

    int m_playerType = QMPlayerTypeOnline;
    QMPlayerVideoItemPtr m_currentVideoItem;
    QMPlayerVideoItemPtr m_preloadVideoItem;
    VideoAlbumPtr m_videoAlbum;
    VideoAlbumPtr m_freshVideoAlbum;
    QVariantMap m_userInfo;
    std::recursive_mutex m_handOverLock;
};

using QMPlayerVideoManagerPtr = std::shared_ptr<QMPlayerVideoManager>;
