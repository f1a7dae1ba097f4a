// The detail page's tool bar over the application's user-centre neighbours
// against the sample service: the states of each button, a logged-out tap
// asking for a login and running again after it without a second log, a
// manager that sends nothing giving the button its state back, a login with
// no waiting tap keeping the checks, a logout resetting the marks, what
// each change of a mark says (never with the success picture when it
// failed), and the bar drawn. The application's wiring of the share panel and the sheet for
// the player, the uploads page and the messaging app's return.
#include "AppDetailSheets.h"
#include "AppPersonalCenter.h"
#include "PlayerUserCenterFixture.h"

#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/MidPage/MidPageToolBar.h"
#include "Class/UserActionLogCapture.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/ui/Button.h"
#include "support/ScreenPictures.h"

namespace {

class MidPageToolBarTest : public PlayerUserCenterFixture {
protected:
    void SetUp() override
    {
        PlayerUserCenterFixture::SetUp();
        captureUserActionLogs(logs);
        loginPosts = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kMidPageLoginViewNoti), nullptr, [this](const platform::Notification& note) {
                loginAsks << note.userInfo.value(QString::fromLatin1(kMidPageLoginViewNotiKey)).toBool();
            });
        bar.view();
    }
    void TearDown() override
    {
        loginPosts.reset();
        LogCenter::sharedCenter().logType = 0;
        PlayerUserCenterFixture::TearDown();
    }
    // An album as the detail page holds it once its information has loaded.
    static VideoAlbumPtr album(int cid, int vid, QVariantMap more = {})
    {
        QVariantMap info{{"sid", 7}, {"vid", vid}, {"cid", cid}, {"tv_name", "Harbour Watch"}, {"type", 1}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            info.insert(it.key(), it.value());
        VideoAlbumPtr made = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(info);
        made->setCurrVid(vid);
        return made;
    }
    bool settled() const
    {
        return bar.favouriteState() != ToolBarMark::Requesting && bar.subscribeState() != ToolBarMark::Requesting;
    }
    void show(const VideoAlbumPtr& shown)
    {
        bar.setVideoAlbum(shown);
        bar.reloadData();
        ASSERT_TRUE(testing_support::runUntil([&] { return settled(); }, 8000));
    }

    MidPageToolBar bar;
    QStringList logs;
    QList<bool> loginAsks;
    platform::ObserverToken loginPosts;
};

TEST_F(MidPageToolBarTest, EachButtonsStateByAlbumUserAndDownloads)
{
    auto listed = DownloadTask::create();
    listed->categoryID = 7;
    listed->videoID = 1002;
    DownloadManager::sharedInstance().addDownloadTasks({listed});
    const QVariantMap series{{"totalSet", 20}, {"vcount", 10}};
    struct Case {
        const char* name;
        bool loggedIn;
        VideoAlbumPtr shown;
        ToolBarMark favourite;
        ToolBarMark subscribe;
        ToolBarDownload download;
    };
    const Case cases[] = {
        {"user video", false, album(9001, 1001), ToolBarMark::NotOffered, ToolBarMark::NotOffered,
         ToolBarDownload::Available},
        {"series, logged out", false, album(2, 1001, series), ToolBarMark::Off, ToolBarMark::Off,
         ToolBarDownload::Available},
        {"movie, not downloadable", false, album(1, 1001, {{"isDownload", false}}), ToolBarMark::Off,
         ToolBarMark::NotOffered, ToolBarDownload::Unavailable},
        {"single video with a task", false, album(1, 1002, {{"type", 0}, {"totalSet", 1}}), ToolBarMark::Off, ToolBarMark::NotOffered,
         ToolBarDownload::TaskListed},
        {"series with a task for its episode", false, album(2, 1002, series), ToolBarMark::Off, ToolBarMark::Off,
         ToolBarDownload::Available},
        {"series, logged in", true, album(2, 1001, series), ToolBarMark::Off, ToolBarMark::Off,
         ToolBarDownload::Available},
    };
    for (const Case& c : cases) {
        if (c.loggedIn)
            login();
        show(c.shown);
        EXPECT_EQ(bar.favouriteState(), c.favourite) << c.name;
        EXPECT_EQ(bar.subscribeState(), c.subscribe) << c.name;
        EXPECT_EQ(bar.downloadState(), c.download) << c.name;
        EXPECT_EQ(bar.shareBtnState(), ToolBarShare::Available) << c.name;
        const auto enabled = [](ToolBarMark m) { return m == ToolBarMark::On || m == ToolBarMark::Off; };
        EXPECT_EQ(bar.btnFavourite()->isEnabled(), enabled(c.favourite)) << c.name;
        EXPECT_EQ(bar.btnSubscribe()->isEnabled(), enabled(c.subscribe)) << c.name;
        EXPECT_EQ(bar.btnDownload()->isEnabled(), c.download != ToolBarDownload::Unavailable) << c.name;
        EXPECT_TRUE(bar.btnShare()->isEnabled()) << c.name;
    }
    testing_support::saveViewPicture(QStringLiteral("detail-tool-bar"), bar.view(), 2.0);
}

