// The information and comments column of the detail page against the
// sample service: the facts of each category, the description that
// expands, the comment list page by page, the composer with its provider
// icons and provider pages, posting a comment, and the banner with its
// click-through page laid over the screen. The application shell is
// a recorded double (the login overlay and the provider list are the
// personal centre's); the provider web page is the pages' default one,
// whose callback the tests post as the user centre's web view would.
#include "modules/DataCenter/Endpoints/EndpointTestSupport.h"

#include "Class/VideoPlayer/TabletPlayerDoubles.h"

#include "Class/MidPage/BasicInfoCommentPanel.h"
#include "Class/MidPage/Comments/VideoCommentViewController.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/MidPage/OtherViews/PostCommentInfoView.h"
#include "Class/MidPage/VideoBasicInfoViews/StretchTextView.h"
#include "Class/MidPage/VideoBasicInfoViews/VideoBasicInfoViewController.h"
#include "Class/View/ProviderViews/OtherLoginView.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertManagerImpl.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertPictureView.h"
#include "routes/adverts.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"
#include "support/ScreenInput.h"
#include "support/ScrollPulls.h"
#include "support/ViewWaits.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>

namespace {

using namespace endpoint_test;
using namespace platform::ui;

class InfoCommentsShell : public MidPageShell {
public:
    QString passport() const override { return passportText; }
    void showLoginView() override { ++logins; }
    void cannotConnectAlert() override { ++alerts; }
    QVariantList providerList() const override { return providers; }
    void reloadProviderList() override
    {
        if (answersProviderList)
            platform::NotificationCenter::defaultCenter().post(QStringLiteral("kNotificationDidUpdateBindList"));
    }
    bool answersProviderList = true;
    QString passportText;
    QVariantList providers;
    int logins = 0;
    int alerts = 0;
};

// An album whose information counts as loaded.
class InfoCommentsAlbum : public VideoAlbum {
public:
    InfoCommentsAlbum(int aid, int cid)
    {
        this->aid = aid;
        albumInfo = std::make_shared<VideoAlbumInfo>();
        albumInfo->aid = aid;
        albumInfo->cid = cid;
        albumInfo->albumType = 1;
        setCid(cid);
    }
    int albumInfoLoadStatus() const override { return loadStatus; }
    int loadStatus = VideoAlbumLoadStatusLoaded;
};

QVariant infoCommentsProvider(int siteId, const QString& key, bool bound)
{
    return QVariant::fromValue(std::make_shared<ProviderItem>(
        QVariantMap{{"siteId", siteId}, {"provider", key}, {"name", key + " login"}, {"shareName", key},
                    {"feedFlag", true}, {"bindFlag", bound}}));
}

class InfoCommentsTest : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        SampleServiceFixture::SetUp();
        // The service keeps posted comments: each case starts from its fixture lists.
        sample::endpoints::resetRequests();
        Application::shared().resetForTesting();
        platform::NetworkMonitor::shared().setStatus(1);
        platform::Services::root().install<MidPageShell>(shell);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        panel.reset();
        window.reset();
        if (UserCenter::shareInstance().getCurrentUser())
            UserCenter::shareInstance().logoutCurrentUser();
        platform::Services::root().install<MidPageShell>(std::make_shared<MidPageShell>());
        platform::Services::root().install<ASAdvertManager>(std::make_shared<ASAdvertManager>());
        platform::Services::root().install<QMPlayerAdvertFactory>(std::make_shared<QMPlayerAdvertFactory>());
        Application::shared().resetForTesting();
        SampleServiceFixture::TearDown();
    }
    static std::shared_ptr<InfoCommentsAlbum> album(int aid, int cid)
    {
        return std::make_shared<InfoCommentsAlbum>(aid, cid);
    }
    // The panel in the window with the album, its facts loaded.
    void showPanel(const VideoAlbumPtr& shown)
    {
        panel = std::make_unique<BasicInfoCommentPanel>();
        panel->setVideoAlbum(shown);
        window->addSubview(panel->view());
        panel->reloadBasicInfoData();
    }
    void logIn()
    {
        shell->passportText = QStringLiteral("reader@example.com");
        UserCenter::shareInstance().setCurrentUser(std::make_shared<UserInterface>(
            QVariantMap{{"uid", "2001"}, {"passport", "reader@example.com"}, {"nickname", "Reader"},
                        {"profileImage", "http://127.0.0.1:1/reader.png"}, {"loginTpye", 1}}));
    }
    // Each show ("true") and hide ("false") of the page's waiting view.
    static platform::ObserverToken watchWaitingView(QStringList& shown)
    {
        return platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kMidPageWaitingViewNoti), nullptr, [&shown](const platform::Notification& n) {
                shown << n.userInfo.value(kMidPageWaitingViewNotiKey).toString();
            });
    }
    static QString composerText(PostCommentInfoView* composer, const QString& text)
    {
        composer->textView()->setText(text);
        composer->textViewDidChange(composer->textView());
        return composer->numeberLabel()->text();
    }

    std::shared_ptr<InfoCommentsShell> shell = std::make_shared<InfoCommentsShell>();
    std::unique_ptr<Window> window;
    std::unique_ptr<BasicInfoCommentPanel> panel;
};

