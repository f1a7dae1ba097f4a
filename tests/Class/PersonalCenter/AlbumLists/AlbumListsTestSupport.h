/*
 * Runs album list pages against the local sample service in a real window, with doubles for the
 * application objects around them. SetUp resets the service and installs the doubles in the
 * service root; a test then logs in, shows a page and waits until it has loaded. What happened is
 * read back from the doubles' counters, from string lists of log records and broadcasts, and from
 * the queries that the service received. TearDown logs out while the pages still exist, then
 * destroys the pages, the window and the shared personal centre before the base fixture goes.
 */
#pragma once
// What the favourites and subscriptions page tests share: the sample
// service's user centre with the fixture account logged in, doubles of the
// application's neighbours (the shell's login overlay, the detail-page
// factory, the tab bar's update poll), the Log center's user-action records
// with their memo, the pages of the personal centre's rows, and helpers to
// wait, pull the list up and reach a row's posters.
#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/PersonalCenter/AlbumLists/FavouriteViewController.h"
#include "Class/PersonalCenter/AlbumLists/PersonalCenterPagesEditing.h"
#include "Class/PersonalCenter/AlbumLists/SubscribeAlbumViewController.h"
#include "Class/View/BaseView/ChannelCustomCell.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogSender.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "routes/favourites.h"
#include "routes/subscriptions.h"
#include "routes/usercenter.h"

#include <QCoreApplication>
#include <QMap>
#include <QUrl>
#include <QUrlQuery>

inline const std::string kAlbumListsViewer = "viewer@example.com";

// The action id and memo of each user-action record.
class AlbumListsLogCapture : public DMLogSender {
public:
    // The list is borrowed by reference, so several captures can write into one list and keep the
    // order in which records arrive.
    explicit AlbumListsLogCapture(QStringList& into) : m_into(into) {}
    void sendDMLog(const std::shared_ptr<LogItem>& item) override
    {
        // Records of another kind fail the cast and are dropped. A kept one becomes a single
        // string, so action 14001 with memo 1 reads "14001 1".
        if (auto action = std::dynamic_pointer_cast<DMUserActionLogItem>(item))
            m_into << action->actionID + QLatin1Char(' ') + action->memo;
    }
    void startTracker() override {}
    void stopTracker() override {}

private:
    QStringList& m_into;
};

class AlbumListsShell : public PersonalCenterShell {
public:
    void showLoginView() override { ++logins; }
    int logins = 0;
};

// The detail pages opened, by album id (no detail page is built in these tests).
class AlbumListsDetailPages : public MidPageFactory {
public:
    // Stands in for a detail page. It writes into the factory's list by reference, so what was
    // opened can still be read after the page itself is gone.
    struct Page : MidPageSkeletonViewController {
        explicit Page(QList<int>& opened) : opened(opened) {}
        void setBaseViewContrller(VideoPlayBaseController*) override {}
        void setEnterPlayerSource(const QString& source) override { enterSource = source; }
        void openWithVideoAlbum(const VideoAlbumPtr& album, bool) override
        {
            // An album that is null or has no info is recorded as 0, so the opening still shows up
            // in the list instead of going unnoticed.
            opened << (album && album->albumInfo ? album->albumInfo->aid : 0);
        }
        void closeWithAnimation(bool) override {}
        bool isTopViewController() const override { return false; }
        QList<int>& opened;
        QString enterSource;
    };
    std::shared_ptr<MidPageSkeletonViewController> makeMidPage() override { return std::make_shared<Page>(opened); }
    QList<int> opened;
};

class AlbumListsTabBar : public STTabBarNeighbours {
public:
    void requestVideosUpdateStatus() override { ++polls; }
    int polls = 0;
};

class AlbumListsPageMaker : public PersonalCenterPageMaker {
public:
    // Only rows 2 and 4 have a page here; another row gets null. A test that enters the personal
    // centre with type 2 therefore finds a FavouriteViewController in it.
    platform::ui::ViewController* makePage(int row, const QString&) override
    {
        if (row == 2)
            return new FavouriteViewController();
        if (row == 4)
            return new SubscribeAlbumViewController();
        return nullptr;
    }
};

