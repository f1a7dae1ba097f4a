// The personal centre's play-history page: posters two to a row by day, the
// footer only past ten records and the next page pulled into "两天前" (a
// half row refilled, or a new section), the end of paging, pages folded to
// nothing followed up to the total and a few a load at most, one load at a
// time when a reload comes while one is out, deletions sent
// once when edit mode ends or the page is left, a record whose removal
// waits left out of the rows kept at a reload, a tap opening the record,
// the logged-out tip with a login through it, and the service's records of
// another device with their albums' posters. The page is written to the
// pictures "play-history-page" and "play-history-page-restored".
#include "PlayHistoryFixture.h"

#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/PlayRecording/PCPlayRecordingViewController.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"
#include "support/ScriptedHttpServer.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QUrlQuery>

#include <condition_variable>
#include <mutex>
#include <numeric>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

struct PlayHistoryPageMaker : PersonalCenterPageMaker {
    ViewController* makePage(int row, const QString&) override
    {
        return row == 1 ? new PCPlayRecordingViewController() : nullptr;
    }
};

// A service in front of the sample service whose history listing never
// ends: a total of a billion entries, and every page the same 20 albums, so
// that every page after the first folds to nothing. Past page 500 it
// answers an empty page, so that a client that would follow the chain for
// ever still comes to an end in a test. Its answers can be held back until
// released. Every other request goes on to the sample service, and its
// answer comes back as it is.
class EndlessFoldedHistory {
public:
    explicit EndlessFoldedHistory(int servicePort)
    {
        m_server.setHandler([this, servicePort](const testing_support::RecordedRequest& request) {
            const QUrl target(QString::fromStdString(request.target));
            testing_support::ScriptedResponse answer;
            if (target.path() != QLatin1String("/passport/his/list.json")) {
                answer.raw = testing_support::rawExchange(uint16_t(servicePort), passedOn(request));
                return answer;
            }
            const int page = QUrlQuery(target).queryItemValue(QStringLiteral("pg")).toInt();
            {
                std::unique_lock lock(m_mutex);
                m_pagesAsked.push_back(page);
                m_released.wait(lock, [&] { return m_holdFrom == 0 || page < m_holdFrom; });
            }
            std::string videos;
            for (int i = 0; page <= 500 && i < PCPlayRecordingListView::kPageSize; ++i)
                videos += (videos.empty() ? "" : ",") + std::string("{\"sid\":") + std::to_string(100 + i)
                    + ",\"vid\":" + std::to_string(page * 100 + i) + ",\"t\":60,\"title\":\"album\"}";
            answer.headers = {{"Content-Type", "application/json"}};
            answer.body = R"({"status":200,"attachment":{"status":0,"count":1000000000,"page":)"
                + std::to_string(page) + R"(,"videos":[)" + videos + "]}}";
            return answer;
        });
    }
    ~EndlessFoldedHistory() { holdPagesFrom(0); }
    QString baseUrl() const { return QString::fromStdString(m_server.url("")); }
    std::vector<int> pagesAsked() const
    {
        std::lock_guard lock(m_mutex);
        return m_pagesAsked;
    }
    // Holds back the answers to pages from `page` on until this is called
    // with a later page, or with 0 to hold none.
    void holdPagesFrom(int page)
    {
        {
            std::lock_guard lock(m_mutex);
            m_holdFrom = page;
        }
        m_released.notify_all();
    }

private:
    // The request as the sample service gets it, on a connection of its own.
    static std::string passedOn(const testing_support::RecordedRequest& request)
    {
        std::string out = request.method + " " + request.target + " HTTP/1.1\r\n";
        for (const auto& [name, value] : request.headers)
            if (QByteArray::fromStdString(name).compare("Connection", Qt::CaseInsensitive) != 0)
                out += name + ": " + value + "\r\n";
        return out + "Connection: close\r\n\r\n" + request.body;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<int> m_pagesAsked;
    int m_holdFrom = 0;
    // Last: its connections' threads, stopped first, use the members above.
    testing_support::ScriptedHttpServer m_server;
};

class PlayHistoryPageTest : public PlayHistoryFixture {
protected:
    void SetUp() override
    {
        PlayHistoryFixture::SetUp();
        platform::Services::root().install<PersonalCenterPageMaker>(std::make_shared<PlayHistoryPageMaker>());
    }
    void TearDown() override
    {
        if (centreWindow) {
            centreWindow->setRootViewController(nullptr);
            delete centreNav.data();
            centreWindow.reset();
        }
        PlayHistoryFixture::TearDown();
    }
    // The centre over the page as the header bar opens it, on its history row.
    PCPlayRecordingViewController* openPage()
    {
        centreWindow = std::make_unique<Window>();
        centreNav = PersonalCenterViewController::makeNavigationController();
        centreWindow->setRootViewController(centreNav);
        centreWindow->makeKeyAndVisible();
        centreNav->view()->setFrame(Rect(0, 20, 1024, 692));
        centre()->view()->layoutIfNeeded();
        centre()->enterSubViewControllerWithType(1);
        return qobject_cast<PCPlayRecordingViewController*>(centre()->curCtrl());
    }
    static PersonalCenterViewController* centre() { return PersonalCenterViewController::sharedInstance(); }
    bool listed(PCPlayRecordingViewController* page, int count)
    {
        return runUntil([page, count] {
            return page->listView() && !page->listView()->isLoading()
                && page->listView()->recordingData().size() == count;
        });
    }
    static std::vector<PCPlayRecordingListCell*> rows(PCPlayRecordingListView* list)
    {
        std::vector<PCPlayRecordingListCell*> out;
        list->layoutIfNeeded();
        for (const IndexPath& path : list->indexPathsForVisibleRows())
            if (auto* cell = qobject_cast<PCPlayRecordingListCell*>(list->cellForRowAtIndexPath(path)))
                out.push_back(cell);
        return out;
    }
    static QList<int> vids(const QList<PRPlayRecordingItemPtr>& items)
    {
        QList<int> out;
        for (const auto& item : items)
            out << item->videoID;
        return out;
    }
    // Pulls the list up for its next page and waits for the answer.
    bool pullNextPage(PCPlayRecordingListView* list)
    {
        if (!list->footerView())
            return false;
        list->videoListRefreshViewDidTriggerRefresh(list->footerView());
        return runUntil([list] { return !list->isLoading(); });
    }