TEST_F(MidPageToolBarTest, ALoggedOutTapAsksForALoginAndRunsAgainAfterItLoggedOnce)
{
    show(album(2, 1001, {{"totalSet", 20}, {"vcount", 10}}));
    ASSERT_EQ(bar.favouriteState(), ToolBarMark::Off);
    bar.onToolBtnClick(bar.btnFavourite());
    EXPECT_EQ(loginAsks, QList<bool>{false});
    EXPECT_TRUE(bar.bFavouriteLogin());
    EXPECT_EQ(logs.count(QStringLiteral("7006")), 1);

    login();
    ASSERT_TRUE(testing_support::runUntil([&] { return bar.favouriteState() == ToolBarMark::On; }, 8000));
    EXPECT_FALSE(bar.bFavouriteLogin());
    EXPECT_FALSE(bar.favouriteID().isEmpty());
    EXPECT_EQ(logs.count(QStringLiteral("7006")), 1);

    // A later tap removes it, logged as a cancel.
    bar.onToolBtnClick(bar.btnFavourite());
    ASSERT_TRUE(testing_support::runUntil([&] { return bar.favouriteState() == ToolBarMark::Off; }, 8000));
    EXPECT_EQ(logs.count(QStringLiteral("7006")), 2);
}

TEST_F(MidPageToolBarTest, NoRequestSentGivesTheStateBackAndALoginKeepsTheChecks)
{
    login();
    show(album(2, 1001, {{"totalSet", 20}, {"vcount", 10}}));
    // Without a network neither manager sends anything: no spinner is left.
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    bar.reloadFavouriteBtState();
    bar.reloadSubscribeBtState();
    EXPECT_EQ(bar.favouriteState(), ToolBarMark::Off);
    EXPECT_EQ(bar.subscribeState(), ToolBarMark::Off);
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);

    // A login with no waiting tap: an album that offers neither mark keeps both off.
    show(album(9001, 1001));
    login();
    EXPECT_EQ(bar.favouriteState(), ToolBarMark::NotOffered);
    EXPECT_EQ(bar.subscribeState(), ToolBarMark::NotOffered);
}

TEST_F(MidPageToolBarTest, ALogoutResetsThePreviousUsersMarks)
{
    login();
    show(album(2, 1001, {{"totalSet", 20}, {"vcount", 10}}));
    bar.onToolBtnClick(bar.btnFavourite());
    bar.onToolBtnClick(bar.btnSubscribe());
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return bar.favouriteState() == ToolBarMark::On && bar.subscribeState() == ToolBarMark::On; }, 8000));
    ASSERT_FALSE(bar.favouriteID().isEmpty());

    UserCenter::shareInstance().logoutCurrentUser();
    EXPECT_EQ(bar.favouriteState(), ToolBarMark::Off);
    EXPECT_EQ(bar.subscribeState(), ToolBarMark::Off);
    EXPECT_TRUE(bar.favouriteID().isEmpty());
}