TEST_F(InfoCommentsTest, FactsOfEachCategoryInOrderAndFormat)
{
    const auto film = album(11, 1);
    auto& f = *film->albumInfo;
    f.director = "Director A";
    f.mainActor = "Actor B";
    f.subType = "Drama";
    f.area = "Area C";
    f.releaseYear = 2010;
    f.timeLength = "5400";
    f.score = 8.5f;
    film->usingData.playCount = 123456789;
    const auto series = album(12, 2);
    series->albumInfo->mainActor = "Actor D";
    series->albumInfo->playCount = "56000";
    const auto variety = album(13, 7);
    variety->albumInfo->presenter = "Host E";
    variety->albumInfo->tvStation = "Station F";
    variety->albumInfo->area = "Area G";
    const auto clip = std::make_shared<VideoAlbum>(std::make_shared<VideoItem>());
    // The area is the album information's, which a video of no album lacks.
    clip->singleVideoItem->area = "Area H";
    clip->singleVideoItem->tvAlias = "Tag I";
    clip->singleVideoItem->updateTime = "2013-05-10";
    clip->singleVideoItem->playCount = "950";
    const struct {
        VideoAlbumPtr album;
        QStringList facts;
    } cases[] = {
        {film,
         {"导演：Director A", "主演：Actor B", "类型：Drama", "地区：Area C", "年代：2010", "评分：8.5",
          "播放次数：1亿2千万"}},
        {series, {"主演：Actor D", "播放次数：5万"}},
        {variety, {"主持人：Host E", "来源：Station F", "地区：Area G"}},
        {clip, {"标签：Tag I", "发布时间：2013-05-10"}},
    };
    for (const auto& c : cases) {
        VideoBasicInfoViewCommon view(VideoBasicInfoViewCommon::categoryForCid(c.album->cid()));
        view.reloadDataWithVideoAlbum(c.album);
        EXPECT_EQ(view.labelTexts(), c.facts) << c.album->cid();
        EXPECT_EQ(view.getInfoViewHeight(), 15 + 25 * int(c.facts.size()) - 1);
    }
    const struct {
        const char* count;
        QString text;
    } counts[] = {{"950", "1万"}, {"0", "1万"}, {"56000", "5万"}, {"300000000", "3亿"}, {"123456789", "1亿2千万"},
                  {"105000000", "1亿"}};
    for (const auto& c : counts)
        EXPECT_EQ(VideoBasicInfoViewCommon::formatPlayedTimesStr(c.count), c.text) << c.count;
    EXPECT_EQ(VideoBasicInfoViewCommon::formatTimeLengthStr("125"), "2分5秒");
    EXPECT_EQ(VideoBasicInfoViewCommon::formatTimeLengthStr("45"), "45秒");
    EXPECT_EQ(VideoBasicInfoViewCommon::formatTimeLengthStr("120"), "2分");
    EXPECT_EQ(VideoBasicInfoViewCommon::formatTimeLengthStr("-3"), "");
}

TEST_F(InfoCommentsTest, LongActorListSplitsUnderTheValueAndEmptyFactsShowTheNoDataPicture)
{
    const auto film = album(21, 1);
    film->albumInfo->mainActor = QStringLiteral("演员甲，演员乙，演员丙，演员丁，演员戊，演员己，演员庚");
    VideoBasicInfoViewCommon view(VideoBasicInfoViewCommon::categoryForCid(1));
    view.reloadDataWithVideoAlbum(film);
    ASSERT_EQ(view.labels().size(), 1u);
    const QString text = view.labelTexts().first();
    const qsizetype cut = text.indexOf(u'\n');
    ASSERT_GE(cut, 15);
    EXPECT_EQ(text.mid(cut, 12), "\n           ");
    EXPECT_EQ(QString(text).remove(cut, 12), "主演：" + film->albumInfo->mainActor);
    EXPECT_EQ(view.labels().front()->frame().height(), 48);

    const auto empty = album(22, 1);
    empty->loadStatus = VideoAlbumLoadStatusLoading;
    VideoBasicInfoViewCommon waiting(VideoBasicInfoViewCommon::categoryForCid(1));
    waiting.reloadDataWithVideoAlbum(empty);
    EXPECT_TRUE(waiting.isShowingLoadingView());
    empty->loadStatus = VideoAlbumLoadStatusLoaded;
    waiting.reloadDataWithVideoAlbum(empty);
    EXPECT_FALSE(waiting.isShowingLoadingView());
    EXPECT_TRUE(waiting.isShowingNoDataView());
    EXPECT_EQ(waiting.getInfoViewHeight(), 90);
}