    std::unique_ptr<Window> centreWindow;
    QPointer<NavigationController> centreNav;
};

TEST_F(PlayHistoryPageTest, ShowsPostersByDayAndOpensATappedRecord)
{
    auto& users = UserCenter::shareInstance();
    for (int i = 0; i < 7; ++i) {
        const double at = i < 3 ? 600 - i : i < 5 ? -3600 - i : -9 * 86400 - i;
        users.addHistoryRecord(localPlay(20 + i, 200 + i, 70 * (i + 1), at, QStringLiteral("第%1个播放记录").arg(i + 1),
                                         i == 1 ? 140 : 0, 1 + i));
    }
    downloads().addDownloadTasks({downloadedTask(21, 201)});
    PCPlayRecordingViewController* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(listed(page, 7));
    PCPlayRecordingListView* list = page->listView();
    EXPECT_EQ(list->frame(), Rect(0, 58, 823, 620));
    EXPECT_EQ(list->sectionKeys(), QStringList({"0", "1", "2"}));
    EXPECT_EQ(list->numberOfRowsInSection(list, 0), 2);
    EXPECT_EQ(page->loadingView(), nullptr);
    // Seven records: no footer, so nothing more is pulled.
    EXPECT_EQ(list->footerView(), nullptr);
    ASSERT_NE(page->loginTipView(), nullptr);
    EXPECT_EQ(page->loginTipView()->superview(), page->headerView());
    EXPECT_EQ(page->loginTipView()->frame(), Rect(0, 3, 500, 52));
    EXPECT_EQ(page->loginTipView()->textLabel()->text(), QStringLiteral("登录后,您的播放记录可在多终端同步"));

    const auto shown = rows(list);
    ASSERT_GE(shown.size(), 4u);
    // Row 0 of today: two posters, the day marker; the finished download moves its title.
    EXPECT_FALSE(shown[0]->dayLabel()->isHidden());
    EXPECT_EQ(shown[0]->dayLabel()->text(), QStringLiteral("今天"));
    EXPECT_FALSE(shown[0]->rightPoster()->isHidden());
    EXPECT_EQ(shown[0]->rightPoster()->playRecordingItem()->videoID, 201);
    EXPECT_FALSE(shown[0]->rightPoster()->downloadIcon()->isHidden());
    EXPECT_EQ(shown[0]->rightPoster()->titleLabel()->frame(), Rect(194, 22, 140, 22));
    EXPECT_EQ(shown[0]->rightPoster()->timeLabel()->text(), QStringLiteral("已观看完毕"));
    EXPECT_EQ(shown[0]->leftPoster()->titleLabel()->frame(), Rect(144, 22, 190, 22));
    EXPECT_TRUE(shown[0]->bottomLine()->isHidden());
    // Row 1 of today: one record, no marker, the day's line.
    EXPECT_TRUE(shown[1]->rightPoster()->isHidden());
    EXPECT_TRUE(shown[1]->dayLabel()->isHidden());
    EXPECT_FALSE(shown[1]->bottomLine()->isHidden());
    EXPECT_EQ(shown[2]->dayLabel()->text(), QStringLiteral("昨天"));

    ASSERT_TRUE(runUntil([&] {
        for (PCPlayRecordingListCell* row : rows(list))
            if (!row->leftPoster()->showsPicture() || (!row->rightPoster()->isHidden() && !row->rightPoster()->showsPicture()))
                return false;
        return true;
    }));
    testing_support::saveScreenPicture(QStringLiteral("play-history-page"));

    // A tap outside edit mode opens the record from the page's tab page; the
    // poster is highlighted while pressed.
    PCRecordingPosterView* poster = shown[1]->leftPoster();
    uitest::press(poster);
    EXPECT_TRUE(poster->isHighlighted());
    EXPECT_TRUE(details->made.empty());
    uitest::release(poster);
    EXPECT_FALSE(poster->isHighlighted());
    ASSERT_EQ(details->made.size(), 1u);
    EXPECT_EQ(details->made[0]->source, QStringLiteral("1000050001"));
    EXPECT_EQ(details->made[0]->album->albumInfo->aid, 22);
}

TEST_F(PlayHistoryPageTest, RecordsFromTheServiceShowTheirAlbumsPosters)
{
    // Watched on another device: this client keeps nothing of them, the
    // service's records name their albums' posters.
    sample::history::setRecords(kPlayHistoryViewer.toStdString(),
                                {{5003, 500301, 600, "Lantern Street", -1, -1, -1, 3, serviceTime(600)},
                                 {2001, 200105, 300, "Mossy Ford 5", -1, -1, 5, 1, serviceTime(500)}});
    login();
    PCPlayRecordingViewController* page = openPage();
    ASSERT_TRUE(listed(page, 2));
    const auto shown = rows(page->listView());
    ASSERT_EQ(shown.size(), 1u);
    const QString pictures = QString::fromStdString(service.baseUrl()) + "/pictures/album/";
    EXPECT_EQ(shown[0]->leftPoster()->playRecordingItem()->picUrlStr, pictures + "5003-h.png");
    EXPECT_EQ(shown[0]->rightPoster()->playRecordingItem()->picUrlStr, pictures + "2001-h.png");
    ASSERT_TRUE(runUntil([&] { return shown[0]->leftPoster()->showsPicture() && shown[0]->rightPoster()->showsPicture(); }));
    testing_support::saveScreenPicture(QStringLiteral("play-history-page-restored"));
}

TEST_F(PlayHistoryPageTest, AListThatCouldNotBeLoadedSaysSoAndComesBackOnItsRetry)
{
    ASSERT_NO_FATAL_FAILURE(loginWithTheNextListingFailing());
    PCPlayRecordingViewController* page = openPage();
    ASSERT_NE(page, nullptr);
    // The failure is said, with a retry, never "暂无播放记录".
    ASSERT_TRUE(runUntil([&] { return page->failureTip() != nullptr; }));
    EXPECT_EQ(page->loadingView(), nullptr);
    EXPECT_TRUE(page->editButton()->isHidden());
    Button* retry = uitest::findButtonWithTitle(QStringLiteral("重新再试"));
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(uitest::tap(retry));
    ASSERT_TRUE(listed(page, 1));
    EXPECT_TRUE(runUntil([&] { return page->failureTip() == nullptr; }));
    EXPECT_FALSE(page->editButton()->isHidden());
}

TEST_F(PlayHistoryPageTest, PullsTheNextPageIntoTheOldestDay)
{
    struct Case {
        int today, yesterday;
        QStringList keysAfter;
        int oldAfter;
    };
    // Group "2" of 11 (an odd last row, refilled) and no group "2" (a new section).
    for (const Case& c : {Case{5, 4, {"0", "1", "2"}, 16}, Case{10, 10, {"0", "1", "2"}, 5}}) {
        SCOPED_TRACE(c.today);
        sample::history::reset();
        serveHistory(25, c.today, c.yesterday);
        if (!UserCenter::shareInstance().currentUserIsValid())
            login();
        PCPlayRecordingViewController* page = openPage();
        if (page->listView())
            page->shouldReloadRecordingListView();
        ASSERT_TRUE(listed(page, 20));
        PCPlayRecordingListView* list = page->listView();
        ASSERT_NE(list->footerView(), nullptr);
        ASSERT_TRUE(pullNextPage(list));
        EXPECT_EQ(list->recordingData().size(), 25);
        EXPECT_EQ(list->pageNumber(), 3);
        EXPECT_EQ(list->sectionKeys(), c.keysAfter);
        const auto old = list->recordsOfSection(int(list->sectionKeys().size()) - 1);
        EXPECT_EQ(old.size(), c.oldAfter);
        EXPECT_EQ(vids(old).last(), 1024);
        EXPECT_EQ(list->numberOfRowsInSection(list, 2), (c.oldAfter + 1) / 2);
        // The third page is empty: paging ends until the next reload.
        ASSERT_TRUE(pullNextPage(list));
        EXPECT_FALSE(list->hasMore());
        EXPECT_EQ(list->recordingData().size(), 25);
        // Coming on screen again loads from page 1 and may page again.
        page->myViewWillAppear();
        ASSERT_TRUE(listed(page, 20));
        EXPECT_TRUE(list->hasMore());
        EXPECT_EQ(list->pageNumber(), 2);
        if (centreWindow) {
            centreWindow->setRootViewController(nullptr);
            delete centreNav.data();
            centreWindow.reset();
        }
        PersonalCenterViewController::releaseInstance();
    }
}

// The service answers an album once per episode watched, newest first; the
// client folds the repeats across pages. A page whose records all belong to
// albums shown already arrives with none: the list asks for the next page
// at once, and stops once the listing's total (the entries shown when every
// record is folded) has come.
TEST_F(PlayHistoryPageTest, APageFoldedToNothingIsFollowedByTheNextUpToTheTotal)
{
    struct Case {
        const char* name;
        std::vector<int> albumsFrom; // one service page of 20 records a value: albums from it on, or -1 for repeats of page 1
        int tail;                    // records of new albums after these pages
        int shown;
        std::vector<std::string> pagesAsked;
    };
    const Case cases[] = {
        {"one page folded, then five new albums", {100, -1}, 5, 25, {"1", "2", "3"}},
        {"two pages folded, then five new albums", {100, -1, -1}, 5, 25, {"1", "2", "3", "4"}},
        // After the folded page every entry of the listing has come: no page 3.
        {"the last page folded", {100, -1}, 0, 20, {"1", "2"}},
    };
    login();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<sample::history::Record> records;
        long long vid = 10000;
        const auto add = [&](long long album) {
            const double at = -7 * 86400 - double(records.size());
            records.push_back({album, vid++, 60, "专辑" + std::to_string(album), -1, -1, -1, 2, serviceTime(at)});
        };
        for (const int from : c.albumsFrom)
            for (int i = 0; i < PCPlayRecordingListView::kPageSize; ++i)
                add(from < 0 ? c.albumsFrom.front() + i : from + i);
        for (int i = 0; i < c.tail; ++i)
            add(500 + i);
        sample::history::setRecords(kPlayHistoryViewer.toStdString(), records);
        const size_t askedBefore = sample::usercenter::receivedOn("/passport/his/list.json").size();

        PCPlayRecordingViewController* page = openPage();
        ASSERT_TRUE(listed(page, PCPlayRecordingListView::kPageSize));
        PCPlayRecordingListView* list = page->listView();
        ASSERT_TRUE(pullNextPage(list));
        EXPECT_EQ(list->recordingData().size(), c.shown);
        EXPECT_FALSE(list->hasMore());
        QList<int> albums;
        for (const auto& item : list->recordingData())
            albums << int(item->categoryID);
        EXPECT_EQ(QSet<int>(albums.begin(), albums.end()).size(), c.shown) << "an album shown twice";
        // A further pull asks nothing more.
        list->videoListRefreshViewDidTriggerRefresh(list->footerView());
        EXPECT_FALSE(list->isLoading());
        std::vector<std::string> asked;
        const auto requests = sample::usercenter::receivedOn("/passport/his/list.json");
        for (size_t i = askedBefore; i < requests.size(); ++i) {
            const auto pg = requests[i].params.find("pg");
            asked.push_back(pg == requests[i].params.end() ? std::string() : pg->second);
        }
        EXPECT_EQ(asked, c.pagesAsked);

        centreWindow->setRootViewController(nullptr);
        delete centreNav.data();
        centreWindow.reset();
        PersonalCenterViewController::releaseInstance();
    }
}

