#pragma once
// The pre-roll adverts' queue player: plays the items one after another
// through one movie player (libmpv), loading the next item when one has
// played to its end, and tells its owner when the current item is ready to
// play or has failed, when it has played to its end, and when it failed
// after it was ready.
//
// Owned by the main thread.
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertItem.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <QList>
#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace platform::media {
class MoviePlayer;
}
namespace platform::ui {
class View;
}

// One advert's video in the queue.
struct ASPlayerItem {
    enum Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };
    // Nothing for an advert without a media address or whose address ends in "swf".
    static std::shared_ptr<ASPlayerItem> initWithAdvertItem(const ASAdvertItemPtr& advert);

    ASAdvertItemPtr advertItem;
    QUrl url;
    Status status = Unknown;
    bool isPreloadFinished = false; // it has been ready and its exposure tracked
    bool observesEnd = true;        // its end is still reported to the owner
};
using ASPlayerItemPtr = std::shared_ptr<ASPlayerItem>;

class ASQueuePlayer {
public:
    explicit ASQueuePlayer(const QList<ASPlayerItemPtr>& items);
    ~ASQueuePlayer();
    ASQueuePlayer(const ASQueuePlayer&) = delete;
    ASQueuePlayer& operator=(const ASQueuePlayer&) = delete;

    // The item became ready to play, or failed before it was.
    std::function<void(const ASPlayerItemPtr&)> statusChanged;
    std::function<void(const ASPlayerItemPtr&)> didPlayToEnd;
    std::function<void(const ASPlayerItemPtr&)> failedToPlayToEnd;

    QList<ASPlayerItemPtr> items() const { return m_items; }
    ASPlayerItemPtr currentItem() const { return m_items.isEmpty() ? nullptr : m_items.first(); }
    void play();
    void pause();
    // Above 0 while playing.
    double rate() const;
    // Seconds into the current item; 0 when unknown.
    double currentTime() const;
    // The current item's picture size in pixels; empty while unknown.
    QSize presentationSize() const;
    // The current item plays without waiting for data.
    bool currentItemIsLikelyToKeepUp() const;
    void removeAllItems();
    // The view the video shows in (the movie player's).
    platform::ui::View* videoView();
    platform::media::MoviePlayer* moviePlayer() const { return m_player.get(); }

private:
    void loadCurrent();
    void loadStateChanged();
    void playbackFinished(const platform::Notification& note);

    std::unique_ptr<platform::media::MoviePlayer> m_player;
    QList<ASPlayerItemPtr> m_items;
    bool m_wantsPlay = false;
    std::vector<platform::ObserverToken> m_observers;
    platform::Guard m_guard;
};
