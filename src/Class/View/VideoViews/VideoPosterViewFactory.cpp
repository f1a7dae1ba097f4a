/*
 * Turns a view type number into a tile and builds its views before handing it out, so the caller
 * gets one that is ready to show an album.
 */
#include "Class/View/VideoViews/VideoPosterViewFactory.h"

#include "Class/View/VideoViews/VideoPosterViewKinds.h"

VideoPosterView* VideoPosterViewFactory::getVideoPosterViewWithFrame(const platform::ui::Rect& frame, int viewType,
                                                                     bool isVerticalMode)
{
    VideoPosterView* tile = nullptr;
    switch (viewType) {
    case 0: tile = new VideoPosterViewForHome(frame, isVerticalMode); break;
    case 1: tile = new VideoPosterViewForChannel(frame, isVerticalMode); break;
    case 2: tile = new VideoPosterViewCustom(frame, isVerticalMode); break;
    case 3: tile = new VideoPosterViewForSearch(frame, isVerticalMode); break;
    case 5: tile = new VideoPosterViewForFavourite(frame, isVerticalMode); break;
    case 6: tile = new VideoPosterViewForSubScribe(frame, isVerticalMode); break;
    default: tile = new VideoPosterView(frame, isVerticalMode); break;
    }
    // Runs on the fully constructed object, so the virtual steps inside reach the overrides of the
    // chosen kind.
    tile->initWithFrame(frame, isVerticalMode);
    return tile;
}
