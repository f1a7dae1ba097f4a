// The search overlay on a real window over a real tab page, against the
// sample service on the scheduler's virtual clock: the search button opens
// it with the hot words and the history, typing asks for association words
// once 0.2 s after the last edit and shows them in a popover, deleting the
// last character closes the list, more than 100 characters are refused, the
// return key puts the word at the front of the history and opens the results
// page, and the overlay closes by the back button, a tab change or a tap on
// the dim area. Pictures of the keyword panels and the association list.
#include "Class/Controller/Search/AssociationWordsTableViewController.h"
#include "Class/Controller/Search/SearchAssociationWords.h"
#include "Class/Controller/Search/SearchBackgroundView.h"
#include "Class/Controller/Search/SearchInputViewController.h"
#include "Class/Controller/Search/SearchKeywordState.h"
#include "Class/Controller/Search/SearchKeywordsCell.h"
#include "Class/Controller/Search/SearchKeywordsView.h"
#include "Class/Controller/Search/SearchResultsOpening.h"
#include "Class/Controller/viewController/LiveTVViewController.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/Utility/userDefaultUtility.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "routes/endpoints.h"
#include "support/ScreenInput.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"
#include "SearchServiceFixture.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::pressKey;
using testing_support::runUntil;

namespace {

// The shared player screen is built in a later module that this test does
// not link: a double writes down what the overlay asks of it.
struct SearchOverlayPlayerDouble : SearchOverlayPlayer {
    void playerPause(View*) override { calls << "pause"; }
    void playerPlay(View*) override { calls << "play"; }
    QStringList calls;
};

// The results page is a neighbour's and not built here: a double writes
// down how the overlay drives it and shows a plain view.
struct SearchOverlayResultsDouble : SearchResultsPage {
    explicit SearchOverlayResultsDouble(QStringList& calls) : calls(calls), page(new View(Rect(0, 56, 1024, 634))) {}
    ~SearchOverlayResultsDouble() override { delete page.data(); }
    View* view() override { return page; }
    void setPlayingVideoController(VideoPlayBaseController* p) override { playing = p; }
    void resetToResearch() override { calls << "reset"; }
    void setKeyword(const QString& keyword) override { calls << "keyword " + keyword; }
    void loadSearchVideoList() override { calls << "load"; }
    QStringList& calls;
    QPointer<View> page;
    VideoPlayBaseController* playing = nullptr;
};

struct SearchOverlayResultsMaker : SearchResultsOpening {
    std::unique_ptr<SearchResultsPage> makeSearchResultsPage() override
    {
        ++made;
        auto page = std::make_unique<SearchOverlayResultsDouble>(calls);
        last = page.get();
        return page;
    }
    int made = 0;
    QStringList calls;
    SearchOverlayResultsDouble* last = nullptr;
};

QStringList searchOverlayHistoryOnDisk()
{
    return platform::plist::readFile(SearchKeywordsModel::getKeywordsHistoryFilePath())
        .value_or(QVariant())
        .toStringList();
}

// The history panel's clear button (the bin beside its title).
Button* searchOverlayClearButton(SearchKeywordsView* panel)
{
    for (View* v : uitest::allViews())
        if (auto* b = qobject_cast<Button*>(v); b && b->frame() == Rect(340, 0, 27, 28) && b->isDescendantOfView(panel))
            return b;
    return nullptr;
}

} // namespace

