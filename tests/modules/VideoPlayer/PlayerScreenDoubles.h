/*
 * Lets player screen tests drive the screen without real playback or loading. The fake player and
 * the fake request write their calls to a log owned by the test, so when both are given the same
 * list it shows the order of calls across the two. Their answers come from public fields the test
 * sets, or are fixed. The usual path is to fill the request's item, post its item-ready
 * notification, and then steer the player made by the factory through the pointer it hands out.
 * Nothing advances by itself: position, load state and readiness change only by a setter, a call
 * or the test.
 */
#pragma once
// Doubles of the player screen's tests: a movie player whose state the test
// sets (the timer tests count ticks, which the real player cannot make
// exact), and a play request that answers what the test gives it and writes
// down what it is asked.
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/View.h"

#include <QStringList>

namespace player_screen_test {

// Writes down the screen notifications of the given names as they come.
class ScreenNotes {
public:
    // The callbacks capture `this`, so the object must stay at one address while it observes; a
    // copy or a move would leave them writing to the old one.
    explicit ScreenNotes(std::initializer_list<const char*> names)
    {
        // The observers are added with a null object, and each callback stores its own full name,
        // so one list can serve several notifications.
        for (const char* name : names) {
            const QString full = QString::fromLatin1(name);
            m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                full, nullptr, [this, full](const platform::Notification&) { m_names << full; }));
        }
    }
    // Matches the full name exactly. A name that was not given to the constructor counts 0, the
    // same as one that never came.
    int count(const char* name) const { return int(m_names.count(QString::fromLatin1(name))); }

private:
    QStringList m_names;
    // Declared after m_names and therefore destroyed before it, so the tokens go while the list
    // their callbacks append to still exists.
    std::vector<platform::ObserverToken> m_tokens;
};

class FakeMoviePlayer : public QMMoviePlayerControl {
public:
    // The view starts without a superview, so it belongs to this object until somebody puts it
    // into a view tree.
    explicit FakeMoviePlayer(QStringList* log) : m_log(log), m_view(new platform::ui::View()) {}
    ~FakeMoviePlayer() override
    {
        // Deletes the view only while it is still alive and outside a view tree. With a superview
        // it is left to that tree, since deleting it here as well would interfere with the tree's
        // ownership; if it has already gone, the QPointer is null.
        if (m_view && !m_view->superview())
            delete m_view.data();
    }
    // A null item is accepted and logged as vid 0. The start time goes to the log only, and
    // `position` keeps its value.
    void playVideo(const QMPlayerVideoItemPtr& i, double t) override
    {
        item = i;
        *m_log << QStringLiteral("playVideo %1 at %2").arg(i ? i->vid : 0).arg(t);
        // A new item wipes the previous outcome: an exit reason of 2 goes back to 1002 and
        // readiness is lost. A test must therefore set `prepared` after this call, not before it.
        finishedReason = 1002;
        prepared = false;
    }
    QMPlayerVideoItemPtr playerItem() const override { return item; }
    // Only logged: `position` does not jump to t, so a test that needs the new position sets it
    // itself.
    void playVideoFromPlaybackTime(double t) override { *m_log << QStringLiteral("from %1").arg(t); }
    void stopPlay() override { *m_log << "stopPlay"; }
    // Keeps the reason for videoFinishedReason() but leaves `state` alone, so a test that depends
    // on the state after an exit has to set it.
    void exitPlayer(int reason) override
    {
        *m_log << QStringLiteral("exit %1").arg(reason);
        finishedReason = reason;
    }
    void prepareToPlay() override {}
    void play() override
    {
        *m_log << "play";
        ownPlayState = 1;
    }
    void pause() override
    {
        *m_log << "pause";
        ownPlayState = 2;
    }
    double currentPlaybackTime() const override { return position; }
    void setCurrentPlaybackTime(double s) override { position = s; }
    double duration() const override { return length; }
    double downloadDuration() const override { return buffered; }
    int getPlayerLoadState() const override { return loadState; }
    int getQMLoadState() const override { return qmLoadState; }
    void setQMLoadState(int s) override { qmLoadState = s; }
    // Follows play() (1) and pause() (2), and starts at 2. The playbackState() below is fixed at 1
    // and does not follow them, so a pause shows up only here.
    int getPlayaerPlaybackState() const override { return ownPlayState; }
    int playbackState() const override { return 1; }
    bool preLoadDidFinsih() const override { return prepared; }
    QMPlayerState playerState() const override { return state; }
    int userEvent() const override { return event; }
    void setUserEvent(int e) override { event = e; }
    QDateTime playerDate() const override { return date; }
    void setPlayerDate(const QDateTime& d) override { date = d; }
    // Asks the item on each call instead of keeping the address, so the answer follows the item's
    // own choice of definition at that moment. Without an item it is an empty URL.
    QUrl contentURL() const override { return item ? item->currentVideoURL() : QUrl(); }
    double initPlaybackTime() const override { return initTime; }
    void setInitPlaybackTime(double s) override { initTime = s; }
    int videoFinishedReason() const override { return finishedReason; }
    void setVideoFinishedReason(int r) override { finishedReason = r; }
    void setMaxRetryCount(int) override {}
    int scalingMode() const override { return scaling; }
    void setScalingMode(int m) override { scaling = m; }
    void setControlStyleNone() override {}
    platform::ui::View* view() override { return m_view.data(); }
    void startupAirPlay(bool) override {}
    bool isAirPlayActive() const override { return false; }
    bool isSupportBackgroundAudio() const override { return false; }
    void startupHDMIVideo() override {}
    void stopHDMIVideo() override {}
    bool isHDMIvideoActive() const override { return false; }

