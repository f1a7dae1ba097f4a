#pragma once
// What the poster views ask of the pages and services around them. Each is
// answered by a class built elsewhere (the list pages, the home page, the
// personal centre, the tab bar, the subscriptions store); tests answer them
// with small doubles.
#include "modules/DataCenter/DataCenter/SupportItems/ChannelItem.h"
#include "platform/foundation/Services.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/foundation/Guard.h"

#include <QString>

namespace platform::ui {
class View;
}

// The kind of page that receives a tile's taps; the corner rule's paid mark
// depends on it.
enum class PosterHostPageKind { Other, ListPage, HomePage };

// A view that shows one album and passes taps on it to a
// VideoPosterViewDelegate: the poster tiles and the rank rows.
class VideoAlbumTile {
public:
    virtual ~VideoAlbumTile() = default;
    virtual VideoAlbumPtr videoAlbum() const = 0;
};

// The album of a tapped view: the tile's, none for any other view.
VideoAlbumPtr albumOfTappedTile(platform::ui::View* tile);

// Receiver of taps on poster tiles and rank rows. The tile is passed as the
// view that was tapped (a VideoPosterView or a RankVideoView); its album is
// read from it (albumOfTappedTile).
class VideoPosterViewDelegate : public virtual platform::Guarded {
public:
    // Whether the receiver adopts the tap protocol, and whether it answers
    // the tap operation: both are asked before a tap is passed on.
    virtual bool conformsToVideoPosterViewDelegate() const { return true; }
    virtual bool answersVideoViewTouched() const { return true; }
    virtual void videoViewTouched(platform::ui::View* tile, const QString& enterSource)
    {
        Q_UNUSED(tile);
        Q_UNUSED(enterSource);
    }
    // What kind of page this is, and the channel it shows.
    virtual PosterHostPageKind posterHostPageKind() const { return PosterHostPageKind::Other; }
    virtual ChannelItemPtr posterHostChannelItem() const { return nullptr; }
};

// The favourites page's answer whether an album is marked for deletion.
class PosterViewForFavouriteDelegate {
public:
    virtual ~PosterViewForFavouriteDelegate() = default;
    virtual bool answersIsInSelectedArray() const { return true; }
    virtual bool isInSelectedArray(const VideoAlbumPtr& album)
    {
        Q_UNUSED(album);
        return false;
    }
};

// The subscriptions page's answer whether an album is marked for cancelling.
class PosterViewForSubscribeAlbumDelegate {
public:
    virtual ~PosterViewForSubscribeAlbumDelegate() = default;
    virtual bool answersIsSubscribePosterViewSelected() const { return true; }
    virtual bool isSubscribePosterViewSelected(const VideoAlbumPtr& album)
    {
        Q_UNUSED(album);
        return false;
    }
};

// An album that stands for one subscription and knows whether new videos
// arrived for it.
class SubscribedAlbumState {
public:
    virtual ~SubscribedAlbumState() = default;
    virtual bool isSubscribeVideoItemUpdated() const = 0;
};

// The personal centre's entries into edit mode of its favourites and
// subscriptions pages (a long press on a tile starts editing). A slot of the
// services root; the default, while there is no personal centre, does nothing.
class PersonalCenterEditing {
public:
    virtual ~PersonalCenterEditing() = default;
    virtual void startFavouritesEdit() {}
    virtual void startSubscriptionsEdit() {}
};

// The root tab bar's answer whether a channel code has a page of its own. A
// slot of the services root; the default knows no channel.
class RelativeChannelLookup {
public:
    virtual ~RelativeChannelLookup() = default;
    virtual bool hasRelativeChannelWithCatecode(int code) const
    {
        Q_UNUSED(code);
        return false;
    }
};
