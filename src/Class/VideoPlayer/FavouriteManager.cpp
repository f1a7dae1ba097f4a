/*
 * Sends favourite and subscription requests to the user centre service and turns the replies into
 * delegate calls. Both managers work alike: they check the preconditions locally, pass themselves
 * as the owner of the request, and handle the reply through a guarded pointer that yields null
 * once the manager is gone. The owner is also the key for cancelling, which both destructors do.
 * Favourites are kept per video and subscriptions per album. Only adding and removing favourites
 * single out an expired authorisation and offer a new login.
 */
#include "Class/VideoPlayer/FavouriteManager.h"

#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/MainThread.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr int kFavouriteForbiddenCategory = 9001;
// Lets requestVideoSubscribeStatusFinish() tell a network failure from other failures.
constexpr int kReturnNetworkError = -2;
constexpr int kUserCenterAuthorisationExpired = 4;

// The service is looked up at each use and the result is used unchecked. It must therefore stay
// registered as long as a manager lives, since the destructors call it too.
std::shared_ptr<QMPlayerUserCenterRequests> userCenter()
{
    return platform::service<QMPlayerUserCenterRequests>();
}

bool loggedIn()
{
    return platform::service<QMPlayerUserCenter>()->currentUserIsValid();
}

bool hasNetwork()
{
    // Anything but NotReachable counts as a network, whatever the kind of connection.
    return platform::NetworkMonitor::shared().currentReachabilityStatus() != platform::NotReachable;
}

int currentVid(const VideoAlbumPtr& album)
{
    return album ? album->currVid() : 0;
}

} // namespace

// ==================================================================== favourites

FavouriteManager::FavouriteManager(FavouriteManagerDelegate* delegate) : m_delegate(delegate) {}

// Cancels what is still open in this manager's name. The reply handlers also check their guarded
// pointer, so a late reply finds no manager to call.
FavouriteManager::~FavouriteManager()
{
    userCenter()->cancelUserCenterRequestViaOwner(this);
    m_delegate = nullptr;
}

bool FavouriteManager::isVideoAlbumCanBeFavourited(const VideoAlbumPtr& album)
{
    // Only the one category is refused; a null album passes as allowed.
    return !album || album->cid() != kFavouriteForbiddenCategory;
}

void FavouriteManager::requestFavouriteStatusWithVideoAlbum(const VideoAlbumPtr& album)
{
    // Without a user, a network or an album nothing is sent, and the delegate hears so within this
    // call, before it returns.
    if (!loggedIn() || !hasNetwork() || !album) {
        if (m_delegate)
            m_delegate->favouriteRequestNotSent();
        return;
    }
    const auto self = platform::GuardedPtr<FavouriteManager>(this, guard().ref());
    userCenter()->checkVideoFavouriteStatus(
        this, QString::number(currentVid(album)), [self](bool ok, const ResponseItemPtr& response, int) {
            FavouriteManager* m = self.get();
            if (!m || !m->m_delegate || !response)
                return;
            // A failed request still reports through getFavouriteStatus(), with the service's
            // return code, not favourite and an empty id. Delegates have to look at the code
            // before they trust the flag.
            if (!ok) {
                m->m_delegate->getFavouriteStatus(response->returnCode, false, QString());
                return;
            }
            // The request went through but the service answered with an error code; the delegate
            // gets the same call as for a request that was not sent.
            if (response->returnCode != 0) {
                m->m_delegate->favouriteRequestNotSent();
                return;
            }
            const QVariantMap answer = response->responseDictionary();
            // Code 0 marks a real answer. With isfavor true and favorid 57 the delegate receives
            // (0, true, "57"), the id in the string form that disFavouriteVideo() takes.
            m->m_delegate->getFavouriteStatus(0, Shortcuts::boolForKey(answer, QStringLiteral("isfavor")),
                                              QString::number(Shortcuts::integerForKey(answer, QStringLiteral("favorid"))));
        });
}