// Against a listing whose pages all fold to nothing after the first and
// whose total never comes, a load asks a few pages in a row at most: the
// list then shows what it has, keeps its footer, and each pull goes on from
// where the last load stopped, with as many pages again.
TEST_F(PlayHistoryPageTest, PagesFoldedToNothingAreAskedAFewALoad)
{
    login();
    EndlessFoldedHistory history(service.port());
    ServiceBaseOverride viaHistory(history.baseUrl());
    constexpr int kLoad = PCPlayRecordingListView::kPagesPerLoad;

    PCPlayRecordingViewController* page = openPage();
    ASSERT_TRUE(listed(page, PCPlayRecordingListView::kPageSize));
    EXPECT_EQ(history.pagesAsked(), std::vector<int>{1});
    PCPlayRecordingListView* list = page->listView();
    for (int pull = 1; pull <= 2; ++pull) {
        SCOPED_TRACE(pull);
        ASSERT_TRUE(pullNextPage(list));
        std::vector<int> expected(size_t(1 + pull * kLoad));
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(history.pagesAsked(), expected);
        // The list shows its records, scrolls, and can pull for more.
        EXPECT_EQ(list->recordingData().size(), PCPlayRecordingListView::kPageSize);
        EXPECT_TRUE(list->hasMore());
        EXPECT_EQ(list->pageNumber(), 2 + pull * kLoad);
        EXPECT_EQ(page->loadingView(), nullptr);
        EXPECT_TRUE(list->isScrollEnabled());
        EXPECT_NE(list->footerView(), nullptr);
    }
}