// Each change of a mark says what came of it; the success picture stands
// for a change made, so a failed one never shows it, whichever the mark and
// the way. The service goes away on its port and comes back there.
TEST_F(MidPageToolBarTest, AFailedMarkChangeSaysSoWithoutTheSuccessPicture)
{
    using Mark = ToolBarMark (MidPageToolBar::*)() const;
    using ButtonOf = platform::ui::Button* (MidPageToolBar::*)() const;
    struct Case {
        const char* name;
        bool serviceUp;
        ButtonOf button;
        Mark mark;
        const char* tip;
        bool picture;
        ToolBarMark after;
    };
    const ButtonOf favourite = &MidPageToolBar::btnFavourite;
    const ButtonOf subscribe = &MidPageToolBar::btnSubscribe;
    const Mark favourited = &MidPageToolBar::favouriteState;
    const Mark subscribed = &MidPageToolBar::subscribeState;
    const char* const requestFailed = "网络不给力，操作失败";
    const Case cases[] = {
        {"add favourite", true, favourite, favourited, "已收藏", true, ToolBarMark::On},
        {"subscribe", true, subscribe, subscribed, "已订阅", true, ToolBarMark::On},
        {"remove favourite, service away", false, favourite, favourited, requestFailed, false, ToolBarMark::On},
        {"unsubscribe, service away", false, subscribe, subscribed, "取消订阅失败,请稍后再试", false, ToolBarMark::On},
        {"remove favourite", true, favourite, favourited, "已取消收藏", false, ToolBarMark::Off},
        {"unsubscribe", true, subscribe, subscribed, "已取消订阅", false, ToolBarMark::Off},
        {"add favourite, service away", false, favourite, favourited, requestFailed, false, ToolBarMark::Off},
        {"subscribe, service away", false, subscribe, subscribed, requestFailed, false, ToolBarMark::Off},
    };
    const auto tipSaying = [](const QString& text) -> GrowlView* {
        for (GrowlView* toast : GrowlView::growlViews())
            if (toast->message() == text)
                return toast;
        return nullptr;
    };
    login();
    show(album(2, 1001, {{"totalSet", 20}, {"vcount", 10}}));
    const int port = service.port();
    bool up = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (up && !c.serviceUp)
            service.stop();
        if (!up && c.serviceUp)
            ASSERT_TRUE(service.start(port));
        up = c.serviceUp;
        GrowlView::clearMessages();
        bar.onToolBtnClick((bar.*c.button)());
        const QString text = QString::fromUtf8(c.tip);
        ASSERT_TRUE(testing_support::runUntil([&] { return tipSaying(text) && settled(); }, 8000));
        EXPECT_EQ((bar.*c.mark)(), c.after);
        const auto* picture = dynamic_cast<const platform::ui::ImageView*>(tipSaying(text)->customView());
        EXPECT_EQ(picture && !picture->image().isNull(), c.picture);
    }
}

// The player and the uploads page get the detail page's own panel and sheet.
TEST(DetailSheetsWiring, ThePlayerAndTheUploadsPageOpenTheDetailPagesPanelAndSheet)
{
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    struct Opener : QMPlayerDownloadSelectionSheetDelegate {
        void closeDownloadSelectionViewController() override {}
        void showTipView(const QString&, bool) override {}
    } opener;
    const auto sheets = makeDetailPageSheets();
    auto sheet = sheets->downloadSelection(&opener);
    auto* real = dynamic_cast<MidPageDownloadSelectionViewControlller*>(sheet.get());
    ASSERT_TRUE(real);
    EXPECT_EQ(real->sheetDelegate(), &opener);
    AppUploadPagesShell uploads;
    EXPECT_TRUE(dynamic_cast<ShareManagerViewController*>(sheets->shareBoard(&uploads).get()));

    platform::ui::View host(platform::ui::Rect(0, 0, 1024, 748));
    // The panel's fades are not followed here.
    platform::ui::View::setAnimationsEnabled(false);
    uploads.shareAlbum(VideoAlbum::videoAlbumWithAid(7, 1001, 2), &host);
    ASSERT_TRUE(uploads.sharePanel());
    EXPECT_EQ(uploads.sharePanel()->view()->superview(), &host);
    EXPECT_EQ(uploads.sharePanel()->view()->frame(), host.bounds());
    static_cast<ShareManagerViewController*>(uploads.sharePanel())->closeShareInfoView();
    EXPECT_FALSE(uploads.sharePanel()->view()->superview());
    platform::ui::View::setAnimationsEnabled(true);

    AppMessagingShare messaging;
    EXPECT_TRUE(messaging.isOpendByWeiXin(QStringLiteral("com.tencent.xin")));
    EXPECT_FALSE(messaging.isOpendByWeiXin(QString()));
}

} // namespace
