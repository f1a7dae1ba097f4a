/*
 * Plays a list of items through a single movie player, where the first entry of m_items is the
 * current item. Notifications of the movie player drive the queue: load changes lead to
 * loadStateChanged(), which reports readiness, and the end of playback leads to
 * playbackFinished(), which reports the result and loads the next item. m_wantsPlay keeps the
 * owner's last play or pause across items, so a following item starts by itself when playing is
 * wanted.
 */
#include "modules/AdvertSystem/AdvertSystem/Classes/ASQueuePlayer.h"

#include "platform/media/MoviePlayer.h"

#include <cmath>

using platform::media::MoviePlayer;

std::shared_ptr<ASPlayerItem> ASPlayerItem::initWithAdvertItem(const ASAdvertItemPtr& advert)
{
    if (!advert || advert->advertURL.isEmpty() || advert->advertURL.endsWith(QStringLiteral("swf")))
        return nullptr;
    auto item = std::make_shared<ASPlayerItem>();
    item->advertItem = advert;
    item->url = QUrl(advert->advertURL);
    return item;
}

ASQueuePlayer::ASQueuePlayer(const QList<ASPlayerItemPtr>& items) : m_player(std::make_unique<MoviePlayer>()), m_items(items)
{
    m_player->setShouldAutoplay(false);
    m_player->setScalingMode(platform::media::MovieScalingMode::AspectFit);
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The observers capture this object by plain pointer, so each one asks the guard before it
    // touches a member.
    const platform::GuardRef alive = m_guard.ref();
    m_observers.push_back(centre.addObserver(platform::media::MoviePlayerLoadStateDidChangeNotification, m_player.get(),
                                             [this, alive](const platform::Notification&) {
                                                 if (alive.alive())
                                                     loadStateChanged();
                                             }));
    m_observers.push_back(centre.addObserver(platform::media::MoviePlayerIsPreparedToPlayDidChangeNotification,
                                             m_player.get(), [this, alive](const platform::Notification&) {
                                                 if (alive.alive())
                                                     loadStateChanged();
                                             }));
    m_observers.push_back(centre.addObserver(platform::media::MoviePlayerPlaybackDidFinishNotification, m_player.get(),
                                             [this, alive](const platform::Notification& note) {
                                                 if (alive.alive())
                                                     playbackFinished(note);
                                             }));
    // Loading comes after the observers are in place, so that no notification of the first item is
    // missed. m_wantsPlay is still false, so the item loads without starting.
    loadCurrent();
}

ASQueuePlayer::~ASQueuePlayer()
{
    // The observers go first, so a notification raised by stop() does not reach an object that is
    // being destroyed.
    m_observers.clear();
    m_player->stop();
}

void ASQueuePlayer::loadCurrent()
{
    const ASPlayerItemPtr item = currentItem();
    // Autoplay is set before the address, so it already holds when the new item loads. An empty
    // queue gives the movie player an empty address.
    m_player->setShouldAutoplay(m_wantsPlay);
    m_player->setContentURL(item ? item->url : QUrl());
}

void ASQueuePlayer::loadStateChanged()
{
    const ASPlayerItemPtr item = currentItem();
    // Two notifications lead here and may come in either order or repeatedly. Leaving once the
    // status is known makes readiness reported at most once per item.
    if (!item || item->status != ASPlayerItem::Unknown)
        return;
    if (!m_player->isPreparedToPlay() && !(m_player->loadState() & platform::media::MovieLoadStatePlayable))
        return;
    item->status = ASPlayerItem::ReadyToPlay;
    if (statusChanged)
        statusChanged(item);
}

void ASQueuePlayer::playbackFinished(const platform::Notification& note)
{
    const ASPlayerItemPtr item = currentItem();
    if (!item)
        return;
    const int reason = note.userInfo.value(platform::media::MoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt();
    // An error before readiness marks the item Failed and goes to statusChanged; one after it goes
    // to failedToPlayToEnd and leaves the status ReadyToPlay. In both cases the item stays at the
    // front, so the queue does not move on until the owner acts.
    if (reason == int(platform::media::MovieFinishReason::PlaybackError)) {
        if (item->status != ASPlayerItem::ReadyToPlay) {
            item->status = ASPlayerItem::Failed;
            if (statusChanged)
                statusChanged(item);
        } else if (failedToPlayToEnd) {
            failedToPlayToEnd(item);
        }
        return;
    }
    if (reason != int(platform::media::MovieFinishReason::PlaybackEnded))
        return;
    // The owner hears of the end while the item is still the current one;
    // then the queue moves on by itself (unless the owner emptied it).
    if (item->observesEnd && didPlayToEnd)
        didPlayToEnd(item);
    // The callback may have emptied the queue, so the front is compared again before it is
    // removed. With items A and B, the end of A removes A and loads B. An item with observesEnd
    // false is passed over silently, but the queue still advances.
    if (!m_items.isEmpty() && m_items.first() == item) {
        m_items.removeFirst();
        loadCurrent();
    }
}

void ASQueuePlayer::play()
{
    // The wish is stored even when the queue is empty; only the call to the movie player needs a
    // current item.
    m_wantsPlay = true;
    m_player->setShouldAutoplay(true);
    if (currentItem())
        m_player->play();
}

void ASQueuePlayer::pause()
{
    m_wantsPlay = false;
    m_player->setShouldAutoplay(false);
    m_player->pause();
}

double ASQueuePlayer::rate() const
{
    return m_player->playbackState() == platform::media::MoviePlaybackState::Playing ? m_player->currentPlaybackRate()
                                                                                      : 0.0;
}

double ASQueuePlayer::currentTime() const
{
    const double time = m_player->currentPlaybackTime();
    // Turns NaN, infinite and negative times into 0, so callers can calculate with the result
    // directly.
    return std::isfinite(time) && time > 0 ? time : 0.0;
}

QSize ASQueuePlayer::presentationSize() const
{
    return currentItem() ? m_player->naturalSize() : QSize();
}

bool ASQueuePlayer::currentItemIsLikelyToKeepUp() const
{
    // The load state is a set of bits: the playable bit must be set and the stalled bit clear.
    const int state = m_player->loadState();
    return currentItem() && (state & platform::media::MovieLoadStatePlayable)
        && !(state & platform::media::MovieLoadStateStalled);
}

void ASQueuePlayer::removeAllItems()
{
    // The list is emptied before stop(), so a finish notification that results finds no current
    // item and is ignored.
    m_items.clear();
    m_player->stop();
}

platform::ui::View* ASQueuePlayer::videoView()
{
    return m_player->view();
}