// A reload comes while a pull's load is out: the answer to its page has
// come and waits for the main thread, past the reach of a cancel; the
// footer's late trigger comes beside the reload's own load. One load at a
// time, and only the answer to the request out is taken: the list asks its
// first page once, shows it, and its next pull asks a whole load's pages.
TEST_F(PlayHistoryPageTest, AReloadWhileALoadIsOutAsksOnePageAndTheCountStartsAgain)
{
    login();
    EndlessFoldedHistory history(service.port());
    ServiceBaseOverride viaHistory(history.baseUrl());
    constexpr int kLoad = PCPlayRecordingListView::kPagesPerLoad;
    const auto askedSince = [&history](size_t mark) {
        const std::vector<int> asked = history.pagesAsked();
        return std::vector<int>(asked.begin() + qsizetype(std::min(mark, asked.size())), asked.end());
    };

    PCPlayRecordingViewController* page = openPage();
    ASSERT_TRUE(listed(page, PCPlayRecordingListView::kPageSize));
    PCPlayRecordingListView* list = page->listView();
    ASSERT_NE(list->footerView(), nullptr);
    // A pull: its load folds pages 2 and 3 and waits on page 4.
    history.holdPagesFrom(4);
    list->videoListRefreshViewDidTriggerRefresh(list->footerView());
    ASSERT_TRUE(runUntil([&] { return history.pagesAsked() == std::vector<int>{1, 2, 3, 4}; }));
    ASSERT_TRUE(list->isLoading());
    // Page 4 answered, read and handed to the main thread, which has not
    // taken it yet: the engine holds no request any more.
    history.holdPagesFrom(0);
    QElapsedTimer waited;
    waited.start();
    while (DataCenter::sharedCenter().getCurrentNetRequestCount() > 0 && waited.elapsed() < 15000)
        QThread::msleep(5);
    ASSERT_EQ(DataCenter::sharedCenter().getCurrentNetRequestCount(), 0);

    // The reload, then the footer's trigger while its load is out.
    const size_t mark = history.pagesAsked().size();
    page->shouldReloadRecordingListView();
    list->videoListRefreshViewDidTriggerRefresh(list->footerView());
    ASSERT_TRUE(runUntil([&] { return !list->isLoading(); }));
    EXPECT_EQ(askedSince(mark), std::vector<int>{1});
    EXPECT_EQ(list->recordingData().size(), PCPlayRecordingListView::kPageSize);
    EXPECT_EQ(list->pageNumber(), 2);
    EXPECT_TRUE(list->hasMore());

    // The next pull: a whole load from page 2, and nothing else was asked.
    ASSERT_TRUE(pullNextPage(list));
    std::vector<int> expected(size_t(1 + kLoad));
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(askedSince(mark), expected);
    EXPECT_EQ(list->pageNumber(), 2 + kLoad);
    EXPECT_EQ(list->recordingData().size(), PCPlayRecordingListView::kPageSize);
}