TEST_F(InfoCommentsTest, DescriptionExpandsAndCollapsesBackToItsFrame)
{
    StretchTextView text(Rect(15, 100, 265, 87));
    text.setText(QString("A long description of the album. ").repeated(20));
    ASSERT_TRUE(text.canBeStreched());
    EXPECT_FALSE(text.strechIconView()->isHidden());
    text.onTouch();
    text.layoutIfNeeded();
    EXPECT_GT(text.frame().height(), 87);
    EXPECT_EQ(text.strechIconImgView()->image().name(), "DetailsPageTV-VideoInfo-Icon-Selected.png");
    text.onTouch();
    EXPECT_TRUE(text.isOriginalSize());
    EXPECT_EQ(text.frame(), Rect(15, 100, 265, 87));
    EXPECT_EQ(text.strechIconImgView()->image().name(), "DetailsPageTV-VideoInfo-Icon-Normal.png");

    StretchTextView shortText(Rect(15, 100, 265, 87));
    shortText.setText("Short.");
    EXPECT_TRUE(shortText.strechIconView()->isHidden());
    shortText.onTouch();
    EXPECT_TRUE(shortText.isOriginalSize());
}

TEST_F(InfoCommentsTest, CommentsLoadPageByPageWithTheFooterTexts)
{
    showPanel(album(4545, 2));
    VideoCommentViewController* list = panel->videoCommentVC();
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 20; }));
    EXPECT_EQ(receivedOn("/reply/list.do").value("start"), "0");
    EXPECT_EQ(receivedOn("/reply/list.do").value("subobjid"), "4545");
    EXPECT_EQ(list->totalCount(), 45);
    list->loadNextPage();
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 40; }));
    EXPECT_EQ(receivedOn("/reply/list.do").value("start"), "20");
    list->loadNextPage();
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 45; }));
    EXPECT_EQ(receivedOn("/reply/list.do").value("start"), "40");
    EXPECT_EQ(list->refreshFooterView()->statusText(), "已翻至尾页");
    EXPECT_EQ(list->commentTableView()->commentArray().at(44)->comment, "Comment 45");
    // A page asked for is sent at once: with every request ended, one not
    // on the service was never asked.
    sample::endpoints::resetRequests();
    list->loadNextPage();
    ASSERT_TRUE(requestsEnded());
    EXPECT_TRUE(sample::endpoints::lastRequest("/reply/list.do").path.empty());
    // The album again: the rows stay and nothing is asked.
    panel->reloadData();
    ASSERT_TRUE(requestsEnded());
    EXPECT_TRUE(sample::endpoints::lastRequest("/reply/list.do").path.empty());

    BasicInfoCommentPanel none;
    none.setVideoAlbum(album(4500, 2));
    none.view();
    ASSERT_TRUE(runUntil([&] { return none.videoCommentVC()->refreshFooterView()->statusText() == "还没有评论哦~"; }));
}

// A comment load that fails says so, never that nobody commented; the load
// that succeeds after it asks for the first page again and clears the text.
TEST_F(InfoCommentsTest, AFailedLoadSaysSoUntilALoadSucceeds)
{
    {
        // Nobody answers on that port of this machine.
        ServiceBaseOverride away(QStringLiteral("http://127.0.0.1:1"));
        showPanel(album(4545, 2));
        VideoCommentViewController* list = panel->videoCommentVC();
        ASSERT_TRUE(runUntil([&] { return list->refreshFooterView()->statusText() == "评论加载失败"; }));
        list->reloadDataWithType(CommentTableTypeComments);
        EXPECT_EQ(list->refreshFooterView()->statusText(), "评论加载失败");
        ASSERT_TRUE(requestsEnded());
    }
    VideoCommentViewController* list = panel->videoCommentVC();
    panel->reloadData();
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 20; }));
    EXPECT_EQ(receivedOn("/reply/list.do").value("start"), "0");
    EXPECT_EQ(list->nCurrPage(), 1);
    EXPECT_EQ(list->refreshFooterView()->statusText(), VideoCommentViewController::kPullPrompt);
}

