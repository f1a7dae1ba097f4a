#pragma once
// What the rest of the client uses of the advert system: the advert manager
// (may a kind of advert load, request adverts, the start-up picture, advert
// tracking), the pre-roll advert player, the advert's click-through page and
// the picture advert view. The slots of the services root are ASAdvertManager
// and QMPlayerAdvertFactory; the defaults allow no advert and make nothing,
// the program installs the real ones (ASAdvertManagerImpl, makers of the
// advert views).
//
// Owned by the main thread.
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertItem.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/AdRequestItem.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/Geometry.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace platform::ui {
class View;
}

// Posted by the manager when an advert request has been answered; userInfo
// `ASAdvertManagerNotificationKeyAdvertType` (number) and
// `ASAdvertManagerNotificationKeyAdvertInfo` (the adverts, absent when none).
inline constexpr const char* ASAdvertManagerNotificationAdRequestFinished = "ASAdvertManagerNotificationAdRequestFinished";
inline constexpr const char* ASAdvertManagerNotificationKeyAdvertType = "ASAdvertManagerNotificationKeyAdvertType";
inline constexpr const char* ASAdvertManagerNotificationKeyAdvertInfo = "ASAdvertManagerNotificationKeyAdvertInfo";
// Posted by the manager when no pre-roll advert was shown in time.
inline constexpr const char* ASAdvertManagerNotificationAdvertExit = "ASAdvertManagerNotificationAdvertExit";

// Tracking kinds of postAdvertTrack().
enum ASAdvertTrackType : int {
    ASAdvertTrackExposure = 1,
    ASAdvertTrackClick = 2,
    ASAdvertTrackFinish = 4,
    ASAdvertTrackPreRollEnd = 8,
};

// Who hears the start-up picture's answer.
class ASAdvertInitPicDelegate {
public:
    virtual ~ASAdvertInitPicDelegate() = default;
    virtual void receiveADItem(const ASAdvertItemPtr& item) { Q_UNUSED(item); }
    // No usable advert: the request failed, timed out or answered nothing usable.
    virtual void requestInitADItemFailed() {}
};

class ASAdvertManager {
public:
    virtual ~ASAdvertManager() = default;
    // NO without a network or when that kind of advert is switched off.
    virtual bool shouldLoadAdvert(int type) const
    {
        Q_UNUSED(type);
        return false;
    }
    // Answers with ASAdvertManagerNotificationAdRequestFinished.
    virtual void requestAdvertInfo(const AdRequestItem& request) { Q_UNUSED(request); }

    // The start-up picture. The delegate (not owned; forgotten when its guard
    // goes) hears the answer. With no advert system the answer is "none",
    // on the next pass of the main loop.
    virtual void setInitPicDelegate(ASAdvertInitPicDelegate* delegate, platform::GuardRef guard)
    {
        m_initPicDelegate = delegate;
        m_initPicGuard = std::move(guard);
    }
    virtual void startRequestInitADPic();
    // Tracks an advert (ASAdvertTrackType).
    virtual void postAdvertTrack(const ASAdvertItemPtr& item, int trackType) { Q_UNUSED(item); Q_UNUSED(trackType); }

protected:
    ASAdvertInitPicDelegate* initPicDelegate() const { return m_initPicGuard.alive() ? m_initPicDelegate : nullptr; }

private:
    ASAdvertInitPicDelegate* m_initPicDelegate = nullptr;
    platform::GuardRef m_initPicGuard;
    platform::Guard m_defaultGuard;
};

class ASAdvertPlayerViewController_iPad;