TEST_F(PlayHistoryPageTest, DeletionsAreSentWhenEditModeEndsOrThePageIsLeft)
{
    serveHistory(12, 4, 4);
    login();
    PCPlayRecordingViewController* page = openPage();
    ASSERT_TRUE(listed(page, 12));
    EXPECT_EQ(page->loginTipView(), nullptr);
    PCPlayRecordingListView* list = page->listView();
    ASSERT_TRUE(uitest::tap(page->editButton()));
    EXPECT_TRUE(page->isEditing());
    EXPECT_TRUE(list->isEditState());
    // A tap outside the badge does nothing; the badge deletes.
    PCRecordingPosterView* first = rows(list).front()->leftPoster();
    ASSERT_TRUE(uitest::tap(first->titleLabel()));
    EXPECT_EQ(list->recordingData().size(), 12);
    ASSERT_TRUE(uitest::tap(first->editingButton()));
    ASSERT_TRUE(uitest::tap(rows(list).front()->leftPoster()->editingButton()));
    EXPECT_EQ(list->recordingData().size(), 10);
    EXPECT_EQ(list->pendingDeletions().size(), 2);
    EXPECT_TRUE(removalsSent().empty());
    ASSERT_TRUE(uitest::tap(page->editButton()));
    EXPECT_FALSE(page->isEditing());
    ASSERT_TRUE(runUntil([] { return removalsSent().size() == 1; }));
    EXPECT_EQ(removalsSent()[0], "1000|100;1001|101");

    // Leaving the page while editing sends what was deleted; leaving it again sends nothing.
    ASSERT_TRUE(uitest::tap(page->editButton()));
    ASSERT_TRUE(uitest::tap(rows(list).front()->leftPoster()->editingButton()));
    page->myViewWillDisappear();
    EXPECT_FALSE(page->isEditing());
    ASSERT_TRUE(runUntil([] { return removalsSent().size() == 2; }));
    EXPECT_EQ(removalsSent()[1], "1002|102");
    page->myViewWillDisappear();
    time.advance(1);
    EXPECT_EQ(removalsSent().size(), 2u);
}

