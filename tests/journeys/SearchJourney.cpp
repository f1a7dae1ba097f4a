// A search as a person makes it: the search button of the home page's
// header bar opens the search, the first character of a word brings its
// association words, the whole word and the return key bring the results,
// the service's own album among them opens its detail page, and after the
// client has been started again the word heads the search history.
#include "driver/Journey.h"

#include "Class/Controller/Search/AssociationWordsTableViewController.h"
#include "Class/Controller/Search/SearchBackgroundView.h"
#include "Class/Controller/Search/SearchInputViewController.h"
#include "Class/Controller/Search/SearchKeywordsCell.h"
#include "Class/Controller/Search/SearchKeywordsView.h"
#include "Class/Controller/viewController/HomeViewController.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/Search/AccurateSearchCell.h"
#include "Class/Search/ArtistVideoListView.h"
#include "Class/Search/SearchResViewController.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "routes/search.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform::ui;

namespace {

// Taps the search button of the home page's header bar; the search's input page once it is open.
SearchInputViewController* searchJourneyOpen(journeys::Journey& journey, HomeViewController* home)
{
    if (!home || !home->headerBar() || !journey.tap(home->headerBar()->searchBtn()))
        return nullptr;
    auto* overlay = journey.waitFor<SearchBackgroundView>([](SearchBackgroundView* v) { return v->isOpen(); });
    return overlay ? overlay->searchInputVC() : nullptr;
}

} // namespace

TEST(SearchJourney, ATypedWordGivesAssociationsItsResultsOpenADetailPageAndItIsInTheHistoryAfterARestart)
{
    journeys::Journey journey(u"Search"_s);
    journey.start();
    SearchInputViewController* search = searchJourneyOpen(journey, journey.passFirstLaunch());
    ASSERT_TRUE(search);
    ASSERT_TRUE(search->searchField()->isFirstResponder());

    // The first character: association words drop below the field.
    const QString word = QString::fromUtf8(sample::search::kFoundKeyword);
    journey.type(word.left(1));
    journey.pass(0.3);
    ASSERT_TRUE(journey.waitUntil([&] {
        PopoverController* popover = search->associationWordsPopoverController();
        return popover && popover->isPopoverVisible() && search->associationWordsTVC()
            && !search->associationWordsTVC()->associationWords().isEmpty();
    }));
    EXPECT_TRUE(search->associationWordsTVC()->associationWords().contains(u"渡口人家"_s));
    journey.picture(u"associations"_s);

    // The whole word and the return key: the results, the person and the albums first.
    journey.type(word.mid(1));
    journey.pressReturn();
    auto* results = dynamic_cast<SearchResViewController*>(search->searchResViewController());
    ASSERT_TRUE(results);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return results->accurateSearchRequestID() == 0 && results->ambiguouseSearchRequestID() == 0
                && results->artistItem() && results->videosTotalCount() == sample::search::kFoundVideoCount;
        },
        15));
    journey.pass(1);
    journey.picture(u"results"_s);

    // Scrolled down to the service's own album, a tap on it opens its detail page.
    TableView* table = results->tableView();
    journey.dragScrollView(table, Point(0, 300));
    auto* album = dynamic_cast<AccurateSearchCell*>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(album);
    ASSERT_TRUE(journey.tap(album, Point(90, 100)));
    auto* detail = journey.waitForPage<MidPageSkeletonPage>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->videoAlbum());
    EXPECT_EQ(detail->videoAlbum()->aid, 6001);
    // The album's title, then its episode's once one plays.
    ASSERT_TRUE(journey.waitUntil([&] { return detail->headerTitle().startsWith(u"渡口人家"_s); }, 15));
    ASSERT_TRUE(journey.waitForText(u"1-12"_s));
    journey.pass(0.5);
    journey.picture(u"detail-page"_s);

    // Started again: the word heads the history of the search.
    journey.restart();
    auto* home = journey.waitForPage<HomeViewController>(20);
    // The launch picture lies over the pages for its five seconds.
    journey.pass(6);
    search = searchJourneyOpen(journey, home);
    ASSERT_TRUE(search);
    SearchKeywordsView* history = search->historywordsView();
    ASSERT_TRUE(history);
    history->layoutIfNeeded();
    auto* first = qobject_cast<SearchKeywordsCell*>(
        static_cast<TableView*>(history)->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->leftBtn()->currentTitle(), word);
    journey.pass(1);
    journey.picture(u"history"_s);
}