// Comments that failed load again when the page asks for what failed (as
// it does once its video came, or when it shows again); comments that
// loaded are not asked for again.
TEST_F(InfoCommentsTest, FailedCommentsLoadAgainWhenThePageAsksForWhatFailed)
{
    {
        // Nobody answers on that port of this machine.
        ServiceBaseOverride away(QStringLiteral("http://127.0.0.1:1"));
        showPanel(album(4545, 2));
        VideoCommentViewController* list = panel->videoCommentVC();
        ASSERT_TRUE(runUntil([&] { return list->refreshFooterView()->statusText() == "评论加载失败"; }));
        ASSERT_TRUE(requestsEnded());
    }
    VideoCommentViewController* list = panel->videoCommentVC();
    panel->reloadFailedData();
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 20; }));
    EXPECT_FALSE(list->loadFailed());
    EXPECT_EQ(list->refreshFooterView()->statusText(), VideoCommentViewController::kPullPrompt);
    ASSERT_TRUE(requestsEnded());

    sample::endpoints::resetRequests();
    panel->reloadFailedData();
    ASSERT_TRUE(requestsEnded());
    EXPECT_TRUE(receivedOn("/reply/list.do").isEmpty()) << "comments that loaded were asked for again";
    EXPECT_EQ(list->commentTableView()->commentArray().size(), 20);
}

namespace {
using testing_support::PullWay;

class InfoCommentsWaysTest : public InfoCommentsTest, public ::testing::WithParamInterface<PullWay> {};
} // namespace

// Pulled past the end of its rows the comment list loads its next page: the
// same for a finger, a wheel's burst and a touchpad.
TEST_P(InfoCommentsWaysTest, EveryWayPastTheEndLoadsTheNextPage)
{
    showPanel(album(4545, 2));
    VideoCommentViewController* list = panel->videoCommentVC();
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 20; }));
    CommentTableView* table = list->commentTableView();
    table->layoutIfNeeded();
    table->setContentOffset(table->maximumContentOffset());
    testing_support::pullScrollView(table, GetParam(), Point(0, 200));
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 40; }));
    EXPECT_EQ(receivedOn("/reply/list.do").value("start"), "20");
}

INSTANTIATE_TEST_SUITE_P(Ways, InfoCommentsWaysTest, testing_support::pullWays(), testing_support::wayName);

TEST_F(InfoCommentsTest, LoggedOutTapAsksForLoginAndOpensTheComposerAfterIt)
{
    showPanel(album(4545, 2));
    panel->showPostCommentInfoView();
    EXPECT_EQ(shell->logins, 1);
    EXPECT_FALSE(panel->postCommentInfoView());
    // Closing the overlay instead: a later login opens nothing.
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kLoginViewDissmissedNotification));
    logIn();
    EXPECT_FALSE(panel->postCommentInfoView());

    panel->showPostCommentInfoView();
    ASSERT_TRUE(panel->postCommentInfoView());
    panel->closePostCommentInfoView();
    shell->passportText.clear();
    panel->showPostCommentInfoView();
    EXPECT_EQ(shell->logins, 2);
    logIn();
    ASSERT_TRUE(runUntil([&] { return panel->postCommentContainer()->alpha() == 1; }));
    EXPECT_EQ(panel->postCommentInfoView()->titleLabel()->text(), "我来说两句");

    platform::NetworkMonitor::shared().setStatus(0);
    panel->showPostCommentInfoView();
    EXPECT_EQ(shell->alerts, 1);
}

TEST_F(InfoCommentsTest, PostingSendsTheFormAndInsertsThePostedRowAtTheTop)
{
    logIn();
    const auto film = album(4545, 2);
    film->albumInfo->director = "Director A";
    film->albumInfo->mainActor = "Actor B";
    film->albumInfo->area = "Area C";
    film->albumInfo->albumDescription = QString("The story of the album, told at some length. ").repeated(8);
    film->setCurrVid(454501);
    showPanel(film);
    VideoCommentViewController* list = panel->videoCommentVC();
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 20; }));

    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(panel->view()));
    testing_support::saveViewPicture("info-comments-panel-top", panel->view());

    QStringList waiting;
    const auto token = watchWaitingView(waiting);
    panel->showPostCommentInfoView();
    PostCommentInfoView* composer = panel->postCommentInfoView();
    ASSERT_TRUE(composer);
    // Typed with spaces around it: sent and shown without them.
    composerText(composer, "   Lovely album ");
    ASSERT_TRUE(composer->postBtn()->isEnabled());
    composer->postBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 21; }));
    const auto sent = receivedOn("/reply/save.do");
    EXPECT_EQ(sent.value("content"), "Lovely album");
    EXPECT_EQ(sent.value("passport"), "reader@example.com");
    EXPECT_EQ(sent.value("objid"), "454501");
    EXPECT_FALSE(sent.value("sig").isEmpty());
    EXPECT_EQ(waiting, QStringList({"true", "false"}));
    const CommentItemPtr posted = list->commentTableView()->commentArray().first();
    EXPECT_EQ(posted->comment, "Lovely album");
    EXPECT_EQ(posted->name, "Reader");
    EXPECT_EQ(posted->numberTime, QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd"));
    EXPECT_TRUE(list->postText().isNull());
    EXPECT_EQ(composer->textView()->text(), "");

    // Only the row just posted carries the user's picture; the others keep
    // the default avatar.
    CommentTableView* table = list->commentTableView();
    table->layoutIfNeeded();
    auto* first = dynamic_cast<CommentTableViewCell*>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    auto* second = dynamic_cast<CommentTableViewCell*>(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->avatarUrl(), "http://127.0.0.1:1/reader.png");
    EXPECT_EQ(second->avatarUrl(), "");
    EXPECT_EQ(second->userImageView()->image().name(), CommentTableViewCell::kDefaultAvatar);
    EXPECT_TRUE(first->lineImageView()->isHidden());
    EXPECT_FALSE(second->lineImageView()->isHidden());

    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(panel->view()));
    testing_support::saveViewPicture("info-comments-panel-posted", panel->view());
}

