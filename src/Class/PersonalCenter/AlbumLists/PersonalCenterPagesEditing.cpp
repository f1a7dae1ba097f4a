/*
 * Passes a long press on a poster to the page in the matching slot of the personal centre, looked
 * up afresh on each call.
 */
#include "Class/PersonalCenter/AlbumLists/PersonalCenterPagesEditing.h"

#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/PersonalCenter/AlbumLists/FavouriteViewController.h"
#include "Class/PersonalCenter/AlbumLists/SubscribeAlbumViewController.h"

void PersonalCenterPagesEditing::startFavouritesEdit()
{
    const PersonalCenterViewController* centre = PersonalCenterViewController::existingInstance();
    // The cast gives null for an empty slot and for a page of another class alike, so one test
    // covers both.
    if (auto* page = centre ? dynamic_cast<FavouriteViewController*>(centre->favouriteViewCtrl()) : nullptr)
        page->startEdit();
}

void PersonalCenterPagesEditing::startSubscriptionsEdit()
{
    const PersonalCenterViewController* centre = PersonalCenterViewController::existingInstance();
    if (auto* page = centre ? dynamic_cast<SubscribeAlbumViewController*>(centre->subscribeAlbumViewCtrl()) : nullptr)
        page->startEdit();
}
