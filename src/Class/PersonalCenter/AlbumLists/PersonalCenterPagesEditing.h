#pragma once
// The personal centre's entries into edit mode, answered by its favourites
// and subscriptions pages: a long press on one of their posters reaches the
// page in the centre's favourites or subscriptions slot. Nothing happens
// while there is no centre or no such page. Main thread only.
#include "Class/View/VideoViews/PosterHosts.h"

class PersonalCenterPagesEditing : public PersonalCenterEditing {
public:
    void startFavouritesEdit() override;
    void startSubscriptionsEdit() override;
};