// A comment the service did not take is said to have failed, and the
// composer stays with its text; posted again once the service takes it,
// it is listed and the composer closes.
TEST_F(InfoCommentsTest, ACommentThatFailedKeepsItsTextAndIsListedWhenPostedAgain)
{
    logIn();
    showPanel(album(4545, 2));
    VideoCommentViewController* list = panel->videoCommentVC();
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 20; }));
    QStringList waiting;
    const auto token = watchWaitingView(waiting);
    panel->showPostCommentInfoView();
    PostCommentInfoView* composer = panel->postCommentInfoView();
    ASSERT_TRUE(composer);
    ASSERT_TRUE(runUntil([&] { return panel->postCommentContainer()->alpha() == 1; }));
    composerText(composer, "Still here");

    sample::endpoints::failNext("/reply/save.do", 1);
    composer->postBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_TRUE(runUntil([&] { return waiting == QStringList({"true", "false"}); }));
    EXPECT_NE(uitest::findViewWithText(QString::fromUtf8(BasicInfoCommentPanel::kCommentNotPosted)), nullptr)
        << "the failure is not said";
    EXPECT_EQ(composer->textView()->text(), "Still here");
    EXPECT_EQ(panel->postCommentContainer()->alpha(), 1);
    EXPECT_TRUE(composer->postBtn()->isEnabled());
    EXPECT_EQ(list->commentTableView()->commentArray().size(), 20);

    composer->postBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_TRUE(runUntil([&] { return list->commentTableView()->commentArray().size() == 21; }));
    EXPECT_EQ(list->commentTableView()->commentArray().first()->comment, "Still here");
    EXPECT_EQ(sample::endpoints::requestsOn("/reply/save.do").size(), 2u);
    EXPECT_EQ(composer->textView()->text(), "");
    EXPECT_EQ(panel->postCommentContainer()->alpha(), 0);
    EXPECT_EQ(waiting, QStringList({"true", "false", "true", "false"}));
}

// The composer paints the whole of its area over the page (its comments and
// the video stay out of it), whether the account's provider list has come
// or is still on its way.
TEST_F(InfoCommentsTest, TheComposerPaintsItsWholeAreaOverThePage)
{
    logIn();
    for (const bool listComes : {true, false}) {
        SCOPED_TRACE(listComes ? "provider list answered" : "provider list on its way");
        shell->answersProviderList = listComes;
        shell->providers = {infoCommentsProvider(1, "sina", true)};
        panel.reset();
        showPanel(album(4545, 2));
        ASSERT_TRUE(runUntil([&] { return panel->videoCommentVC()->commentTableView()->commentArray().size() == 20; }));
        panel->showPostCommentInfoView();
        PostCommentInfoView* composer = panel->postCommentInfoView();
        ASSERT_TRUE(composer);
        ASSERT_TRUE(runUntil([&] { return panel->postCommentContainer()->alpha() == 1; }));
        View* container = panel->postCommentContainer();
        EXPECT_EQ(composer->frame().size, container->frame().size);
        // What lies under the composer does not show through it (inside its
        // rounded corners) once it has faded in.
        ASSERT_TRUE(testing_support::runUntilAnimationsEnd(container));
        EXPECT_EQ(testing_support::pixelsShowingThrough(container, 12), 0);
        // The close button's 取消 stands out from the composer's pale face.
        EXPECT_GT(testing_support::pixelsStandingOut(composer->closeBtn()->titleLabel()), 40);
        testing_support::saveScreenPicture(listComes ? "comment-composer" : "comment-composer-list-pending");
        panel->closePostCommentInfoView();
    }
}