// Needs only a user; the network is not checked beforehand, so a missing connection shows up as a
// failed request in the reply.
void FavouriteManager::addFavouriteVideoWithVideoAlbum(const VideoAlbumPtr& album)
{
    if (!loggedIn()) {
        if (m_delegate)
            m_delegate->addFavouritVideoFailed(FavouriteFailure::NoUser);
        return;
    }
    const auto self = platform::GuardedPtr<FavouriteManager>(this, guard().ref());
    userCenter()->addFavouriteRecord(
        this, QString::number(currentVid(album)), [self](bool ok, const ResponseItemPtr& response, int error) {
            FavouriteManager* m = self.get();
            if (!m)
                return;
            if (ok) {
                // The reply body is the id of the new record: 57 is passed on as "57". A missing
                // response or a body that is no number gives "0".
                const int id = response ? response->responseData.toInt() : 0;
                if (m->m_delegate)
                    m->m_delegate->addFavouriteVideoSuccess(QString::number(id));
                return;
            }
            // The user centre reports an expired authorisation as code 4 with
            // the return code of whoever found it: -4 (the facade), -500 (the
            // service refused the token) or -8.
            if (error == kUserCenterAuthorisationExpired) {
                // The manager is used again after this call to show the alert, so the delegate
                // must not destroy it from inside the callback.
                if (m->m_delegate)
                    m->m_delegate->addFavouritVideoFailed(FavouriteFailure::AuthorisationExpired);
                m->showReloginAlert();
                return;
            }
            // A request the user centre refused to send (-8) failed as
            // much as one the service refused: the user is told.
            const bool already = response && response->hasResponseDictionary()
                                 && Shortcuts::integerForKey(response->responseDictionary(), QStringLiteral("status")) == -1;
            // A status of -1 in the reply means the video was a favourite already. Any other
            // status, or a reply without a dictionary, is reported as RequestFailed.
            if (m->m_delegate)
                m->m_delegate->addFavouritVideoFailed(already ? FavouriteFailure::AlreadyDone
                                                              : FavouriteFailure::RequestFailed);
        });
}

// Takes the record id handed out by getFavouriteStatus() or addFavouriteVideoSuccess(), not the
// video's id. An empty id is treated like a missing user: nothing is sent.
void FavouriteManager::disFavouriteVideo(const QString& favouriteID)
{
    if (!loggedIn() || favouriteID.isEmpty()) {
        if (m_delegate)
            m_delegate->favouriteRequestNotSent();
        return;
    }
    const auto self = platform::GuardedPtr<FavouriteManager>(this, guard().ref());
    // The service takes a list, here with a single id. The response body is ignored; only the
    // success flag and the error code decide the outcome.
    userCenter()->removeFavouriteRecord(this, {favouriteID}, [self](bool ok, const ResponseItemPtr&, int error) {
        FavouriteManager* m = self.get();
        if (!m)
            return;
        if (ok) {
            if (m->m_delegate)
                m->m_delegate->disFavouriteVideoSuccess();
            return;
        }
        if (error == kUserCenterAuthorisationExpired) {
            // As when adding, the delegate is told first and the manager must survive that call,
            // because the alert follows.
            if (m->m_delegate)
                m->m_delegate->disFavouriteVideoFailed(FavouriteFailure::AuthorisationExpired);
            m->showReloginAlert();
            return;
        }
        // Refused before it was sent (-8) or by the service: the user is told.
        if (m->m_delegate)
            m->m_delegate->disFavouriteVideoFailed(FavouriteFailure::RequestFailed);
    });
}

void FavouriteManager::cancelFavouriteRequest()
{
    // Cancels by owner, so status checks, additions and removals of this manager are dropped
    // together.
    userCenter()->cancelUserCenterRequestViaOwner(this);
}

void FavouriteManager::showReloginAlert()
{
    // User interface work has to run on the main thread, whichever thread the reply came in on.
    // The inner handlers capture nothing of the manager, so an alert already on screen keeps
    // working after the manager is gone.
    platform::mainthread::async(guard().ref(), [] {
        auto* alert = new M9AlertView(QStringLiteral("用户认证信息过期"), QStringLiteral("请您重新登陆，更新用户认证信息"));
        alert->addButtonWithTitle(QStringLiteral("立即登陆"), [](int, const QString&) {
            const auto shell = platform::service<QMPlayerAppShell>();
            // There may be no tab bar controller; the login view is then opened with a null parent
            // view.
            platform::ui::ViewController* tabs = shell->tabBarController();
            shell->showLoginViewWithController(nullptr, tabs ? tabs->view() : nullptr, QString());
        });
        alert->addButtonWithTitle(QStringLiteral("取消"));
        alert->show();
    });
}

// ==================================================================== subscriptions

SubscribeManager::SubscribeManager(SubscribeManagerDelegate* delegate) : m_delegate(delegate) {}

SubscribeManager::~SubscribeManager()
{
    cancelAllNetworkTasks();
    m_delegate = nullptr;
}

void SubscribeManager::requestVideoAlbumSubscribeStatus(const VideoAlbumPtr& album)
{
    if (!loggedIn() || !hasNetwork() || !album) {
        if (m_delegate)
            m_delegate->subscribeRequestNotSent();
        return;
    }
    const auto self = platform::GuardedPtr<SubscribeManager>(this, guard().ref());
    // Asks by album id (aid), not by the current video as the favourites do, so the answer holds
    // for the whole album.
    userCenter()->checkAlbumsSubscribeStatus(this, {QString::number(album->aid)},
                                            [self](bool ok, const ResponseItemPtr& response, int) {
                                                if (SubscribeManager* m = self.get())
                                                    m->requestVideoSubscribeStatusFinish(response, ok);
                                            });
}