// A record deleted elsewhere (on the board) while the page was away, its
// removal still on its way to a service slow to answer when the page shows
// again: the rows kept until the reload's answer leave it out at once, and
// so does the answer.
TEST_F(PlayHistoryPageTest, ARecordWhoseRemovalIsOnItsWayIsLeftOutAtOnce)
{
    serveHistory(3, 3, 0);
    login();
    PCPlayRecordingViewController* page = openPage();
    ASSERT_TRUE(listed(page, 3));
    PCPlayRecordingListView* list = page->listView();
    ASSERT_EQ(vids(list->recordingData()), (QList<int>{1000, 1001, 1002}));
    sample::usercenter::scriptNext("/passport/his/del.json", {200, "", 1500});
    UserCenter::shareInstance().removeHistoryRecords({QVariantMap{{"sid", 101}, {"vid", 1001}}});
    ASSERT_TRUE(runUntil([] { return removalsSent().size() == 1; }));

    page->shouldReloadRecordingListView();
    ASSERT_TRUE(list->isLoading()) << "the list waits for the removal";
    EXPECT_EQ(vids(list->recordingData()), (QList<int>{1000, 1002}));
    QList<int> shown;
    for (int section = 0; section < list->numberOfSectionsInTableView(list); ++section)
        shown += vids(list->recordsOfSection(section));
    EXPECT_EQ(shown, (QList<int>{1000, 1002}));
    ASSERT_TRUE(runUntil([list] { return !list->isLoading(); }));
    EXPECT_EQ(vids(list->recordingData()), (QList<int>{1000, 1002}));
}

TEST_F(PlayHistoryPageTest, ALoginThroughTheTipReloadsTheList)
{
    PCPlayRecordingViewController* page = openPage();
    ASSERT_TRUE(runUntil([page] { return page->loadingView() && !page->listView()->isLoading(); }));
    EXPECT_EQ(page->loadingView()->textLabel()->text(), QStringLiteral("暂无播放记录"));
    EXPECT_TRUE(page->editButton()->isHidden());
    ASSERT_NE(page->loginTipView(), nullptr);
    ASSERT_TRUE(uitest::tap(page->loginTipView()->textLabel()));
    EXPECT_EQ(shell->logins, 1);
    serveHistory(3, 3, 0);
    login();
    platform::NotificationCenter::defaultCenter().post(kLoginViewDidRemoveUI, nullptr);
    time.advance(0.35);
    EXPECT_EQ(page->loginTipView(), nullptr);
    ASSERT_TRUE(listed(page, 3));
    EXPECT_EQ(page->loadingView(), nullptr);
    EXPECT_FALSE(page->editButton()->isHidden());
}

} // namespace
