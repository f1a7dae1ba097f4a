#pragma once
// Makes the poster tile kind of a view type: 0 home, 1 channel lists,
// 2 detail-page recommendations, 3 search results, 5 favourites,
// 6 subscriptions; 4 and every other value the plain tile.
#include "Class/View/VideoViews/VideoPosterView.h"

class VideoPosterViewFactory {
public:
    // A new, built tile with no parent; whoever adds it to a view owns it.
    static VideoPosterView* getVideoPosterViewWithFrame(const platform::ui::Rect& frame, int viewType,
                                                        bool isVerticalMode);
};