class SearchOverlayTest : public SearchServiceFixture {
protected:
    void SetUp() override
    {
        SearchServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        Application::shared().resetForTesting();
        View::setAnimationsEnabled(false);
        auto& root = platform::Services::root();
        root.install<SearchOverlayOpening>(std::make_shared<SearchBackgroundOpening>());
        root.install<SearchOverlayPlayer>(player);
        root.install<SearchResultsOpening>(results);
        for (const char* name : {kNSNotificationShowSearchView, kNSNotificationCloseSearchView})
            observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification& n) { posted << n.name; }));

        window.makeKeyAndVisible();
        auto channel = std::make_shared<ChannelItem>();
        channel->channelName = QStringLiteral("电影");
        page.setChannelItem(channel);
        window.setRootViewController(&page);
        page.addHeaderBar();
    }
    void TearDown() override
    {
        observers.clear();
        window.setRootViewController(nullptr);
        page.setSearchBgView(nullptr);
        View::setAnimationsEnabled(true);
        time.advance(5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SearchServiceFixture::TearDown();
    }

    // Taps the header bar's search button and lets the overlay open.
    SearchInputViewController* open()
    {
        page.headerBar()->searchBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
        runUntil([&] { return overlay() && overlay()->isOpen(); });
        return overlay() ? overlay()->searchInputVC() : nullptr;
    }
    SearchBackgroundView* overlay() { return qobject_cast<SearchBackgroundView*>(page.searchBgView()); }
    SearchInputViewController* input() { return overlay() ? overlay()->searchInputVC() : nullptr; }
    TextField* field() { return input()->searchField(); }
    void type(const QString& text)
    {
        for (const QChar c : text)
            field()->insertText(QString(c));
    }
    bool hotWordsAnswered() { return runUntil([&] { return input()->hotwordsView()->model().requestID() == 0; }); }
    bool popoverShown()
    {
        auto* popover = input()->associationWordsPopoverController();
        return popover && popover->isPopoverVisible();
    }

    testing_support::VirtualTime time;
    std::shared_ptr<SearchOverlayPlayerDouble> player = std::make_shared<SearchOverlayPlayerDouble>();
    std::shared_ptr<SearchOverlayResultsMaker> results = std::make_shared<SearchOverlayResultsMaker>();
    std::vector<platform::ObserverToken> observers;
    QStringList posted;
    Window window;
    VideoPlayBaseController page;
};