// Typing into the composer as a person does: a click places the caret in
// the middle of the words, Shift with an arrow selects, and the counter and
// the blank-refusing rule see each edit where it happens.
TEST_F(InfoCommentsTest, TheComposerEditsAtTheCaretAndItsRuleHoldsForAPaste)
{
    using testing_support::clickAt;
    using testing_support::pressKey;
    // The fade and the counting of clicks run on the platform clock: a
    // virtual one here, moved on past each.
    testing_support::VirtualTime time;
    logIn();
    showPanel(album(4545, 2));
    ASSERT_TRUE(runUntil([&] { return panel->videoCommentVC()->commentTableView()->commentArray().size() == 20; }));
    panel->showPostCommentInfoView();
    PostCommentInfoView* composer = panel->postCommentInfoView();
    ASSERT_TRUE(composer);
    time.advance(1);
    ASSERT_TRUE(testing_support::animationsEnded(panel->postCommentContainer())) << "the fade in did not end";
    TextView* box = composer->textView();
    clickAt(uitest::screenPointOf(box, Point(20, 20)));
    ASSERT_TRUE(box->isEditing());
    testing_support::typeKeys(QStringLiteral("Lovely album"));
    // Between "Lovely " and "album": the click lands before the "a", a click
    // of its own (a second one comes within 0.35 s of the first).
    const double before = QFontMetricsF(box->font()).horizontalAdvance(QStringLiteral("Lovely "));
    time.advance(1);
    clickAt(uitest::screenPointOf(box, Point(TextView::kPadding + before + 1, TextView::kPadding + 10)));
    testing_support::typeKeys(QStringLiteral("new "));
    EXPECT_EQ(box->text(), "Lovely new album");
    EXPECT_EQ(box->editing().caret(), 11);
    EXPECT_EQ(composer->numeberLabel()->text(), QStringLiteral("%1个字").arg(49 - 16));
    testing_support::saveScreenPicture("comment-composer-caret");
    for (int i = 0; i < 4; ++i)
        pressKey(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(box->editing().selectedRange(), (TextRange{7, 4}));
    testing_support::saveScreenPicture("comment-composer-selection");

    // A lone blank is refused in a full box, pasted as much as typed; other
    // pastes go in at the caret.
    box->setText(QString(40, u'\n') + "x");
    box->becomeFirstResponder();
    ASSERT_GE(box->contentSize().height, 140);
    QGuiApplication::clipboard()->setText(QStringLiteral(" "));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QString(40, u'\n') + "x");
    QGuiApplication::clipboard()->setText(QStringLiteral("ab"));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QString(40, u'\n') + "xab");
}

// The composer's box is drawn larger than its text view, below and right
// of it, the counter inside: a click anywhere in the box edits the text,
// the caret at the nearest place of it.
TEST_F(InfoCommentsTest, AClickInTheComposersBoxEditsItsText)
{
    using testing_support::clickAt;
    // The counting of clicks runs on the platform clock: a virtual one
    // here, moved on past each.
    testing_support::VirtualTime time;
    logIn();
    // Where the detail page lays the composer over the screen.
    auto host = std::make_unique<View>(Rect(180, 90, 645, 464));
    window->addSubview(host.get());
    auto* composer = new PostCommentInfoView(Rect(0, 0, 645, 464));
    host->addSubview(composer);
    composer->setAlpha(1); // as the panel shows it
    TextView* text = composer->textView();
    text->setText(QStringLiteral("Lovely album"));
    // The box as drawn: the picture laid under the text.
    Rect box;
    for (View* v : composer->subviews())
        if (auto* image = qobject_cast<ImageView*>(v))
            if (image->image().name() == "DetailsPageComment-TxtFieldBgmask.png")
                box = image->frame();
    ASSERT_GT(box.width(), text->frame().width());
    const struct {
        Point at;  // in the composer
        int caret;
    } clicks[] = {
        {{box.maxX() - 3, box.maxY() - 3}, 12},   // the box's corner, by the counter
        {{box.minX() + 3, box.maxY() - 3}, 0},    // below the text, at the left
        {{box.maxX() - 3, box.minY() + 20}, 12},  // right of the line
        {composer->numeberLabel()->center(), 12}, // on the counter
    };
    for (const auto& c : clicks) {
        text->resignFirstResponder();
        time.advance(1);
        const Point at = uitest::screenPointOf(composer, c.at);
        EXPECT_EQ(uitest::viewAt(at), text) << c.at.x << "," << c.at.y;
        clickAt(at);
        EXPECT_TRUE(text->isEditing()) << c.at.x << "," << c.at.y;
        EXPECT_EQ(text->editing().caret(), c.caret) << c.at.x << "," << c.at.y;
    }
    testing_support::saveViewPicture(QStringLiteral("comment-composer-box"), host.get());
}