// Ends each status check with one delegate call. A successful request with no response or a
// nonzero code counts as not sent, an empty list as Failed, and only a list with an entry as Read.
void SubscribeManager::requestVideoSubscribeStatusFinish(const ResponseItemPtr& response, bool succeeded)
{
    if (!m_delegate)
        return;
    if (succeeded) {
        if (!response || response->returnCode != 0) {
            m_delegate->subscribeRequestNotSent();
            return;
        }
        const QVariantList list = response->responseArray();
        if (list.isEmpty()) {
            m_delegate->getVideoSubscribeStatus(false, SubscribeStatusResult::Failed);
            return;
        }
        // One album was asked for, so only the first entry matters.
        m_delegate->getVideoSubscribeStatus(Shortcuts::boolForKey(list.first().toMap(), QStringLiteral("purchased")),
                                            SubscribeStatusResult::Read);
        return;
    }
    // A return code of -2 becomes NetworkError; any other code, or no response at all, becomes
    // Failed. The flag is false in both cases and says nothing about the real subscription.
    m_delegate->getVideoSubscribeStatus(false, response && response->returnCode == kReturnNetworkError
                                                   ? SubscribeStatusResult::NetworkError
                                                   : SubscribeStatusResult::Failed);
}

void SubscribeManager::subscribeVideoAlbum(const VideoAlbumPtr& album)
{
    // A null album is reported with the same NoUser reason as a missing login.
    if (!loggedIn() || !album) {
        if (m_delegate)
            m_delegate->subscribeVideoFailed(FavouriteFailure::NoUser);
        return;
    }
    const auto self = platform::GuardedPtr<SubscribeManager>(this, guard().ref());
    userCenter()->addSubscribeRecord(this, {QString::number(album->aid)},
                                    [self](bool ok, const ResponseItemPtr& response, int) {
                                        // Success takes all three: the request went through, a
                                        // response came, and its code is 0. A delivered reply with
                                        // code 3 is thus a failure.
                                        if (SubscribeManager* m = self.get())
                                            m->subscribeVideoFinished(!ok || !response || response->returnCode != 0);
                                    });
    // Announces the running request once it has been handed over. A service that answered within
    // the call itself would deliver the result before this announcement.
    if (m_delegate)
        m_delegate->subscribingVideo();
}

// Every failure arrives as RequestFailed; unlike for favourites, an expired login is not told
// apart and brings up no alert.
void SubscribeManager::subscribeVideoFinished(bool failed)
{
    if (!m_delegate)
        return;
    if (failed)
        m_delegate->subscribeVideoFailed(FavouriteFailure::RequestFailed);
    else
        m_delegate->subscribeVideoSuccess();
}

void SubscribeManager::disSubscribeVideoAlbum(const VideoAlbumPtr& album)
{
    // Without a user nothing was changed: that is a failure, as for subscribing.
    if (!loggedIn() || !album) {
        if (m_delegate)
            m_delegate->dissubscribeVideoFailed(FavouriteFailure::NoUser);
        return;
    }
    const auto self = platform::GuardedPtr<SubscribeManager>(this, guard().ref());
    userCenter()->removeSubscribeRecord(this, {QString::number(album->aid)},
                                       [self](bool ok, const ResponseItemPtr& response, int) {
                                           // Judged by the same three conditions as subscribing,
                                           // so a reply with a nonzero code leaves the album
                                           // reported as not unsubscribed.
                                           if (SubscribeManager* m = self.get())
                                               m->dissubscribeVideoFinished(!ok || !response || response->returnCode != 0);
                                       });
    // Sent only after the request was handed over; the early return above reports a failure
    // without it.
    if (m_delegate)
        m_delegate->dissubscribingVideo();
}

void SubscribeManager::dissubscribeVideoFinished(bool failed)
{
    if (!m_delegate)
        return;
    if (failed)
        m_delegate->dissubscribeVideoFailed(FavouriteFailure::RequestFailed);
    else
        m_delegate->dissubscribeVideoSuccess();
}

// Drops status, subscribe and unsubscribe requests alike, as they share this owner. The delegate
// gets no call from here, so a caller showing progress has to end it itself.
void SubscribeManager::cancelAllNetworkTasks()
{
    userCenter()->cancelUserCenterRequestViaOwner(this);
}

void SubscribeManager::disRequestVideoAlbumSubscribeStatus()
{
    // The status request slot is never filled; nothing to cancel.
}
