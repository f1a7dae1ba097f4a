#pragma once
// What the tablet player uses of the advert system: the advert manager
// (may a kind of advert load, request adverts), the pre-roll advert player,
// the advert's click-through page over the player and the pause-advert
// picture. The advert system installs its classes in the services root
// (ASAdvertManager, QMPlayerAdvertFactory); the default manager allows no advert.
//
// Owned by the main thread.
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"

#include <QDateTime>
#include <QList>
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

// Advert types.
enum ASAdvertType : int { ASAdvertTypePreRoll = 0, ASAdvertTypePause = 1, ASAdvertTypeBanner = 2, ASAdvertTypeStartUp = 3 };

// One advert.
struct ASAdvertItem {
    QString jumpURLStr; // the click-through address
    QString mediaURL;   // the advert's video or picture
    double duration = 0;
    // A launch advert: its picture's file in the advert media cache (empty
    // while not cached), the address it is logged with and how long it shows.
    QString localURL;
    QString advertURL;
    double showSeconds = 0;
};
using ASAdvertItemPtr = std::shared_ptr<ASAdvertItem>;

// Who hears the launch advert's answer.
class ASAdvertInitPicDelegate {
public:
    virtual ~ASAdvertInitPicDelegate() = default;
    virtual void receiveADItem(const ASAdvertItemPtr& item) { Q_UNUSED(item); }
    // No usable advert: the request failed, timed out or answered nothing usable.
    virtual void requestInitADItemFailed() {}
};
using ASAdvertItemList = QList<ASAdvertItemPtr>;
Q_DECLARE_METATYPE(ASAdvertItemList)

// The request the player fills.
struct AdRequestItem {
    QString categoryID;
    QString videoID;
    QString videoDuration;
    QString cateCode;
    QString videoArea;
    QString source;
    int advertType = ASAdvertTypePreRoll;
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

    // The launch advert. The delegate (not owned; forgotten when its guard
    // goes) hears the answer. With no advert system the answer is "none",
    // on the next pass of the main loop.
    virtual void setInitPicDelegate(ASAdvertInitPicDelegate* delegate, platform::GuardRef guard)
    {
        m_initPicDelegate = delegate;
        m_initPicGuard = std::move(guard);
    }
    virtual void startRequestInitADPic();
    // Tracks an advert: 1 shown (exposure), 4 finished.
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
    // 0 loading, 1 playing, 2 paused, 3 exited.
    virtual int playerState() const = 0;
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
    // NO for an empty or malformed address.
    virtual bool loadAdvertPoster(const QString& address) = 0;
    virtual void onClose() = 0;
    std::function<void(ASAdvertWebPosterView*)> closed;
};

// The pause-advert picture. `loaded` follows when its picture has arrived,
// `clicked` with the click-through address, `shouldBeRemoved` when it closes.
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