TEST_F(InfoCommentsTest, ComposerCountsCharactersAndGatesPosting)
{
    logIn();
    PostCommentInfoView composer(Rect(0, 0, 645, 464));
    composer.changeToType(1);
    const struct {
        QString text;
        QString counter;
        bool enabled;
    } cases[] = {
        {"", "49个字", false},
        {" \n\t ", "49个字", false},
        {QString(49, u'a'), "0个字", true},
        {QString(50, u'a'), "-1个字", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(composerText(&composer, c.text), c.counter) << c.text.size();
        EXPECT_EQ(composer.postBtn()->isEnabled(), c.enabled) << c.text.size();
    }
    EXPECT_EQ(composer.numeberLabel()->textColor(), QColor(Qt::red));
    composer.changeToType(2);
    composerText(&composer, "Share this");
    EXPECT_FALSE(composer.postBtn()->isEnabled());

    // A full box refuses a lone blank while the text is short; letters and deletions pass.
    composer.textView()->setText(QString(40, u'\n') + "x");
    ASSERT_GE(composer.textView()->contentSize().height, 140);
    EXPECT_FALSE(composer.shouldChangeTextInRange(composer.textView(), 0, 0, " "));
    EXPECT_TRUE(composer.shouldChangeTextInRange(composer.textView(), 0, 0, "y"));
    EXPECT_TRUE(composer.shouldChangeTextInRange(composer.textView(), 0, 1, ""));
}

TEST_F(InfoCommentsTest, LoggedOutComposerOffersLoginIconsAndPushesTheLoginPage)
{
    for (int i = 0; i < 9; ++i)
        shell->providers << infoCommentsProvider(100 + i, QStringLiteral("p%1").arg(i), false);
    auto host = std::make_unique<View>(Rect(180, 90, 645, 464));
    window->addSubview(host.get());
    auto* composer = new PostCommentInfoView(Rect(0, 0, 645, 464));
    host->addSubview(composer);
    composer->reloadProviderView();
    composer->changeToType(1);
    EXPECT_EQ(composer->textLabel()->text(), "请登录:");
    EXPECT_EQ(composer->getPostCommentInfoViewHeight(), 440);
    EXPECT_EQ(composer->frame().height(), 440);
    const auto& views = composer->providerViewList();
    ASSERT_EQ(views.size(), 9u);
    EXPECT_EQ(views[7]->frame(), Rect(100 + 70 * 7, 285, 56, 56));
    EXPECT_EQ(views[8]->frame(), Rect(100, 360, 56, 56));
    EXPECT_TRUE(views[0]->selectedImage()->isHidden());
    EXPECT_EQ(views[3]->textlabel()->text(), "p3 login");
    composer->setAlpha(1); // as the panel shows it
    ASSERT_TRUE(uitest::tap(views[2]));
    OtherLoginView* page = composer->otherLoginView();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLabel()->text(), "第三方登录");
    EXPECT_EQ(page->webView()->callBackNotification(), QString::fromLatin1(kQVUserLoginNotification));
    EXPECT_EQ(page->webView()->providerItem()->provider, "p2");
}

TEST_F(InfoCommentsTest, OnlyTheComposersOwnBindingPageSelectsTheNewProvider)
{
    logIn();
    shell->providers = {infoCommentsProvider(1, "sina", true), infoCommentsProvider(2, "qq", false)};
    auto host = std::make_unique<View>(Rect(180, 90, 645, 464));
    window->addSubview(host.get());
    auto* composer = new PostCommentInfoView(Rect(0, 0, 645, 464));
    host->addSubview(composer);
    composer->changeToType(2);
    ASSERT_EQ(composer->providerViewList().size(), 2u);
    EXPECT_EQ(composer->getBindedProviderIDs(), "1");
    EXPECT_EQ(composer->providerViewList()[1]->alpha(), 0.5);
    const auto bound = [](int code) {
        auto response = std::make_shared<ResponseItem>(std::make_shared<RequestItem>(), code, QVariant());
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationBindThirdParty), nullptr,
                                                           {{QString::fromLatin1(kResponseItem),
                                                             QVariant::fromValue(response)}});
    };
    // Another page's binding: nothing changes here.
    bound(0);
    EXPECT_EQ(composer->getBindedProviderIDs(), "1");

    composer->providerViewClicked(composer->providerViewList()[1]);
    ASSERT_TRUE(composer->otherLoginView());
    EXPECT_EQ(composer->otherLoginView()->titleLabel()->text(), "第三方绑定");
    bound(0);
    EXPECT_EQ(composer->getBindedProviderIDs(), "1,2");
    EXPECT_FALSE(composer->providerViewList()[1]->selectedImage()->isHidden());
    EXPECT_EQ(composer->providerViewList()[1]->alpha(), 1);
    // Taken back: a second answer is not this composer's.
    bound(0);
    EXPECT_EQ(composer->getBindedProviderIDs(), "1,2");

    // A bound provider toggles its check mark and its place in the selection.
    composer->providerViewClicked(composer->providerViewList()[0]);
    EXPECT_EQ(composer->getBindedProviderIDs(), "2");
    composerText(composer, "Share this");
    EXPECT_TRUE(composer->postBtn()->isEnabled());
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(host.get()));
    testing_support::saveViewPicture("info-comments-composer", host.get());
}