TEST_F(SearchOverlayTest, TheSearchButtonOpensThePanelsOfHotWordsAndHistory)
{
    QStringList hot;
    for (const char* word : {"星河往事", "Harbour Lights", "远山的回声", "Ferry Lanterns", "一路向北",
                             "The Long Winter Road", "城南旧梦", "Kites over the Marsh", "夏夜微光", "Old Mill"})
        hot << QString::fromUtf8(word);
    userDefaultUtility::setSearchPlaceHolderAndHotkeywords(QVariantList{hot.first(), hot});
    QStringList history;
    for (int i = 12; i >= 1; --i)
        history << QStringLiteral("搜索词 %1").arg(i);
    ASSERT_TRUE(platform::plist::writeFile(SearchKeywordsModel::getKeywordsHistoryFilePath(), history));

    SearchInputViewController* search = open();
    ASSERT_TRUE(search);
    EXPECT_EQ(overlay()->superview(), page.view());
    EXPECT_EQ(overlay()->frame(), Rect(0, 0, 1024, 690));
    EXPECT_DOUBLE_EQ(overlay()->blackView()->alpha(), 1);
    EXPECT_EQ(player->calls, QStringList{"pause"});
    EXPECT_EQ(posted, QStringList{kNSNotificationShowSearchView});
    EXPECT_TRUE(field()->isFirstResponder());
    EXPECT_EQ(field()->frame().width(), 388);
    EXPECT_FALSE(search->clearButtonShown());

    SearchKeywordsView* hotPanel = search->hotwordsView();
    SearchKeywordsView* historyPanel = search->historywordsView();
    EXPECT_EQ(hotPanel->frame(), Rect(60, 80, 460, 240));
    EXPECT_EQ(hotPanel->titleLabel()->text(), QStringLiteral("热搜词"));
    EXPECT_EQ(historyPanel->titleLabel()->text(), QStringLiteral("搜索历史"));
    // Twelve stored, ten shown in five rows.
    EXPECT_EQ(historyPanel->numberOfRowsInSection(historyPanel, 0), 5);
    EXPECT_EQ(historyPanel->frame().height(), 240);
    EXPECT_TRUE(historyPanel->messageLabel()->isHidden());
    historyPanel->layoutIfNeeded();
    auto* cell = qobject_cast<SearchKeywordsCell*>(
        static_cast<TableView*>(historyPanel)->cellForRowAtIndexPath(IndexPath::forRow(4, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->leftBtn()->currentTitle(), QStringLiteral("搜索词 4"));
    EXPECT_EQ(cell->rightBtn()->frame().x(), 230);
    EXPECT_EQ(cell->rightBtn()->frame().height(), 40);
    ASSERT_TRUE(hotWordsAnswered());
    testing_support::saveScreenPicture("search-overlay-keywords");

    // A long word is cut to 180 points; a missing one has no width.
    EXPECT_EQ(SearchKeywordsCell::buttonWidthForTitle(QString(60, QChar(u'长'))), 180);
    EXPECT_EQ(SearchKeywordsCell::buttonWidthForTitle(QString()), 0);

    // Clearing the history shows the message and shrinks the panel.
    Button* clear = searchOverlayClearButton(historyPanel);
    ASSERT_TRUE(clear);
    clear->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_TRUE(searchOverlayHistoryOnDisk().isEmpty());
    EXPECT_FALSE(historyPanel->messageLabel()->isHidden());
    EXPECT_EQ(historyPanel->frame().height(), 140);
    testing_support::saveScreenPicture("search-overlay-history-cleared");
}

// The bin beside "搜索历史" takes a finger's tap: the history empties, the
// empty list is written and the panel says so. The input page hides the
// page it opened over: none of that page shows through.
TEST_F(SearchOverlayTest, TheBinTakesATapAndClearsTheHistoryOverAPageThatShowsNothingThrough)
{
    ASSERT_TRUE(platform::plist::writeFile(SearchKeywordsModel::getKeywordsHistoryFilePath(),
                                           QStringList{"harbour", "kites"}));
    // Black text of the page under the history list.
    auto* under = new View(Rect(600, 150, 300, 60));
    under->setBackgroundColor(Qt::black);
    page.view()->addSubview(under);
    SearchInputViewController* search = open();
    ASSERT_TRUE(search);
    ASSERT_TRUE(hotWordsAnswered());
    SearchKeywordsView* historyPanel = search->historywordsView();
    ASSERT_EQ(historyPanel->numberOfRowsInSection(historyPanel, 0), 1);
    Button* clear = searchOverlayClearButton(historyPanel);
    ASSERT_TRUE(clear);
    const Point bin = uitest::screenPointOf(clear);
    EXPECT_EQ(uitest::viewAt(bin), clear) << "something lies over the bin";
    const QImage shot = window.snapshot(1).convertToFormat(QImage::Format_ARGB32);
    const Point behind = uitest::screenPointOf(under);
    EXPECT_EQ(shot.pixel(int(behind.x), int(behind.y)), overlay()->blackView()->backgroundColor().rgb())
        << "the page shows through the search";

    EXPECT_TRUE(clear->isEnabled()) << "a history to clear";
    ASSERT_TRUE(uitest::tap(clear));
    const auto written = platform::plist::readFile(SearchKeywordsModel::getKeywordsHistoryFilePath());
    ASSERT_TRUE(written.has_value()) << "no list written";
    EXPECT_EQ(written->typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(written->toList().isEmpty());
    EXPECT_EQ(historyPanel->numberOfRowsInSection(historyPanel, 0), 0);
    EXPECT_FALSE(historyPanel->messageLabel()->isHidden());
    EXPECT_EQ(historyPanel->messageLabel()->text(), QStringLiteral("暂无搜索历史记录"));
    // Nothing left to clear: the bin takes no tap and looks so.
    EXPECT_FALSE(clear->isEnabled());
    historyPanel->addKeywordToHistory(QStringLiteral("harbour"));
    EXPECT_TRUE(clear->isEnabled());
}

TEST_F(SearchOverlayTest, TypingAsksForAssociationWordsOnceAndDeletingTheLastCharacterClosesThem)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(hotWordsAnswered());
    type("r");
    time.advance(0.15);
    type("i");
    EXPECT_TRUE(input()->clearButtonShown());
    time.advance(0.15);
    EXPECT_EQ(input()->associationWords()->requestID(), 0);
    time.advance(0.05);
    ASSERT_NE(input()->associationWords()->requestID(), 0);
    ASSERT_TRUE(runUntil([&] { return popoverShown(); }));
    EXPECT_EQ(sample::endpoints::lastRequest("/searcher/hint.json").params.find("key")->second, "ri");
    EXPECT_EQ(input()->associationWordsTVC()->associationWords(),
              (QStringList{"The Lantern Trilogy", "Broken Bridge", "Tides of Spring", "The Long Bridge", "Jade River",
                           "The Last Courier", "River Valley Year"}));
    testing_support::saveScreenPicture("search-overlay-association");

    field()->deleteBackward();
    EXPECT_TRUE(popoverShown());
    field()->deleteBackward();
    EXPECT_FALSE(input()->associationWordsPopoverController());
    EXPECT_FALSE(input()->clearButtonShown());
    time.advance(1);
    EXPECT_EQ(input()->associationWords()->requestID(), 0);

    // More than a hundred characters: insertions refused, deletions still work.
    field()->setText(QString(101, 'a'));
    type("b");
    EXPECT_EQ(field()->text().size(), 101);
    field()->deleteBackward();
    EXPECT_EQ(field()->text().size(), 100);
    input()->associationWords()->invalidateTimer();
}

// The field's rules see the range an edit replaces: the hundred-character
// limit holds for a letter typed in the middle and for a paste, and a
// selection of all the text deleted closes the list as the last letter does.
TEST_F(SearchOverlayTest, TheLimitHoldsForAPasteAndAMiddleEditAndDeletingAllClosesTheList)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(hotWordsAnswered());
    ASSERT_TRUE(field()->isEditing());
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    field()->setText(QString(101, 'a'));
    pressKey(Qt::Key_Home);
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Right);
    pressKey(0, Qt::NoModifier, QStringLiteral("b"));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field()->text(), QString(101, 'a'));
    pressKey(Qt::Key_Backspace);
    EXPECT_EQ(field()->text(), QString(100, 'a'));
    EXPECT_EQ(field()->editing().caret(), 1);
    // A hundred: a paste in the middle goes in whole.
    pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field()->text(), "a" + QStringLiteral("xyz") + QString(99, 'a'));
    input()->associationWords()->invalidateTimer();

    field()->setText(QStringLiteral("ri"));
    pressKey(0, Qt::NoModifier, QStringLiteral("v"));
    time.advance(0.2);
    ASSERT_TRUE(runUntil([&] { return popoverShown(); }));
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Backspace);
    EXPECT_EQ(field()->text(), "");
    EXPECT_FALSE(input()->associationWordsPopoverController());
    EXPECT_FALSE(input()->clearButtonShown());
    time.advance(1);
    EXPECT_EQ(input()->associationWords()->requestID(), 0);
}