// What the advert player tells the player screen.
class ASAdvertPlayerViewControllerDelegate {
public:
    virtual ~ASAdvertPlayerViewControllerDelegate() = default;
    virtual void advertPlayerViewControllerShowWebView(ASAdvertPlayerViewController_iPad* player,
                                                       const ASAdvertItemPtr& item) = 0;
    virtual void advertPlayerViewControllerPlaybackFinished(ASAdvertPlayerViewController_iPad* player) = 0;
    virtual void advertPlayerViewControllerPlaybackFailed(ASAdvertPlayerViewController_iPad* player) = 0;
    virtual void advertPlayerViewControllerDelegateAlertSkipAdvert(ASAdvertPlayerViewController_iPad* player) = 0;
    virtual void advertPlayerViewControllerPreparedLoadDidFinished(ASAdvertPlayerViewController_iPad* player) = 0;
    // Whether a tap at that point of the player's view is an advert click.
    virtual bool advertPlayerViewControllerResponedToClick(ASAdvertPlayerViewController_iPad* player,
                                                           platform::ui::Point at) = 0;
};

// Where the pre-roll advert player stands.
enum class ASAdvertPlayerState { Loading = 0, Playing = 1, Paused = 2, Exited = 3 };

// The pre-roll advert player. Its view belongs to the view it is put in.
class ASAdvertPlayerViewController_iPad {
public:
    virtual ~ASAdvertPlayerViewController_iPad() = default;
    virtual platform::ui::View* view() = 0;
    virtual void loadAdvert(const ASAdvertItemList& adverts) = 0;
    virtual void showAttachView(bool show, int viewMode) = 0;
    virtual void setAttacthViewsMargin(float left, float bottom) = 0;
    virtual void showAdvertPromptView(bool show) = 0;
    virtual void playVideo() = 0;
    virtual void pauseVideo() = 0;
    virtual void exitPlayer() = 0;
    virtual ASAdvertPlayerState playerState() const = 0;
    QDateTime formalVideoPreloadFinishedDate() const { return m_formalVideoPreloadFinishedDate; }
    void setFormalVideoPreloadFinishedDate(const QDateTime& date) { m_formalVideoPreloadFinishedDate = date; }

private:
    QDateTime m_formalVideoPreloadFinishedDate;
};

// An advert's web page over the player with a close button. Closing it, by
// the user or by onClose(), calls `closed` with the view.
class ASAdvertWebPosterView {
public:
    virtual ~ASAdvertWebPosterView() = default;
    virtual platform::ui::View* view() = 0;
    // NO for an empty or malformed address, or one that is not a web page's.
    virtual bool loadAdvertPoster(const QString& address) = 0;
    virtual void onClose() = 0;
    std::function<void(ASAdvertWebPosterView*)> closed;
};

// A picture advert (the pause picture, the banner). `loaded` follows when
// its picture has arrived, `clicked` with the click-through address,
// `shouldBeRemoved` when it closes; `requestFinished` and `requestFailed`
// tell whether a new advert came.
class ASAdvertView {
public:
    virtual ~ASAdvertView() = default;
    virtual platform::ui::View* view() = 0;
    // Requests the picture.
    virtual void updateAdvertView() = 0;
    // The advert shown, null before one has arrived.
    virtual ASAdvertItemPtr advertItem() const = 0;
    std::function<void(ASAdvertView*)> loaded;
    std::function<void(const QString&)> clicked;
    std::function<void(ASAdvertView*)> shouldBeRemoved;
    std::function<void(ASAdvertView*)> requestFinished;
    std::function<void(ASAdvertView*)> requestFailed;
};

// Makers of the advert system's views; empty makers make nothing.
struct QMPlayerAdvertFactory {
    // `initWithAdvertFrame:delegate:`; the delegate is not owned and outlives the player.
    std::function<std::unique_ptr<ASAdvertPlayerViewController_iPad>(const platform::ui::Rect& frame,
                                                                     ASAdvertPlayerViewControllerDelegate* delegate)>
        advertPlayer;
    std::function<std::unique_ptr<ASAdvertWebPosterView>(const platform::ui::Rect& frame)> webPoster;
    // `initWithFrame:ADRequestItem:`
    std::function<std::unique_ptr<ASAdvertView>(const platform::ui::Rect& frame, const AdRequestItem& request)>
        advertView;
};