TEST_F(InfoCommentsTest, BannerShowsAboveTheListAndItsCloseGivesTheRoomBack)
{
    sample::adverts::reset();
    ConfigurationCenter& c = ConfigurationCenter::sharedCenter();
    c.setIsLoadAdvert(true);
    c.setIsShowBannerAdvert(true);
    platform::Services::root().install<ASAdvertManager>(ASAdvertManagerImpl::defaultAdvertManager());
    auto makers = std::make_shared<QMPlayerAdvertFactory>(AdvertSystem::advertViewMakers());
    makers->webPoster = [](const Rect& frame) { return std::make_unique<tablet_test::PlainWebPoster>(frame); };
    platform::Services::root().install<QMPlayerAdvertFactory>(makers);
    showPanel(album(4545, 2));
    View* list = panel->videoCommentVC()->view();
    ASSERT_TRUE(runUntil([&] { return panel->isBannerOnScreen(); }, 8000));
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(panel->view())) << "the banner did not settle";
    EXPECT_EQ(panel->bannerView()->view()->frame(), Rect(0, 0, BasicInfoCommentPanel::kWidth, 40));
    EXPECT_EQ(list->frame().y(), 40);
    EXPECT_EQ(list->frame().height(), BasicInfoCommentPanel::kHeight - 40);
    testing_support::saveViewPicture("info-comments-banner", panel->view());

    // Its click-through page lies over the window, and over the page's
    // player, until it is closed.
    const auto covers = platform::service<QMPlayerCovers>();
    panel->bannerView()->clicked(QStringLiteral("http://127.0.0.1:1/advert"));
    ASSERT_TRUE(panel->webPosterView());
    EXPECT_EQ(panel->webPosterView()->view()->superview(), window.get());
    EXPECT_TRUE(covers->covers(list));
    panel->webPosterView()->onClose();
    EXPECT_FALSE(panel->webPosterView());
    EXPECT_FALSE(covers->covers(list));
    EXPECT_TRUE(covers->isEmpty());

    // Closed: the list takes the banner's room, 40 points taller than with it.
    const double height = list->frame().height();
    auto* banner = dynamic_cast<ASAdvertPictureView*>(panel->bannerView());
    ASSERT_TRUE(banner && banner->closeBtn());
    // One tap, pressed and released a moment apart, closes it.
    uitest::press(banner->closeBtn());
    runUntil([] { return false; }, 120);
    uitest::release(banner->closeBtn());
    ASSERT_TRUE(runUntil([&] { return !panel->bannerView(); }));
    EXPECT_EQ(list->frame().y(), 0);
    EXPECT_EQ(list->frame().height(), height + 40);
}

// 取消 closes the composer from its word as from its arrow. The word is
// drawn beside the button's frame, which the arrow fills; a person taps
// what they see.
TEST_F(InfoCommentsTest, TheComposersCancelClosesItFromTheWordAndFromTheArrow)
{
    logIn();
    showPanel(album(4545, 2));
    for (const bool onWord : {true, false}) {
        SCOPED_TRACE(onWord ? "the word" : "the arrow");
        panel->showPostCommentInfoView();
        PostCommentInfoView* composer = panel->postCommentInfoView();
        ASSERT_TRUE(composer);
        View* container = panel->postCommentContainer();
        ASSERT_TRUE(runUntil([&] { return container->presentationAlpha() == 1; }));
        Button* cancel = composer->closeBtn();
        View* part = onWord ? static_cast<View*>(cancel->titleLabel()) : cancel->imageView();
        const QRect shown = testing_support::pixelsChangedBy(part);
        ASSERT_FALSE(shown.isNull());
        const QPointF middle = QRectF(shown).center();
        const Point at(middle.x(), middle.y());
        const Rect frame(uitest::screenPointOf(cancel, Point(0, 0)), cancel->frame().size);
        EXPECT_EQ(frame.contains(at), !onWord);
        uitest::tapAt(at);
        ASSERT_TRUE(runUntil([&] { return container->alpha() == 0; }));
        ASSERT_TRUE(runUntil([&] { return container->presentationAlpha() == 0; }));
    }
}

} // namespace