TEST_F(SearchOverlayTest, ReturnPutsTheWordAtTheFrontOfTheHistoryAndOpensTheResults)
{
    ASSERT_TRUE(platform::plist::writeFile(SearchKeywordsModel::getKeywordsHistoryFilePath(),
                                           QStringList{"kites", "harbour"}));
    SearchInputViewController* search = open();
    ASSERT_TRUE(search);
    ASSERT_TRUE(hotWordsAnswered());

    // Blank words start nothing.
    type("   ");
    field()->returnKeyPressed();
    EXPECT_EQ(results->made, 0);
    EXPECT_EQ(search->state(), SearchInputViewController::KeywordPanels);

    field()->setText(QString());
    type("harbour");
    field()->returnKeyPressed();
    // Written at once: the search survives the process ending now.
    EXPECT_EQ(searchOverlayHistoryOnDisk(), (QStringList{"harbour", "kites"}));
    EXPECT_EQ(results->made, 1);
    EXPECT_EQ(results->last->playing, &page);
    EXPECT_EQ(results->calls, (QStringList{"keyword harbour", "load"}));
    EXPECT_EQ(results->last->view()->superview(), search->containerView());
    EXPECT_FALSE(results->last->view()->isHidden());
    EXPECT_EQ(search->state(), SearchInputViewController::ResultsShown);
    EXPECT_TRUE(search->hotwordsView()->isHidden());
    EXPECT_TRUE(search->historywordsView()->isHidden());
    EXPECT_FALSE(field()->isFirstResponder());
    EXPECT_EQ(platform::service<SearchKeywordState>()->keyWord(), "harbour");
    time.advance(1);
    EXPECT_TRUE(sample::endpoints::lastRequest("/searcher/hint.json").path.empty());

    // A word of a panel searches again on the same results page.
    search->historywordsView()->model().keyWordsClick("kites");
    EXPECT_EQ(results->made, 1);
    EXPECT_EQ(results->calls.mid(2), (QStringList{"reset", "keyword kites", "load"}));
    EXPECT_EQ(searchOverlayHistoryOnDisk(), (QStringList{"kites", "harbour"}));
    EXPECT_EQ(field()->text(), "kites");
}