    QMPlayerVideoItemPtr item;
    QMPlayerState state = QMPlayerState::Active; // a test sets what the real player's exit leaves
    bool prepared = false;
    int finishedReason = 1002;
    int loadState = 4;
    int qmLoadState = 0;
    int ownPlayState = 2;
    int event = 0;
    int scaling = 1;
    double position = 0;
    double length = 0;
    double buffered = 0;
    double initTime = -9999;
    QDateTime date;

private:
    QStringList* m_log;
    // A QPointer, because a superview may delete the view first; view() then returns null instead
    // of a dangling pointer.
    QPointer<platform::ui::View> m_view;
};

// A factory of fake movie players that write to `log`; `latest` is set to
// the last one made.
inline QMMoviePlayerFactory fakeMoviePlayers(QStringList* log, FakeMoviePlayer** latest)
{
    // Both pointers are captured by value, so the list and the variable behind `latest` must
    // outlive the factory, and the list the players too. The item, the event receiver and the
    // guard are ignored: a new fake has no item until playVideo() and sends no events.
    return [log, latest](const QMPlayerVideoItemPtr&, QMMoviePlayerEvents*, platform::GuardRef) {
        auto made = std::make_unique<FakeMoviePlayer>(log);
        *latest = made.get();
        return made;
    };
}

class FakeRequest : public QMPlayerDataManager {
public:
    explicit FakeRequest(QStringList* log, int type = QMPlayerTypeOnline) : m_log(log), type(type) {}
    // Stays null even when `fresh` is set, so an album reaches the screen only through
    // freshVideoAlbum().
    VideoAlbumPtr videoAlbum() const override { return nullptr; }
    VideoAlbumPtr freshVideoAlbum() const override { return fresh; }
    QMPlayerVideoItemPtr currentVideoItem() const override { return item; }
    QMPlayerVideoItemPtr preloadVideoItem() const override { return nullptr; }
    int playerType() override { return type; }
    // Replaces the whole value; bits from the constructor's type are not merged in.
    void setPlayerType(int bits) override { type = bits; }
    bool shouldOpenVideoPlayer() const override { return open; }
    void setShouldOpenVideoPlayer(bool o) override { open = o; }
    QVariantMap userInfo() const override { return {}; }
    bool shouldGetHistoryPlaybackTime() const override { return true; }
    bool isPausedByCarrierSubscribe() const override { return false; }
    bool isPlayabelVideo() const override { return playable; }
    bool isSeriesVideo() const override { return series; }
    bool haveNextVideo() const override { return next; }
    // Records the order and loads nothing. The test plays the loader's part: it sets `item` and
    // then calls dataFinished().
    void loadPlayerItemWithVideoOrder(int order) override { *m_log << QStringLiteral("load %1").arg(order); }
    bool checkDeployedVideoURLAvailable(double, int) override { return true; }
    void saveVideoPlayRecord(const QMPlayerVideoItemPtr& i, int reason, int seconds) override
    {
        *m_log << QStringLiteral("record %1 %2 %3").arg(i ? i->vid : 0).arg(reason).arg(seconds);
    }
    // Counted and kept out of the log, so comparisons of the log are not affected by how often the
    // screen asks.
    void currentVideoWillPlaybackEnd() override { ++preloadAsks; }
    void playerManagerWillTerminate() override { *m_log << "terminate"; }

    // Posts the manager's item-ready notification.
    void dataFinished() const
    {
        // Posted with this request as the object, so observers can tell whose item is ready. Set
        // `item` first, because an observer that asks for the current item during the post gets
        // whatever is there.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(QMPlayerVideoManagerVideoItemDataFinishedNotification), this);
    }

    QMPlayerVideoItemPtr item;
    VideoAlbumPtr fresh;
    bool open = true;
    bool playable = true;
    bool series = false;
    bool next = false;
    int preloadAsks = 0;

private:
    QStringList* m_log;

public:
    // Placed after m_log to match the constructor's initialiser list, as members are initialised
    // in declaration order.
    int type;
};

// An item with an address for every definition and a resume position.
inline QMPlayerVideoItemPtr itemWithAddress(int vid, const QString& url, float history = kPlayerTimeUnset)
{
    auto item = std::make_shared<QMPlayerVideoItem>();
    item->vid = vid;
    item->aid = 7;
    item->duration = 600;
    // The definitions share one address, so the wanted definition cannot change which stream a
    // test plays.
    item->videoURL_HD = QUrl(url);
    item->videoURL_SD = QUrl(url);
    item->videoURL_UD = QUrl(url);
    item->videoURL_720 = QUrl(url);
    item->setHistoryPlaybackTime(history);
    return item;
}

} // namespace player_screen_test
