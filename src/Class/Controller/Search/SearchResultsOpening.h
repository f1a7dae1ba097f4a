#pragma once
// The search results page as the search overlay drives it, and the slot of
// the services root (platform/foundation/Services.h) that makes it.
//
// The overlay makes one page at the first search of an opening, tells it the
// page that plays its results, puts its view into the overlay's container
// just above the header bar and starts the search; every later search of the
// same opening resets the page and starts again with the new keyword. The
// page (and its view) is released when the overlay closes.
//
// The default makes no page: the overlay then still keeps the history and the
// keyword, and shows nothing below its header bar. Main thread only.
#include <QString>

#include <memory>

class VideoPlayBaseController;

namespace platform::ui {
class View;
}

class SearchResultsPage {
public:
    virtual ~SearchResultsPage() = default;
    // The page's view, owned by the page; the overlay adds it to its
    // container and shows or hides it.
    virtual platform::ui::View* view() = 0;
    // The tab page under the overlay, through which results are played; null
    // when the overlay was opened by something else.
    virtual void setPlayingVideoController(VideoPlayBaseController* page) = 0;
    // Drops the results of the previous search before a new one.
    virtual void resetToResearch() = 0;
    virtual void setKeyword(const QString& keyword) = 0;
    // Starts the search for the keyword set last (first page of results).
    virtual void loadSearchVideoList() = 0;
};

class SearchResultsOpening {
public:
    virtual ~SearchResultsOpening() = default;
    // A new results page; none while no results page is built.
    virtual std::unique_ptr<SearchResultsPage> makeSearchResultsPage() { return nullptr; }
};