// Hot words that could not be had, none stored: the panel says so with the
// lists' network tip under its title, and asks again on a tap of its retry
// and each time it is shown again; words that came take the tip away.
TEST_F(SearchOverlayTest, HotWordsThatFailedSayItAndLoadOnTheRetryOrWhenShownAgain)
{
    const QStringList served{"Mossy Ford", "Ferry Lanterns", "Harbour Lights"};
    const int port = service.port();
    const auto hotRequests = [] { return sample::endpoints::requestsOn("/searcher/hot.json").size(); };
    service.stop();
    SearchInputViewController* search = open();
    ASSERT_TRUE(search);
    ASSERT_TRUE(hotWordsAnswered());
    SearchKeywordsView* hot = search->hotwordsView();
    const auto tipShown = [&] { return hot->failureTip() && uitest::isShown(hot->failureTip()); };
    const auto retry = [&]() -> Button* {
        Button* b = uitest::findButtonWithTitle(QStringLiteral("重新再试"));
        return b && b->isDescendantOfView(hot) ? b : nullptr;
    };
    EXPECT_TRUE(hot->model().hotWordsFailed());
    EXPECT_TRUE(tipShown()) << "the failed hot words say nothing";
    ASSERT_TRUE(retry());
    // The panel grows to hold the tip whole under its title.
    EXPECT_EQ(hot->frame().height(), 160);
    EXPECT_TRUE(hot->bounds().contains(hot->failureTip()->frame()));
    EXPECT_EQ(hot->failureTip()->frame(), Rect(0, 40, hot->frame().width(), 120)) << "not right under the title";
    testing_support::saveScreenPicture("search-overlay-hot-words-failed");

    // The retry while the service is still away: asked, failed, said again.
    ASSERT_TRUE(uitest::tap(retry()));
    EXPECT_NE(hot->model().requestID(), 0);
    ASSERT_TRUE(hotWordsAnswered());
    EXPECT_TRUE(tipShown());

    // Back on its port: the retry brings the words and the tip goes.
    ASSERT_TRUE(service.start(port));
    ASSERT_TRUE(uitest::tap(retry()));
    ASSERT_TRUE(hotWordsAnswered());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(hot->model().hotkeywords(), served);
    EXPECT_FALSE(hot->model().hotWordsFailed());
    EXPECT_FALSE(hot->failureTip());
    EXPECT_EQ(hot->frame().height(), 120);

    // Opened again with none stored and the service away: failed; a search
    // hides the panels, and as they show again the words are asked for.
    input()->headerBar()->backBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_FALSE(overlay()->isOpen());
    // A pair without its words reads as nothing stored.
    userDefaultUtility::setSearchPlaceHolderAndHotkeywords(QVariantList{"half"});
    service.stop();
    search = open();
    ASSERT_TRUE(search);
    ASSERT_TRUE(hotWordsAnswered());
    hot = search->hotwordsView();
    EXPECT_TRUE(tipShown());
    ASSERT_TRUE(service.start(port));
    type("harbour");
    field()->returnKeyPressed();
    ASSERT_TRUE(hot->isHidden());
    const auto asked = hotRequests();
    search->onSearchBtnClick();
    EXPECT_FALSE(hot->isHidden());
    ASSERT_TRUE(hotWordsAnswered());
    EXPECT_GT(hotRequests(), asked) << "the panel shown again did not ask for its words";
    EXPECT_EQ(hot->model().hotkeywords(), served);
    EXPECT_FALSE(hot->failureTip());
}