class AlbumListsFixture : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        // Tests compare exact numbers of requests and whole lists, so whatever an earlier test
        // left in the sample service has to go before anything else starts.
        sample::usercenter::reset();
        sample::favourites::reset();
        sample::subscriptions::reset();
        SampleServiceFixture::SetUp();
        // Fixes the reported network state, so the pages do not depend on the connection of the
        // machine that runs the tests.
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        // This switch is global to all views, which is why TearDown turns it on again.
        platform::ui::View::setAnimationsEnabled(false);
        auto& root = platform::Services::root();
        // The fixture keeps its own shared pointers to these three doubles, so a test can read
        // their counters while the pages reach the same objects through the service root.
        root.install<PersonalCenterShell>(shell);
        root.install<MidPageFactory>(detailPages);
        root.install<STTabBarNeighbours>(tabBar);
        root.install<PersonalCenterPageMaker>(std::make_shared<AlbumListsPageMaker>());
        root.install<PersonalCenterEditing>(std::make_shared<PersonalCenterPagesEditing>());
        auto& logCenter = LogCenter::sharedCenter();
        logCenter.logType = 2;
        // Both senders write into the one list, so a record is caught whichever of the two it goes
        // through.
        logCenter.setDMManager(std::make_unique<AlbumListsLogCapture>(logs));
        logCenter.setDMRealTimeLogManager(std::make_unique<AlbumListsLogCapture>(logs));
        auto& centre = platform::NotificationCenter::defaultCenter();
        // The callback captures the fixture, so the tokens are kept in a member and dropped in
        // TearDown before the fixture is destroyed.
        for (const char* name : {kSubscribedAlbumVideoUpdated, kSubscribedAlbumVideoUnUpdated})
            observers.push_back(centre.addObserver(QString::fromLatin1(name), nullptr,
                                                   [this](const platform::Notification& n) { broadcasts << n.name; }));
        window = std::make_unique<platform::ui::Window>(platform::ui::Rect(0, 0, 1024, 768));
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Logging out comes first, while the pages can still react to it; no user is then left
        // over for the next test.
        UserCenter::shareInstance().logoutCurrentUser();
        observers.clear();
        // The pages go while the window that holds their views still exists.
        pages.clear();
        window.reset();
        PersonalCenterViewController::releaseInstance();
        // Objects handed to deleteLater wait for an event loop. Sending the deferred deletes here
        // destroys them now, and not in the middle of a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SampleServiceFixture::TearDown();
        platform::ui::View::setAnimationsEnabled(true);
    }
    static void login()
    {
        // Success and failure both set the flag, so a refused login ends the wait at once and is
        // then caught by the check for a valid user. A failed ASSERT returns from this function
        // only; the calling test goes on.
        bool done = false;
        platform::Guard guard;
        auto item = std::make_shared<RequestItem>();
        item->setDelegateTarget(
            RequestOwner(guard), [&](const ResponseItemPtr&) { done = true; }, [&](const ResponseItemPtr&) { done = true; });
        UserCenter::shareInstance().doLoginWithPassport(QString::fromStdString(kAlbumListsViewer), "p&ss#w0rd=+%", item);
        ASSERT_TRUE(testing_support::runUntil([&] { return done; }, 8000));
        ASSERT_TRUE(UserCenter::shareInstance().currentUserIsValid());
    }
    // Turns the event loop until the condition holds and returns false if it does not in time, so
    // callers have to assert on the result.
    static bool waitFor(const std::function<bool()>& done) { return testing_support::runUntil(done, 8000); }
    // Puts the page on the window where the personal centre shows its pages.
    template <class Page>
    Page* show(Page* page)
    {
        // The fixture owns the page from here on. The returned pointer stays valid until TearDown
        // and must not be deleted by the test.
        pages.emplace_back(page);
        page->view()->setFrame(PersonalCenterViewController::kPageFrame);
        window->addSubview(page->view());
        return page;
    }
    // Pulls the list past its end and lets go.
    static void pullUp(PersonalAlbumListPage* page)
    {
        platform::ui::TableView* table = page->tableView();
        table->layoutIfNeeded();
        // The offset ends up 100 points past the last regular one: with content 1000 high in
        // bounds of 600, the list normally stops at 400 and is put at 500.
        table->setContentOffset(
            platform::ui::Point(0, table->contentSize().height - table->bounds().height() + 100));
        // The delegate methods are called by hand in the order of a real drag: first the scroll,
        // then the release, with false for no deceleration afterwards.
        page->scrollViewDidScroll(table);
        page->scrollViewDidEndDragging(table, false);
    }
    // With the first of two pages shown: the list pulled up with nobody
    // answering on the service's port shows the failure's tip, and its footer
    // offers the pull again, without its spinner; once the service answers,
    // the next pull loads the page that failed, up to `total` albums.
    static void pullAgainAfterAFailedSecondPage(PersonalAlbumListPage* page, int total, const std::string& listPath,
                                                const QString& pageParameter)
    {
        {
            // The override lasts until the end of this block, so the pull further down goes to the
            // sample service again.
            ServiceBaseOverride away(QStringLiteral("http://127.0.0.1:1"));
            pullUp(page);
            ASSERT_TRUE(waitFor([&] { return page->networkErrTipView() != nullptr; }));
        }
        platform::ui::Button* footer = page->footerButton();
        EXPECT_FALSE(footer->isHidden());
        EXPECT_EQ(footer->titleForState(platform::ui::ControlStateNormal), QStringLiteral("拖动刷新列表"));
        // The cast gives null for a view of another class, so this loop passes only if no activity
        // indicator is left in the footer.
        for (platform::ui::View* inFooter : footer->subviews())
            EXPECT_EQ(qobject_cast<platform::ui::ActivityIndicatorView*>(inFooter), nullptr);
        // A failed page must not be counted: the number stays at 1 and the first page's albums
        // stay, so that the next pull asks for page 2 and not page 3.
        EXPECT_EQ(page->currentPageNum(), 1u);
        EXPECT_EQ(page->videoAlbums().size(), PersonalAlbumListPage::kPageSize);

        pullUp(page);
        ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == total; }));
        // The failed pull went to another port and never reached the service, so the last recorded
        // query belongs to the second pull.
        EXPECT_EQ(queriesOf(listPath).last().value(pageParameter), QStringLiteral("2"));
        EXPECT_EQ(footer->titleForState(platform::ui::ControlStateNormal), QStringLiteral("已到末页"));
    }
    // The posters of a row, scrolled into view.
    template <class Tile>
    static std::vector<Tile*> postersOfRow(PersonalAlbumListPage* page, int row)
    {
        platform::ui::TableView* table = page->tableView();
        // A table only has cells for rows on screen, so the row is scrolled in and laid out before
        // its cell is asked for.
        table->scrollToRowAtIndexPath(platform::ui::IndexPath::forRow(row, 0), platform::ui::TableViewScrollPosition::Top,
                                      false);
        table->layoutIfNeeded();
        std::vector<Tile*> tiles;
        auto* cell = dynamic_cast<ChannelCustomCell*>(table->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(row, 0)));
        // Hidden posters and posters of another kind are left out, so the size of the result is
        // the number of places in use. A row without a cell gives an empty vector.
        if (cell && cell->videoPosterViews())
            for (VideoPosterView* tile : *cell->videoPosterViews())
                if (auto* kind = qobject_cast<Tile*>(tile); kind && !tile->isHidden())
                    tiles.push_back(kind);
        return tiles;
    }
    // The decoded query of each request of the path the service received.
    static QList<QMap<QString, QString>> queriesOf(const std::string& path)
    {
        QList<QMap<QString, QString>> queries;
        for (const auto& received : sample::usercenter::receivedOn(path)) {
            // A parameter name that occurs twice would keep its last value only.
            QMap<QString, QString> items;
            for (const auto& [key, value] : received.params)
                items.insert(QString::fromStdString(key), QString::fromStdString(value));
            queries << items;
        }
        return queries;
    }

    std::shared_ptr<AlbumListsShell> shell = std::make_shared<AlbumListsShell>();
    std::shared_ptr<AlbumListsDetailPages> detailPages = std::make_shared<AlbumListsDetailPages>();
    std::shared_ptr<AlbumListsTabBar> tabBar = std::make_shared<AlbumListsTabBar>();
    QStringList logs;
    QStringList broadcasts;
    std::vector<platform::ObserverToken> observers;
    std::unique_ptr<platform::ui::Window> window;
    std::vector<std::unique_ptr<platform::ui::ViewController>> pages;
};
