#pragma once
// Favourite and subscription requests of an album, put to the user centre,
// their answers turned into delegate calls with simple result codes. The
// player's side panel and the detail page's tool bar each own one of each.
// FavouriteManager works on the album's current video, SubscribeManager on
// the album. Releasing a manager cancels what it still has outstanding.
//
// Owned by the main thread.
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/foundation/Guard.h"

#include <QString>

// Why adding or removing a favourite or a subscription failed.
enum class FavouriteFailure { NoUser = 0, RequestFailed = 1, AlreadyDone = 2, AuthorisationExpired = 3 };

// Every call is optional: the defaults do nothing.
class FavouriteManagerDelegate {
public:
    virtual ~FavouriteManagerDelegate() = default;
    // The request's return code (0 success), the state and the favourite id (empty on failure).
    virtual void getFavouriteStatus(int errorCode, bool status, const QString& favouriteID)
    {
        Q_UNUSED(errorCode); Q_UNUSED(status); Q_UNUSED(favouriteID);
    }
    virtual void addFavouriteVideoSuccess(const QString& favouriteID) { Q_UNUSED(favouriteID); }
    // AlreadyDone: the video was a favourite already.
    virtual void addFavouritVideoFailed(FavouriteFailure why) { Q_UNUSED(why); }
    virtual void disFavouriteVideoSuccess() {}
    // RequestFailed or AuthorisationExpired.
    virtual void disFavouriteVideoFailed(FavouriteFailure why) { Q_UNUSED(why); }
    // A status request or a removal went out to no one (no user, no network,
    // no album or id, or the request was refused before sending): no other
    // answer follows.
    virtual void favouriteRequestNotSent() {}
};

class FavouriteManager : public platform::Guarded {
public:
    explicit FavouriteManager(FavouriteManagerDelegate* delegate = nullptr);
    ~FavouriteManager() override;
    FavouriteManager(const FavouriteManager&) = delete;
    FavouriteManager& operator=(const FavouriteManager&) = delete;

    // NO for the albums of category 9001.
    static bool isVideoAlbumCanBeFavourited(const VideoAlbumPtr& album);

    void requestFavouriteStatusWithVideoAlbum(const VideoAlbumPtr& album);
    void addFavouriteVideoWithVideoAlbum(const VideoAlbumPtr& album);
    void disFavouriteVideo(const QString& favouriteID);
    void cancelFavouriteRequest();

    FavouriteManagerDelegate* mgrDelegate() const { return m_delegate; }
    void setMgrDelegate(FavouriteManagerDelegate* delegate) { m_delegate = delegate; }

private:
    // The alert that asks for a new login after the authorisation expired.
    void showReloginAlert();

    FavouriteManagerDelegate* m_delegate = nullptr;
};

// Every call is optional: the defaults do nothing.
// How a subscription status request ended: its answer read, a network error,
// or any other failure (an empty answer too).
enum class SubscribeStatusResult { Read = 0, NetworkError = 3, Failed = 5 };

class SubscribeManagerDelegate {
public:
    virtual ~SubscribeManagerDelegate() = default;
    virtual void subscribingVideo() {}
    virtual void subscribeVideoSuccess() {}
    // NoUser or RequestFailed.
    virtual void subscribeVideoFailed(FavouriteFailure why) { Q_UNUSED(why); }
    virtual void dissubscribingVideo() {}
    virtual void dissubscribeVideoSuccess() {}
    // NoUser or RequestFailed.
    virtual void dissubscribeVideoFailed(FavouriteFailure why) { Q_UNUSED(why); }
    // `subscribed` counts only when the answer was read.
    virtual void getVideoSubscribeStatus(bool subscribed, SubscribeStatusResult result)
    {
        Q_UNUSED(subscribed); Q_UNUSED(result);
    }
    // A status request went out to no one (no user, no network, no album),
    // or its answer could not be read: no other answer follows.
    virtual void subscribeRequestNotSent() {}
};

class SubscribeManager : public platform::Guarded {
public:
    explicit SubscribeManager(SubscribeManagerDelegate* delegate = nullptr);
    ~SubscribeManager() override;
    SubscribeManager(const SubscribeManager&) = delete;
    SubscribeManager& operator=(const SubscribeManager&) = delete;

    void requestVideoAlbumSubscribeStatus(const VideoAlbumPtr& album);
    void subscribeVideoAlbum(const VideoAlbumPtr& album);
    void disSubscribeVideoAlbum(const VideoAlbumPtr& album);
    void cancelAllNetworkTasks();
    void disRequestVideoAlbumSubscribeStatus();

    SubscribeManagerDelegate* mgrDelegate() const { return m_delegate; }
    void setMgrDelegate(SubscribeManagerDelegate* delegate) { m_delegate = delegate; }

private:
    void requestVideoSubscribeStatusFinish(const ResponseItemPtr& response, bool succeeded);
    void subscribeVideoFinished(bool failed);
    void dissubscribeVideoFinished(bool failed);

    SubscribeManagerDelegate* m_delegate = nullptr;
};