TEST_F(SearchOverlayTest, TheOverlayClosesByTheDimAreaTheBackButtonAndATabChange)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(hotWordsAnswered());
    type("mill");
    input()->associationWords()->invalidateTimer();

    // The header zone keeps it open; below it a tap closes at once.
    uitest::tapAt(Point(40, 99));
    EXPECT_TRUE(overlay()->isOpen());
    uitest::tapAt(Point(40, 400));
    EXPECT_FALSE(overlay()->isOpen());
    EXPECT_FALSE(overlay()->superview());
    EXPECT_EQ(player->calls, (QStringList{"pause", "play"}));
    // The field's text is kept as the current keyword, the state with it.
    EXPECT_EQ(platform::service<SearchKeywordState>()->keyWord(), "mill");
    EXPECT_EQ(platform::service<SearchKeywordState>()->searchState(), SearchInputViewController::KeywordPanels);

    // Reopened, the same overlay holds a new input page.
    ASSERT_TRUE(open());
    EXPECT_TRUE(field()->text().isEmpty());
    input()->headerBar()->backBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(overlay()->isOpen());

    ASSERT_TRUE(open());
    static const int zero = 0;
    platform::NotificationCenter::defaultCenter().post(kNSNotificationCloseSearchView, &zero);
    EXPECT_FALSE(overlay()->isOpen());
    EXPECT_FALSE(overlay()->superview());

    // Closed with the fade: off the page 0.3 s later.
    ASSERT_TRUE(open());
    static const int one = 1;
    platform::NotificationCenter::defaultCenter().post(kNSNotificationCloseSearchView, &one);
    EXPECT_FALSE(overlay()->isOpen());
    EXPECT_EQ(overlay()->superview(), page.view());
    EXPECT_DOUBLE_EQ(overlay()->blackView()->alpha(), 0);
    time.advance(0.3);
    EXPECT_FALSE(overlay()->superview());
    EXPECT_FALSE(overlay()->searchInputVC());
    EXPECT_EQ(player->calls.size(), 8);
    EXPECT_EQ(posted.count(kNSNotificationShowSearchView), 4);
}

TEST_F(SearchOverlayTest, AStackTakenDownWithTheOverlayOpenDeletesItOnce)
{
    // As when the client stops with the search open: the stack's view (and
    // with it the page's view and the overlay on it) goes before the page.
    auto* inner = new VideoPlayBaseController();
    auto stack = std::make_unique<NavigationController>(inner);
    window.addSubview(stack->view());
    inner->addHeaderBar();
    platform::service<SearchOverlayOpening>()->openSearchOverlay(inner);
    const QPointer<View> shown = inner->searchBgView();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->superview(), inner->view());
    stack.reset();
    EXPECT_FALSE(shown);
}
