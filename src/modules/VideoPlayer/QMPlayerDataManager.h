/*
 * Lets the screen ask about and steer what is being played without knowing the manager behind it.
 * The base class divides its questions into pure ones, which a request must answer, and ones with
 * a harmless default. The adapter passes nearly everything straight to its manager and keeps no
 * copies, so each answer reflects the manager's state at that moment. Saving a play record is the
 * exception: it goes to a callback given at construction.
 */
#pragma once
// The play request as the player screen sees it. The play-request manager
// answers it through QMPlayerVideoManagerRequest; every optional question
// has the neutral answer here, so a request only answers what it knows.
//
// Owned by the main thread.
#include "modules/VideoPlayer/QMPlayerVideoManager.h"

#include <QVariantMap>

#include <memory>

// A new question with a default here compiles without an override in the adapter, which would then
// quietly give the default instead of asking the manager.
class QMPlayerDataManager {
public:
    virtual ~QMPlayerDataManager() = default;

    // --- required ---
    virtual VideoAlbumPtr videoAlbum() const = 0;
    virtual VideoAlbumPtr freshVideoAlbum() const = 0;
    virtual QMPlayerVideoItemPtr currentVideoItem() const = 0;
    virtual QMPlayerVideoItemPtr preloadVideoItem() const = 0;
    // Not const, unlike the other getters of this group, so it can't be called through a const
    // request.
    virtual int playerType() = 0;
    // Takes the whole set of bits, not one to add: to change a single bit, read playerType() first
    // and pass the combined value.
    virtual void setPlayerType(int bits) = 0;
    virtual bool shouldOpenVideoPlayer() const = 0;
    virtual void setShouldOpenVideoPlayer(bool open) = 0;
    virtual QVariantMap userInfo() const = 0;
    virtual bool shouldGetHistoryPlaybackTime() const = 0;
    virtual bool isPausedByCarrierSubscribe() const = 0;

    // --- optional ---
    virtual bool isPlayabelVideo() const { return true; }
    virtual bool isLiveVideo() const { return false; }
    virtual bool isSeriesVideo() const { return false; }
    virtual bool haveNextVideo() const { return false; }
    // Also not const, unlike haveNextVideo(); the two are separate questions, one about the next
    // video and one about the next album.
    virtual bool haveNextVideoAlbum() { return false; }
    virtual bool isCarrierCooperationVideo() const { return false; }
    // The load calls do nothing by default and return nothing, so a caller can't tell from the
    // call whether a load has begun.
    virtual void loadPlayerItemWithVideoOrder(int order) { Q_UNUSED(order); }
    virtual void loadPlayerItemWithVideoID(int vid) { Q_UNUSED(vid); }
    virtual void loadRecommendVideoAlbum() {}
    virtual void loadOnlineVideoAlbumForLocalVideoAlbum() {}
    // YES while the addresses stay valid for `seconds` more of playback.
    virtual bool checkDeployedVideoURLAvailable(double seconds, int authenticationType)
    {
        // Answers that the addresses are still good, so a request that knows nothing of expiry
        // gives the screen no cause to fetch them again.
        Q_UNUSED(seconds); Q_UNUSED(authenticationType);
        return true;
    }
    virtual void saveVideoPlayRecord(const QMPlayerVideoItemPtr& item, int finishedReason, int playbackTime)
    {
        Q_UNUSED(item); Q_UNUSED(finishedReason); Q_UNUSED(playbackTime);
    }
    virtual void currentVideoWillPlaybackEnd() {}
    virtual void playerManagerWillTerminate() {}
};

using QMPlayerDataManagerPtr = std::shared_ptr<QMPlayerDataManager>;

// The play-request manager as a play request of the screen. The record of a
// finished play goes to `saveRecord` when one is given (the tablet manager
// keeps the play records; the plain one keeps none).
class QMPlayerVideoManagerRequest : public QMPlayerDataManager {
public:
    using SaveRecord = std::function<void(const QMPlayerVideoItemPtr&, int finishedReason, int playbackTime)>;
    // The manager must not be null, as the methods below use it without a check. The callback may
    // be left out.
    explicit QMPlayerVideoManagerRequest(QMPlayerVideoManagerPtr manager, SaveRecord saveRecord = {});

    // Returns a reference to the member; copy the pointer if it is needed after the request is
    // gone.
    const QMPlayerVideoManagerPtr& manager() const { return m_manager; }

    VideoAlbumPtr videoAlbum() const override { return m_manager->videoAlbum(); }
    VideoAlbumPtr freshVideoAlbum() const override { return m_manager->freshVideoAlbum(); }
    QMPlayerVideoItemPtr currentVideoItem() const override { return m_manager->currentVideoItem(); }
    QMPlayerVideoItemPtr preloadVideoItem() const override { return m_manager->preloadVideoItem(); }
    int playerType() override { return m_manager->playerType(); }
    void setPlayerType(int bits) override { m_manager->setPlayerType(bits); }
    // This flag, like the history and carrier ones below, is a public member of the manager.
    // Setting it here changes it for everyone who uses the same manager.
    bool shouldOpenVideoPlayer() const override { return m_manager->shouldOpenVideoPlayer; }
    void setShouldOpenVideoPlayer(bool open) override { m_manager->shouldOpenVideoPlayer = open; }
    QVariantMap userInfo() const override { return m_manager->userInfo(); }
    bool shouldGetHistoryPlaybackTime() const override { return m_manager->shouldGetHistoryPlaybackTime; }
    bool isPausedByCarrierSubscribe() const override { return m_manager->isPausedByCarrierSubscribe; }

    bool isPlayabelVideo() const override { return m_manager->isPlayabelVideo(); }
    bool isLiveVideo() const override { return m_manager->isLiveVideo(); }
    bool isSeriesVideo() const override { return m_manager->isSeriesVideo(); }
    bool haveNextVideo() const override { return m_manager->haveNextVideo(); }
    bool haveNextVideoAlbum() override { return m_manager->haveNextVideoAlbum(); }
    bool isCarrierCooperationVideo() const override { return m_manager->isCarrierCooperationVideo(); }
    void loadPlayerItemWithVideoOrder(int order) override { m_manager->loadPlayerItemWithVideoOrder(order); }
    void loadPlayerItemWithVideoID(int vid) override { m_manager->loadPlayerItemWithVideoID(vid); }
    void loadRecommendVideoAlbum() override { m_manager->loadRecommendVideoAlbum(); }
    void loadOnlineVideoAlbumForLocalVideoAlbum() override { m_manager->loadOnlineVideoAlbumForLocalVideoAlbum(); }
    bool checkDeployedVideoURLAvailable(double seconds, int type) override
    {
        // The answer comes from the manager's own check, in place of the base class's constant
        // true.
        return m_manager->checkDeployedVideoURLAvailable(seconds, type);
    }
    void saveVideoPlayRecord(const QMPlayerVideoItemPtr& item, int reason, int seconds) override
    {
        // Calling an empty std::function throws, so without a callback the record is dropped here.
        // The manager is not told either way.
        if (m_saveRecord)
            m_saveRecord(item, reason, seconds);
    }
    void currentVideoWillPlaybackEnd() override { m_manager->currentVideoWillPlaybackEnd(); }
    void playerManagerWillTerminate() override { m_manager->playerManagerWillTerminate(); }

private:
    // Set once in the constructor; a request stays with the same manager for its whole life.
    QMPlayerVideoManagerPtr m_manager;
    // Whatever the callback captures has to stay valid as long as this request, which may be
    // shared through QMPlayerDataManagerPtr.
    SaveRecord m_saveRecord;
};
