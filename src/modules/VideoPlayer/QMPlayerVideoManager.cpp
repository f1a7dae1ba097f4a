// The play request: loading an item, checking and renewing its address, the
// member key, the carrier address, the cellular question and the hand-over
// to the player screen.
#include "modules/VideoPlayer/QMPlayerVideoManager.h"

#include "modules/DataCenter/DataCenter/DataCenter+CategoryVideoExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+PlayerExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "modules/VideoPlayer/ActionSourceData.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "modules/VideoPlayer/VideoAlbum+VideoPlayer.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/NetworkMonitor.h"

namespace {

const QString kCellularToast = QStringLiteral("将使用3G/2G网络为您播放视频");

ConfigurationCenter& config()
{
    return ConfigurationCenter::sharedCenter();
}

platform::NetworkStatus networkStatus()
{
    return platform::NetworkMonitor::shared().currentReachabilityStatus();
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

QMPlayerVideoManager::QMPlayerVideoManager()
{
    // A source id is present from the start; initWithAlbum replaces the whole map, this entry
    // included.
    m_userInfo.insert(key(kUserInfoKeyPlayerSourceID), QStringLiteral("0"));
}

QMPlayerVideoManager::~QMPlayerVideoManager()
{
    // The observers go first, so that no notification reaches a manager that is half taken down.
    // The next line drops a retry that videoLoadAnswered may have scheduled.
    m_observers.clear();
    platform::cancelPreviousPerformRequests(this);
    cancelRequestID(authenticationRequestID);
    cancelRequestID(videoDetailInfoRequestID);
    if (m_videoAlbum)
        m_videoAlbum->removeObserver(this);
    // Both fields may hold the same album, which the lines above have already left.
    if (m_freshVideoAlbum && m_freshVideoAlbum != m_videoAlbum)
        m_freshVideoAlbum->removeObserver(this);
}

void QMPlayerVideoManager::initWithAlbum(const VideoAlbumPtr& album, int playerType, const QVariantMap& userInfo)
{
    m_playerType = playerType;
    setVideoAlbum(album);
    m_userInfo = userInfo;
    const QString initialTime = key(kUserInfoKeyInitialPlayTime);
    // A start time given by the caller beats the recorded history. It is cut to whole seconds,
    // 83.7 becoming 83, and callbackPlayerVideoRequest uses it for the first item only.
    if (userInfo.contains(initialTime)) {
        shouldGetHistoryPlaybackTime = false;
        videoInitialPlayTime = float(int(userInfo.value(initialTime).toDouble()));
    }
    // Looking for the episode to resume is on unless the caller turns it off, and is pointless in
    // an album of one video. An answer of 0 or below means none was found, and the album keeps its
    // position.
    if (album && !album->isSingleVideoAlbum()
        && Shortcuts::boolForKey(userInfo, key(kUserInfoKeyFindResumeIndexPath), true)) {
        const int vid = findResumePlayRecordingVideo();
        if (vid > 0)
            album->setCurrVid(vid);
    }
}

void QMPlayerVideoManager::registerNotification()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    const auto self = weakSelf();
    const auto on = [&](const char* name, std::function<void(QMPlayerVideoManager&, const platform::Notification&)> fn) {
        // The stored handler holds the weak reference and the function by value, because it is
        // called long after this method has returned. Each call looks the manager up again and
        // does nothing once it is gone.
        m_observers.push_back(centre.addObserver(key(name), nullptr, [self, fn](const platform::Notification& n) {
            if (auto* m = self.get())
                fn(*m, n);
        }));
    };
    on(kUserLoginNotification, [](QMPlayerVideoManager& m, const platform::Notification&) { m.userDidLogin(); });
    on(kNotificationMobilePhoneUpdateChinaUnicomUrlFinishNotification,
       [](QMPlayerVideoManager& m, const platform::Notification& n) { m.carrierUrlAnswered(n); });
    on(platform::kNetworkReachabilityChangedNotification,
       [](QMPlayerVideoManager& m, const platform::Notification&) { m.networkStateChanged(); });
    // Once the playing stream has loaded its last piece, the next episode can be prepared without
    // competing with it.
    on(kQVPlayingVideoSourceDidLoadTheLastTSNotification,
       [](QMPlayerVideoManager& m, const platform::Notification&) { m.shouldBeginToPreloadNextVideo(); });
    on(kDownloadTaskStatusDidUpdatedNotification,
       [](QMPlayerVideoManager& m, const platform::Notification& n) { m.shouldUpdateLocalVideoAlbum(n); });
}

void QMPlayerVideoManager::postLater(const char* name, const void* object, const QVariantMap& userInfo)
{
    const QString text = key(name);
    // The sender travels as a bare address that identifies the source of the notification.
    const void* sender = object ? object : this;
    // Posted later on the main thread instead of inside the caller. Callers rely on this:
    // playerVideoURLStateCompleteCheck clears its reason and callbackPlayerVideoRequest clears the
    // start time after asking for the notification, and observers should see the finished state.
    platform::mainthread::async(guard().ref(), [text, sender, userInfo] {
        platform::NotificationCenter::defaultCenter().post(text, sender, userInfo);
    });
}

// ------------------------------------------------------------------ loading

void QMPlayerVideoManager::loadPlayerItemWithVideoOrder(int order, int type)
{
    // 0 loads the item to play, 1 preloads the next one. With the reason back at None, the
    // completion check hands the item over instead of announcing a changed address. Earlier
    // requests are cancelled so that their answers do not mix with this load.
    loadVideoType = type;
    authenticationRquestType = QMPlayerAuthenticationNone;
    cancelCurrentRequest();
    if (!m_videoAlbum)
        return;
    const auto self = weakSelf();
    // May run much later, after the user has answered the cellular question, so the manager and
    // its album are checked again.
    auto proceed = [self, order] {
        auto* m = self.get();
        if (!m || !m->m_videoAlbum)
            return;
        switch (m->m_videoAlbum->albumInfoLoadStatus()) {
        case VideoAlbumLoadStatusNone:
            // The album's info comes first because fillAlbumInfoForVideoItem takes the category,
            // fee and limits from it. The outcome is not looked at: without info the episode is
            // still loaded, as in the Failed case below.
            m->m_videoAlbum->loadAlbumInfoCallback([self, order](VideoAlbum&, const VideoAlbumInfoPtr&, bool) {
                auto* manager = self.get();
                if (!manager)
                    return;
                manager->loadAlbumVideo(order);
                manager->postLater(QMPlayerVideoManagerCategoryInfoRequestFinished);
            });
            break;
        case VideoAlbumLoadStatusLoaded:
        case VideoAlbumLoadStatusFailed:
            m->loadAlbumVideo(order);
            break;
        default:
            break;
        }
    };
    // A preload runs while something is playing, so it must neither pause the player nor put the
    // cellular question.
    if (type == 1)
        proceed();
    else
        checkNetworkStateWithCompletion(proceed);
}

void QMPlayerVideoManager::loadPlayerItemWithVideoID(int vid)
{
    if (m_videoAlbum)
        m_videoAlbum->setCurrVid(vid);
    loadPlayerItemWithVideoOrder(QMPlayerVideoOrderCurrent);
}

void QMPlayerVideoManager::loadAlbumVideo(int order)
{
    if (!m_videoAlbum)
        return;
    const auto self = weakSelf();
    // Remembered for a retry, which has to start from the same episode.
    const int startVid = m_videoAlbum->currVid();
    VideoAlbumVideoPlayer::playerLoadVideoItem(*m_videoAlbum, order,
                                               [self, order, startVid](const VideoItemPtr& record, bool success) {
                                                   if (auto* m = self.get())
                                                       m->videoLoadAnswered(order, startVid, record, success);
                                               });
}

void QMPlayerVideoManager::videoLoadAnswered(int order, int startVid, const VideoItemPtr& record, bool success)
{
    if (!success) {
        // The counter outlives the reloads. From idle it becomes 0, so the first and second
        // failures see 0 and 1 and try again after 0.1 s, and the third sees 2 and gives up: three
        // attempts in all.
        if (videoItemInfoRetryTimes == kVideoItemInfoRetryIdle || videoItemInfoRetryTimes < 0)
            videoItemInfoRetryTimes = 0;
        const int before = videoItemInfoRetryTimes++;
        if (before < 2) {
            // The retry asks again for what failed, from where the load
            // started: a failed page load has moved the album's position.
            const int type = loadVideoType;
            const auto self = weakSelf();
            platform::performAfterDelay(this, 0.1, [self, order, startVid, type] {
                auto* m = self.get();
                if (!m)
                    return;
                if (m->m_videoAlbum && startVid > 0 && m->m_videoAlbum->currVid() != startVid)
                    m->m_videoAlbum->setCurrVid(startVid);
                m->loadPlayerItemWithVideoOrder(order, type);
            });
            return;
        }
    }
    // Reached on success and on giving up alike, so the next load has its full number of attempts.
    videoItemInfoRetryTimes = kVideoItemInfoRetryIdle;
    if (m_videoAlbum) {
        // A preload must leave the album on the playing episode, or the next request for a
        // following episode would skip one. A normal load moves the album to the episode just
        // loaded.
        if (loadVideoType == 1)
            m_videoAlbum->setCurrVid(m_currentVideoItem ? m_currentVideoItem->vid : 0);
        else
            m_videoAlbum->setCurrVideoItem(record);
    }
    // A missing record is passed on as a null item, so that the page still gets an answer.
    playerVideoItemDidPrepared(record ? generateVideoItemWithBaseVideo(record) : nullptr);
}

// 0 stands for "no request". The id is taken by reference and cleared, so an answer to the
// cancelled request no longer matches it.
void QMPlayerVideoManager::cancelRequestID(int& id)
{
    if (id != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(id);
    id = 0;
}

void QMPlayerVideoManager::cancelCurrentRequest()
{
    // The fresh album can have a load of its own under way, started by the preload for a
    // downloaded album.
    if (m_videoAlbum)
        VideoAlbumVideoPlayer::cancelPlayerLoad(*m_videoAlbum);
    if (m_freshVideoAlbum)
        VideoAlbumVideoPlayer::cancelPlayerLoad(*m_freshVideoAlbum);
    cancelRequestID(videoDetailInfoRequestID);
    cancelRequestID(authenticationRequestID);
}

void QMPlayerVideoManager::playerManagerWillTerminate()
{
    platform::service<QMPlayerStreamPreloader>()->removePreloadTask();
    // Notifications stop before the requests are cancelled and the album is left, so none of them
    // can start a new request in between.
    removeObservers();
    cancelRequestID(authenticationRequestID);
    cancelRequestID(videoDetailInfoRequestID);
    if (m_videoAlbum) {
        m_videoAlbum->removeObserver(this);
        VideoAlbumVideoPlayer::cancelPlayerLoad(*m_videoAlbum);
        // The album's current episode outlives the player: the page it
        // played on goes on showing, marking, favouriting and sharing the
        // episode the player held last (the one that ended, at the end of
        // a series), and plays it again. An episode asked for and never
        // prepared does not stay.
        if (m_currentVideoItem && m_currentVideoItem->originVideo)
            m_videoAlbum->setCurrVideoItem(m_currentVideoItem->originVideo);
    }
}

// ------------------------------------------------------------------ address check

bool QMPlayerVideoManager::checkDeployedVideoURLAvailable(double seconds, int reason)
{
    // playerType() also stores the bits it works out, so the live test below sees an album
    // recognised as live by its category.
    if (isLocalVideo() || (playerType() & QMPlayerTypeWebOnly))
        return true;
    if (m_playerType & QMPlayerTypeLive)
        return checkCarrierCooperationVideoURLAvailable();
    const auto item = deployedVideoItem();
    if (!item)
        return true;
    // Stored before any request goes out, because the answer arrives without it and
    // playerVideoURLStateCompleteCheck chooses the notification by it.
    authenticationRquestType = reason;
    if (!item->originVideo || item->originVideo->isExpiredWithVideoDuration(seconds)) {
        requestVideoDetailInfo(item);
        return false;
    }
    if (reason == QMPlayerAuthenticationPlayback) {
        if (isCarrierCooperationVideo())
            platform::service<QMPlayerCarrierService>()->shouldRequestCUUrl();
        return true;
    }
    // The member key comes before the carrier address, as the carrier is asked with an address
    // that already contains the key.
    if (shouldRequestVIPAuthInfo())
        return false;
    const bool carrierVideo = isCarrierCooperationVideo();
    // For any reason but Default, a carrier address already held is enough; for Default, not
    // having one is enough. So a Load without a carrier address goes on to the carrier check, and
    // a Load with one is done here.
    if ((carrierVideo && reason != QMPlayerAuthenticationDefault)
        || (!carrierVideo && reason == QMPlayerAuthenticationDefault))
        return true;
    return checkCarrierCooperationVideoURLAvailable();
}

void QMPlayerVideoManager::requestVideoDetailInfo(const QMPlayerVideoItemPtr& item)
{
    // The carrier address was obtained for the old address and must not outlive it.
    item->recordChinaUnicomVideoURL(QUrl());
    cancelRequestID(videoDetailInfoRequestID);
    // shared_from_this() requires the manager to be held by a shared_ptr, so no request can be
    // made from its constructor.
    const RequestOwner owner(shared_from_this());
    auto request = VideoRequestItem::requestItemWithOwner(owner);
    request->videoID = QString::number(item->vid);
    // In this request categoryID carries the album id and videoTypeID the category; the member key
    // request below names them differently.
    request->categoryID = QString::number(item->aid);
    request->videoTypeID = QString::number(item->type);
    if (m_videoAlbum && m_videoAlbum->albumInfo)
        request->videoSubTypeID = m_videoAlbum->albumInfo->cateCode;
    const auto self = weakSelf();
    const auto answered = [self](const ResponseItemPtr& response) {
        if (auto* m = self.get())
            m->videoDetailInfoRequestFinished(response);
    };
    // Success and failure share one handler, which tells them apart by the return code.
    request->setDelegateTarget(owner, answered, answered);
    videoDetailInfoRequestID =
        CategoryVideoExtend::requestCategoryVideoItemByVidWithRequestItem(DataCenter::sharedCenter(), request);
    if (videoDetailInfoRequestID == 0) {
        // A refused request answers like a failed one, so the load goes on
        // with the addresses it has.
        platform::mainthread::async(guard().ref(), [self] {
            if (auto* m = self.get())
                m->videoDetailInfoRequestFinished(nullptr);
        });
    }
}

void QMPlayerVideoManager::videoDetailInfoRequestFinished(const ResponseItemPtr& response)
{
    // Compared before the id is cleared on the next line; afterwards no answer could match.
    const bool ours = response && response->requestItem && response->requestItem->requestID == videoDetailInfoRequestID;
    videoDetailInfoRequestID = 0;
    // A failed renewal does not stop the play: the request completes with the addresses the item
    // already has.
    if (!ours || response->returnCode != 0) {
        playerVideoURLStateCompleteCheck();
        return;
    }
    const QVariantMap data = response->responseDictionary();
    const auto item = deployedVideoItem();
    if (!data.isEmpty() && item) {
        auto fresh = std::make_shared<VideoItem>(data);
        if (item->originVideo) {
            // The item has a vid by now, so adapterWithVideoItem will not replace originVideo. It
            // is updated here and its time stamp renewed, or the next check would find it expired
            // and ask again.
            item->originVideo->updateWithJSONDictionary(data);
            item->originVideo->refreshTimestampWithExpiringTimeInterval(config().playURLsExpiringTimeInterval());
        }
        item->adapterWithVideoItem(fresh);
        // The refill has set the item back to free and emptied its key; the fee flag is restored
        // here from the album's info before the checks below read the item.
        fillAlbumInfoForVideoItem(item);
    }
    // If a key request went out, the carrier check is left to vipAuthInfoAnswered; running both
    // now could complete the request before the key is there.
    if (!shouldRequestVIPAuthInfo() && checkCarrierCooperationVideoURLAvailable())
        playerVideoURLStateCompleteCheck();
}

bool QMPlayerVideoManager::shouldRequestVIPAuthInfo()
{
    const auto user = platform::service<QMPlayerUserCenter>();
    const auto item = deployedVideoItem();
    // A key is asked for only when a valid user meets an album with a fee. False means there is
    // nothing to wait for, not that the video may be played.
    if (!item || !user->currentUserIsValid() || !m_videoAlbum || !m_videoAlbum->albumInfo
        || !m_videoAlbum->albumInfo->fee)
        return false;
    const QString passport = user->currentUserPassport();
    if (passport.isEmpty())
        return false;
    cancelRequestID(authenticationRequestID);
    const RequestOwner owner(shared_from_this());
    auto request = VideoRequestItem::requestItemWithOwner(owner);
    request->subjectID = QString::number(item->aid);
    request->playID = QString::number(item->vid);
    request->categoryID = QString::number(m_videoAlbum->albumInfo->cid);
    request->httpType = RequestHttpTypePost;
    const auto self = weakSelf();
    request->setDelegateTarget(
        owner,
        [self](const ResponseItemPtr& r) {
            if (auto* m = self.get())
                m->vipAuthInfoAnswered(r, true);
        },
        [self](const ResponseItemPtr& r) {
            if (auto* m = self.get())
                m->vipAuthInfoAnswered(r, false);
        });
    authenticationRequestID = PlayerExtend::requestVideoPermision(DataCenter::sharedCenter(), request, passport);
    // A refused request has id 0, so the caller carries on without a key instead of waiting for an
    // answer that will not come.
    return authenticationRequestID != 0;
}

void QMPlayerVideoManager::vipAuthInfoAnswered(const ResponseItemPtr& response, bool success)
{
    authenticationRequestID = 0;
    const auto item = deployedVideoItem();
    if (success) {
        const QVariantMap answer = response ? response->responseDictionary() : QVariantMap();
        // Only state 1 yields a key; any other state empties it, just as a failed request does.
        const QString memberKey = Shortcuts::integerForKey(answer, QStringLiteral("state")) == 1
                                      ? Shortcuts::stringForKey(answer, QStringLiteral("antileechkey"))
                                      : QString();
        if (item) {
            item->tempAuthenticationKey = memberKey;
            if (!memberKey.isEmpty()) {
                // From now on the address contains the key, so a carrier address got for the
                // address without it no longer fits.
                item->recordChinaUnicomVideoURL(QUrl());
                // Posted at once, unlike the notifications sent with postLater, so observers run
                // before the carrier check below.
                platform::NotificationCenter::defaultCenter().post(
                    key(QMPlayerVideoManagerVIPVideoAuthenticationSucceedNotification), this);
            }
        }
    } else if (item) {
        // Without a key the fee video counts as not authenticated, and callbackPlayerVideoRequest
        // leaves its position unset.
        item->tempAuthenticationKey.clear();
    }
    // A refused or failed key does not end the request; it goes on to the carrier and the
    // hand-over, where isAuthenticatedVideo() tells the two outcomes apart.
    if (checkCarrierCooperationVideoURLAvailable())
        playerVideoURLStateCompleteCheck();
}

bool QMPlayerVideoManager::checkCarrierCooperationVideoURLAvailable()
{
    const auto carrier = platform::service<QMPlayerCarrierService>();
    const auto item = deployedVideoItem();
    bool usable = true;
    // The carrier is asked only for an on-line video, when its service applies, and when no
    // carrier address is held for the current quality. Otherwise the address is usable as it
    // stands.
    if (!isLocalVideo() && carrier->shouldRequestCUUrl() && !(item && !item->currentCCVideoURL().isEmpty())) {
        const QString address = item ? item->currentVideoURL().toString() : QString();
        const QString title = m_currentVideoItem ? m_currentVideoItem->videoTitle : QString();
        carrier->removeCachedFinalUrlForUrl(address);
        // Whether the result is known already or still to come, it is delivered by the same
        // notification and taken up in carrierUrlAnswered, so this method returns false in all
        // four cases.
        switch (carrier->judgeToWaitChinaUnicomUrlNotificationWithUrl(address, title)) {
        case CarrierUrlWait::Unchanged:
            carrier->postUpdateUrlFinishNotification(address, QString(), 0);
            break;
        case CarrierUrlWait::CachedReady: {
            const QString cached = carrier->getCachedFinalUrlByOriUrl(address);
            if (!cached.isEmpty())
                carrier->postUpdateUrlFinishNotification(address, cached, 0);
            break;
        }
        case CarrierUrlWait::CachedEmpty:
            // Reason 6 lies above the limit of 5 in carrierUrlAnswered, so off Wi-Fi the user is
            // asked before paying for the traffic; the reason 0 used above takes the ordinary
            // cellular route.
            carrier->postUpdateUrlFinishNotification(address, QString(), 6);
            break;
        case CarrierUrlWait::Requested:
            break;
        }
        usable = false;
    }
    isPausedByCarrierSubscribe = !usable;
    return usable;
}

void QMPlayerVideoManager::checkNetworkStateWithCompletion(std::function<void()> proceed)
{
    // No question is needed for a downloaded video, when the carrier service applies, or when the
    // connection is not cellular.
    if ((m_playerType & QMPlayerTypeDownloaded) || platform::service<QMPlayerCarrierService>()->shouldRequestCUUrl()
        || networkStatus() != platform::ReachableViaWWAN) {
        proceed();
        return;
    }
    switch (config().getHugeFlowActionAlertStyle()) {
    case HugeFlowAlertStyle::AskNow: {
        // Paused first, so that a video already playing does not go on using cellular data while
        // the question is open.
        platform::service<QMPlayerScreen>()->pauseSharedPlayer();
        const auto self = weakSelf();
        config().showHugeAction3GAlertWithCallBack([self, proceed](bool goOn) {
            auto* m = self.get();
            if (!m)
                return;
            if (goOn) {
                proceed();
                return;
            }
            // A refusal completes the request too: the page is told that the loading has ended,
            // and the lowered flag keeps the player from opening.
            m->shouldOpenVideoPlayer = false;
            m->playerVideoURLStateCompleteCheck();
        });
        break;
    }
    case HugeFlowAlertStyle::GoAhead:
        GrowlView::showMessage(kCellularToast, true);
        proceed();
        break;
    default:
        proceed();
        break;
    }
}

// ------------------------------------------------------------------ completion and hand-over

void QMPlayerVideoManager::playerVideoURLStateCompleteCheck()
{
    // Reasons that concern an item already handed over only announce that its address is settled.
    // None and Load belong to a new item and lead to the hand-over.
    switch (authenticationRquestType) {
    case QMPlayerAuthenticationPlayback:
    case QMPlayerAuthenticationNetworkChange:
    case QMPlayerAuthenticationDefault:
        postLater(QMPlayerVideoManagerVideoItemDefinitionFinishedNotification);
        break;
    case QMPlayerAuthenticationLogin:
        // After a login the page is told only if the video may now be played; without a key
        // nothing has changed for it.
        if (isAuthenticatedVideo())
            postLater(QMPlayerVideoManagerVideoItemDefinitionFinishedNotification);
        break;
    case QMPlayerAuthenticationNone:
    case QMPlayerAuthenticationLoad:
        callbackPlayerVideoRequest();
        break;
    default:
        break;
    }
    // Cleared last, since the switch above reads it; a reason left over would turn the next
    // hand-over into a mere address notice.
    authenticationRquestType = QMPlayerAuthenticationNone;
}

void QMPlayerVideoManager::callbackPlayerVideoRequest()
{
    // One hand-over at a time, since it reads and then clears the start time and the preload item.
    std::lock_guard lock(m_handOverLock);
    // A preload ends here without notifying the page, and the start time is left untouched.
    if (loadVideoType == 1) {
        haveGotPreloadVideoInfo(m_preloadVideoItem);
        return;
    }
    if (loadVideoType == 0) {
        if (const auto item = m_currentVideoItem) {
            // An authenticated item gets either the recorded position or the start time given by
            // the caller. A fee video without a key gets no position.
            if (isAuthenticatedVideo())
                item->setHistoryPlaybackTime(shouldGetHistoryPlaybackTime ? playbackHistoryTimeForVideo(item)
                                                                          : videoInitialPlayTime);
            else
                item->setHistoryPlaybackTime(kPlayerTimeUnset);
            if (m_videoAlbum && item->originVideo) {
                const auto self = weakSelf();
                // The series is announced only after the episode has been looked up in the album,
                // so a page that refreshes on it can mark the right one.
                VideoAlbumVideoPlayer::playerFindVideoIndexPathForVideo(
                    *m_videoAlbum, item->originVideo, [self](const OptionalIndexPath&) {
                        if (auto* m = self.get())
                            m->postLater(QMPlayerVideoManagerNotificationNameVideoSeriesUpdateFinished);
                    });
            }
        } else {
            postLater(QMPlayerVideoManagerNotificationNameVideoSeriesUpdateFinished);
        }
    }
    postLater(QMPlayerVideoManagerVideoItemDataFinishedNotification);
    // The start time serves one item. With 83 given, the first episode starts at 83; the next
    // finds the flag false and the time unset, and gets no resume position.
    shouldGetHistoryPlaybackTime = false;
    videoInitialPlayTime = kPlayerTimeUnset;
    m_preloadVideoItem.reset();
}

void QMPlayerVideoManager::playerVideoItemDidPrepared(const QMPlayerVideoItemPtr& item)
{
    if (!item) {
        // Only the item being loaded goes: a failed preload leaves the
        // playing item in place.
        setDeployedVideoItem(nullptr);
        playerVideoURLStateCompleteCheck();
        return;
    }
    // Before the address check, because the flags set here matter to it: localPlay, for one,
    // decides which downloaded file adapterVideoURL accepts.
    fillAlbumInfoForVideoItem(item);
    setDeployedVideoItem(item);
    // Only an item meant to be played is counted; a preload may never be watched.
    if (loadVideoType == 0) {
        const auto tracker = platform::service<QMPlayerTracking>();
        tracker->videoPlayerLifecycleStep(2);
        const QString tmp = key(kUserInfoKeyTmpPlayerSourceID);
        if (m_userInfo.contains(tmp)) {
            // take() removes the temporary source id as it is copied, so it replaces the lasting
            // one once and is not applied again to the next item.
            m_userInfo.insert(key(kUserInfoKeyPlayerSourceID), m_userInfo.take(tmp));
        }
        if (!(playerType() & QMPlayerTypeWebOnly))
            tracker->videoPlayerStateVV();
    }
    if (checkDeployedVideoURLAvailable(item->duration, QMPlayerAuthenticationLoad))
        playerVideoURLStateCompleteCheck();
}

void QMPlayerVideoManager::fillAlbumInfoForVideoItem(const QMPlayerVideoItemPtr& item)
{
    if (!item || !m_videoAlbum)
        return;
    if (const auto& info = m_videoAlbum->albumInfo) {
        item->type = info->cid;
        item->pid = info->pid;
        item->isFreeVideo = !info->fee;
        item->copyright = !info->mobileLimit;
        item->aid = m_videoAlbum->aid;
        item->isIPLimit = info->isIPLimit;
        item->localPlay = m_playerType & QMPlayerTypeDownloaded;
    }
    // Comes after the album's info, whose category it has to override.
    if (m_playerType & QMPlayerTypeLive)
        item->type = kLiveVideoCategoryID;
}

// ------------------------------------------------------------------ answers from outside

void QMPlayerVideoManager::carrierUrlAnswered(const platform::Notification& note)
{
    const auto item = deployedVideoItem();
    // An answer counts only if it was asked for exactly the address the item has now. After a
    // change of quality or a new member key the text differs and the late answer is dropped. The
    // key is spelled "orignUrl" in the notification and has to stay so here.
    if (!item || Shortcuts::stringForKey(note.userInfo, QStringLiteral("orignUrl")) != item->currentVideoURL().toString())
        return;
    isPausedByCarrierSubscribe = false;
    const QString finalUrl = Shortcuts::stringForKey(note.userInfo, QStringLiteral("finalUrl"));
    const int reason = int(Shortcuts::integerForKey(note.userInfo, QStringLiteral("failedReason")));
    const auto carrier = platform::service<QMPlayerCarrierService>();
    if (!finalUrl.isEmpty()) {
        if (authenticationRquestType != QMPlayerAuthenticationDefault)
            carrier->showPlayCUUrlWeakTip();
        // Once stored, the address makes isCarrierCooperationVideo() true and keeps the next check
        // from asking the carrier again.
        item->recordChinaUnicomVideoURL(QUrl(finalUrl));
        playerVideoURLStateCompleteCheck();
        return;
    }
    const auto self = weakSelf();
    // Off Wi-Fi a reason above 5 asks the user here: 6 opens this alert, while 0 goes on to the
    // general cellular setting below.
    if (networkStatus() != platform::ReachableViaWiFi && reason > 5) {
        auto* alert = new M9AlertView(QStringLiteral("提示"),
                                      QStringLiteral("抱歉，免费播放地址获取失败，继续操作将花费您的流量费用"));
        alert->addButtonWithTitle(QStringLiteral("继续"), [self](int, const QString&) {
            if (auto* m = self.get())
                m->playerVideoURLStateCompleteCheck();
        });
        alert->addCancelButtonWithTitle(QStringLiteral("暂不播放"), [self](int, const QString&) {
            if (auto* m = self.get()) {
                // Both buttons complete the request; only this flag tells the page that the user
                // declined.
                m->shouldOpenVideoPlayer = false;
                m->playerVideoURLStateCompleteCheck();
            }
        });
        alert->show();
        return;
    }
    switch (config().getHugeFlowActionAlertStyle()) {
    case HugeFlowAlertStyle::NotCellular:
        playerVideoURLStateCompleteCheck();
        break;
    case HugeFlowAlertStyle::AskNow:
        platform::service<QMPlayerScreen>()->pauseSharedPlayer();
        config().showHugeAction3GAlertWithCallBack([self](bool goOn) {
            auto* m = self.get();
            if (!m)
                return;
            // As with the alert above, either choice completes the request, and a refusal differs
            // only in the flag.
            if (!goOn)
                m->shouldOpenVideoPlayer = false;
            m->playerVideoURLStateCompleteCheck();
            platform::service<QMPlayerCarrierService>()->showEnterPersonalCenterToSubscribeWeakTip();
        });
        break;
    case HugeFlowAlertStyle::GoAhead:
        GrowlView::showMessage(kCellularToast, true);
        playerVideoURLStateCompleteCheck();
        break;
    default:
        break;
    }
}

void QMPlayerVideoManager::networkStateChanged()
{
    const auto item = m_currentVideoItem;
    if (!item || isLocalVideo())
        return;
    const platform::NetworkStatus status = networkStatus();
    const bool carrierVideo = isCarrierCooperationVideo();
    // The address needs changing in two cases: a carrier address after moving to Wi-Fi, and an
    // ordinary one after moving to cellular. In the other combinations the current address still
    // suits the network.
    if ((carrierVideo && status == platform::ReachableViaWiFi) || (!carrierVideo && status == platform::ReachableViaWWAN)) {
        if (checkDeployedVideoURLAvailable(item->duration, QMPlayerAuthenticationNetworkChange)) {
            // Set again because the check can return true before it stores its reason, as it does
            // for a live video; without it the completion would count as a new hand-over.
            authenticationRquestType = QMPlayerAuthenticationNetworkChange;
            playerVideoURLStateCompleteCheck();
        }
    }
}

void QMPlayerVideoManager::userDidLogin()
{
    const auto item = deployedVideoItem();
    // Only a fee video still without a key gains from a login. If the check sends a key request,
    // its answer completes with the Login reason, which notifies the page only when a key was
    // granted.
    if (item && !platform::service<QMPlayerUserCenter>()->currentUserPassport().isEmpty() && !item->isFreeVideo
        && item->tempAuthenticationKey.isEmpty())
        checkDeployedVideoURLAvailable(item->duration, QMPlayerAuthenticationLogin);
}

// ------------------------------------------------------------------ questions

int QMPlayerVideoManager::playerType()
{
    // Bits are only added here, and the result is stored, so places that read m_playerType
    // directly see them from the first call on.
    int bits = m_playerType;
    if (m_currentVideoItem && !m_currentVideoItem->copyright && config().limitVideoPlayMode() != 0)
        bits |= QMPlayerTypeWebOnly;
    if (m_videoAlbum && m_videoAlbum->albumInfo
        && (m_videoAlbum->albumInfo->cid == -1 || m_videoAlbum->albumInfo->cid == kLiveVideoCategoryID))
        bits |= QMPlayerTypeLive;
    m_playerType = bits;
    return bits;
}

bool QMPlayerVideoManager::isLocalVideo() const
{
    if (m_playerType & QMPlayerTypeDownloaded)
        return true;
    // An on-line request can also end up on a file, when the asked definition has been downloaded;
    // the scheme of the resulting address shows it.
    return m_currentVideoItem && m_currentVideoItem->currentVideoURL().toString().startsWith(QLatin1String("file://"));
}

bool QMPlayerVideoManager::isVIPVideo() const
{
    // With no item this answers true, and so does isAuthenticatedVideo() below; callers have to
    // check for an item before drawing conclusions from either.
    return !m_currentVideoItem || !m_currentVideoItem->isFreeVideo;
}

bool QMPlayerVideoManager::isAuthenticatedVideo() const
{
    if (!m_currentVideoItem || m_currentVideoItem->isFreeVideo)
        return true;
    return !m_currentVideoItem->tempAuthenticationKey.isEmpty();
}

bool QMPlayerVideoManager::isCarrierCooperationVideo() const
{
    return m_currentVideoItem && !m_currentVideoItem->currentCCVideoURL().isEmpty();
}

bool QMPlayerVideoManager::isPlayabelVideo() const
{
    auto& c = config();
    // The debug switch forces the alert for any video. Without it, playback is refused only if the
    // item is limited by region and the client's own address is limited as well.
    if (!c.isDebugPlayerIPLimit() && !(m_currentVideoItem && m_currentVideoItem->isIPLimit && c.isLimitedIP()))
        return true;
    auto* alert = new M9AlertView(QString(), QStringLiteral("您所在的区域因版权限制，无法播放该视频\n"));
    alert->addButtonWithTitle(QStringLiteral("好的"));
    alert->show();
    return false;
}

std::optional<QList<int>> QMPlayerVideoManager::playableDefinitionsList() const
{
    if (!m_currentVideoItem)
        return std::nullopt;
    return m_currentVideoItem->playableDefinitionsList();
}

int QMPlayerVideoManager::defaultDefinitionType() const
{
    return m_currentVideoItem ? m_currentVideoItem->currentVideoDefinition() : 1;
}

void QMPlayerVideoManager::setUserInfoValue(const QVariant& value, const QString& name)
{
    // A missing value leaves the existing entry as it is; nothing can be erased this way.
    if (!value.isValid() || value.isNull() || name.isEmpty())
        return;
    m_userInfo.insert(name, value);
}

void QMPlayerVideoManager::handleActionSourceData(const QString& text)
{
    const std::optional<QVariantMap> source = ActionSourceData::sourceDataOfArgument(text);
    if (!source)
        return;
    const QVariantMap& data = *source;
    const QString channeled = Shortcuts::stringForKey(data, QStringLiteral("channeled"));
    // A null string means the text gave no value, so the entry set earlier stays.
    if (!channeled.isNull())
        m_userInfo.insert(key(kUserInfoKeyPlayerSourceID), channeled);
    const QString preid = Shortcuts::stringForKey(data, QStringLiteral("preid"));
    if (!preid.isNull())
        m_userInfo.insert(key(kUserInfoKeyPlayerPreID), preid);
}

float QMPlayerVideoManager::playbackHistoryTimeForVideo(const QMPlayerVideoItemPtr&)
{
    // The unset value means no recorded position.
    return kPlayerTimeUnset;
}

int QMPlayerVideoManager::findResumePlayRecordingVideo()
{
    // The unset value becomes -9999, which fails the "greater than 0" test in initWithAlbum, so
    // the album keeps its own position.
    return int(kPlayerTimeUnset);
}

QMPlayerVideoItemPtr QMPlayerVideoManager::generateVideoItemWithBaseVideo(const VideoItemPtr&)
{
    // playerVideoItemDidPrepared takes a null item as nothing to play and completes the request
    // without one.
    return nullptr;
}

// ------------------------------------------------------------------ fields

QMPlayerVideoItemPtr QMPlayerVideoManager::deployedVideoItem() const
{
    // Every answer looks up its item here, so loadVideoType decides whether it concerns the
    // playing item or the preload. For any other type there is no item, and setDeployedVideoItem
    // drops what it is given.
    if (loadVideoType == 0)
        return m_currentVideoItem;
    if (loadVideoType == 1)
        return m_preloadVideoItem;
    return nullptr;
}

void QMPlayerVideoManager::setDeployedVideoItem(const QMPlayerVideoItemPtr& item)
{
    if (loadVideoType == 0)
        m_currentVideoItem = item;
    else if (loadVideoType == 1)
        m_preloadVideoItem = item;
}

void QMPlayerVideoManager::replaceAlbum(VideoAlbumPtr& field, const VideoAlbumPtr& album, const VideoAlbumPtr& other)
{
    // The same album again changes nothing, so its observer is not removed and added for no
    // reason.
    if (album == field)
        return;
    // The other album field may hold the same album, which stays observed.
    if (field && field != other)
        field->removeObserver(this);
    field = album;
    // The album may already be observed through the other field; a second registration would
    // outlast the single removal.
    if (album && !album->containsObserver(this))
        album->addObserver(this);
}

void QMPlayerVideoManager::setVideoAlbum(const VideoAlbumPtr& album)
{
    replaceAlbum(m_videoAlbum, album, m_freshVideoAlbum);
}

void QMPlayerVideoManager::setFreshVideoAlbum(const VideoAlbumPtr& album)
{
    replaceAlbum(m_freshVideoAlbum, album, m_videoAlbum);
}
