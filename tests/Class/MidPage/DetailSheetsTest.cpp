// The share panel and the download-selection sheet of the detail page: the
// editor's 49-character limit, the messaging-app failure texts, the sheet's
// default quality, choosing episodes, the cellular question that waits for
// its answer, and the result tip by the download engine's answer (a choice
// of episodes that are all listed already says so). Both drawn.
#include "Class/MidPage/MidPageDownloadSelectionViewController.h"
#include "Class/MidPage/ShareManagerViewController.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The user centre's answer to "is someone logged in"; the accounts
// themselves are the user centre's tests' business.
struct DetailSheetsUser : QMPlayerUserCenter {
    // Answers yes without any state, so no test here runs as a logged-out user.
    bool currentUserIsValid() const override { return true; }
    QString currentUserPassport() const override { return QStringLiteral("viewer@example.com"); }
};

// The application's cellular question: the test answers it.
struct DetailSheetsQuestion : DownloadSheetShell {
    // Keeps the callback instead of answering, which lets a test look at the sheet while the
    // question is open. A second question would replace the first, so tests empty pending when
    // they answer.
    void showHugeAction3GAlertWithCallBack(std::function<void(bool)> callback) override { pending = std::move(callback); }
    std::function<void(bool)> pending;
};

// Records what the sheet tells its opener. The tips stay in order and closings add up, also across
// two sheets that share one opener.
struct DetailSheetsOpener : QMPlayerDownloadSelectionSheetDelegate {
    void closeDownloadSelectionViewController() override { ++closed; }
    void showTipView(const QString& text, bool successed) override { tips.append({text, successed}); }
    int closed = 0;
    QList<std::pair<QString, bool>> tips;
};

// Only the medium and high addresses are filled in, which is what limits the sheet to two
// qualities. The caller picks the vid, and the download checks look tasks up by it.
VideoItemPtr detailSheetsEpisode(int vid, int order)
{
    auto item = std::make_shared<VideoItem>();
    item->aid = 7;
    item->vid = vid;
    item->cid = 2;
    item->playOrder = order;
    item->videoTitle = QStringLiteral("Episode %1").arg(order);
    item->mediumM3u8UrlString = QStringLiteral("http://127.0.0.1:9/m/%1.m3u8").arg(vid);
    item->highM3u8UrlString = QStringLiteral("http://127.0.0.1:9/h/%1.m3u8").arg(vid);
    return item;
}

// The sheet is a member, so it already exists when SetUp runs; SetUp then gives it its services,
// opener and album.
class DetailSheetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts on Wi-Fi, so a commit raises the cellular question only in the test that switches
        // the network itself.
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::Services::root().install<QMPlayerUserCenter>(std::make_shared<DetailSheetsUser>());
        platform::Services::root().install<DownloadSheetShell>(question);
        // The opener and the album are set before setupUi, so the interface is built with both in
        // place.
        sheet.setSheetDelegate(&opener);
        sheet.setVideoAlbum(album);
        sheet.setupUi();
    }
    // The network status and the cellular permission live in shared objects that outlast the
    // fixture. The cellular test changes both, and without this reset later tests would inherit
    // them.
    void TearDown() override
    {
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        ConfigurationCenter::sharedCenter().setShouldAllowHugeFlowActionVia3G(false);
    }

    VideoAlbumPtr album = std::make_shared<VideoAlbum>(detailSheetsEpisode(1001, 1));
    std::shared_ptr<DetailSheetsQuestion> question = std::make_shared<DetailSheetsQuestion>();
    // Declared before the sheet, hence destroyed after it: the sheet is given a plain pointer to
    // the opener, which must not dangle while the sheet is torn down.
    DetailSheetsOpener opener;
    MidPageDownloadSelectionViewControlller sheet;
};

TEST_F(DetailSheetsTest, TheEditorTakes49CharactersFromAUser)
{
    ShareManagerViewController panel;
    panel.view()->setFrame(platform::ui::Rect(0, 0, 1024, 748));
    panel.setVideoAlbum(album);
    // Without animation the panel is in its final place at once, and the picture needs no waiting.
    platform::ui::View::performWithoutAnimation([&] { panel.showShareInfoView(); });
    testing_support::saveViewPicture(QStringLiteral("share-panel"), panel.view());
    auto provider = std::make_shared<ProviderItem>();
    provider->shareName = QStringLiteral("Sky Notes");
    platform::ui::View::performWithoutAnimation(
        [&] { panel.shareInfoView()->showCommentViewForProvider(provider); });
    ShareCommentView* editor = panel.shareInfoView()->commentView();
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("分享至Sky Notes"));
    struct Case {
        QString text;
        QString counter;
        bool postable;
    };
    // The counter is 49 minus the length of the text without its outer blanks. "  good  " counts
    // as 4 and leaves 45; blanks alone count as 0 and leave 49, yet cannot be posted. Fifty
    // letters give -1 and also block posting, so a postable text has 1 to 49 characters.
    const Case cases[] = {
        {QString(49, QLatin1Char('a')), QStringLiteral("0"), true},
        {QString(50, QLatin1Char('a')), QStringLiteral("-1"), false},
        {QStringLiteral("   \n  "), QStringLiteral("49"), false},
        {QStringLiteral("  good  "), QStringLiteral("45"), true},
    };
    for (const Case& c : cases) {
        editor->setCommentText(c.text);
        EXPECT_EQ(editor->numeberLabel()->text(), c.counter) << c.text.toStdString();
        EXPECT_EQ(editor->postBtn()->isEnabled(), c.postable) << c.text.toStdString();
        // Compares two truth values, so it fails both when a negative counter is not red and when
        // any other counter is.
        EXPECT_EQ(editor->numeberLabel()->textColor() == QColor(Qt::red), c.counter.startsWith(u'-'));
    }
    testing_support::saveViewPicture(QStringLiteral("share-panel-editor"), panel.view());
}

// The share editor's box is drawn larger than its text view, above and left
// of it: a click anywhere in the box edits the comment, the caret at the
// nearest place of its text.
TEST_F(DetailSheetsTest, AClickInTheEditorsBoxEditsTheComment)
{
    // On the screen, for clicks (the window outlives the panel).
    platform::ui::Window window;
    window.makeKeyAndVisible();
    ShareManagerViewController panel;
    panel.view()->setFrame(platform::ui::Rect(0, 0, 1024, 748));
    window.addSubview(panel.view());
    panel.setVideoAlbum(album);
    platform::ui::View::performWithoutAnimation([&] { panel.showShareInfoView(); });
    platform::ui::View::performWithoutAnimation(
        [&] { panel.shareInfoView()->showCommentViewForProvider(std::make_shared<ProviderItem>()); });
    ShareCommentView* editor = panel.shareInfoView()->commentView();
    platform::ui::TextView* text = editor->textView();
    // Four letters, so caret 0 is the start of the text and caret 4 its end.
    editor->setCommentText(QStringLiteral("good"));
    // The box as drawn: the picture laid under the text.
    platform::ui::Rect box;
    for (platform::ui::View* v : editor->subviews())
        if (auto* image = qobject_cast<platform::ui::ImageView*>(v))
            if (image->image().name() == "DetailsPageComment-TxtFieldBgmask.png")
                box = image->frame();
    // The clicks near the box's edge only mean something if the box really reaches beyond the text
    // view.
    ASSERT_GT(box.width(), text->frame().width());
    const struct {
        platform::ui::Point at;  // in the editor
        int caret;
    } clicks[] = {
        {{box.minX() + 3, box.minY() + 2}, 0},  // the corner, above and left of the text
        {{box.minX() + 3, box.midY()}, 0},      // left of the line
        {{box.midX(), box.minY() + 2}, 4},      // above the line, right of its end
        {editor->numeberLabel()->center(), 4},  // on the counter
    };
    for (const auto& c : clicks) {
        // Ends the editing begun by the previous click, so that each click has to start it anew.
        text->resignFirstResponder();
        // The hit test must give the text view even for points outside its frame, such as the
        // box's corner or the counter.
        EXPECT_EQ(platform::ui::uitest::viewAt(platform::ui::uitest::screenPointOf(editor, c.at)), text);
        platform::ui::uitest::tap(editor, c.at);
        EXPECT_TRUE(text->isEditing()) << c.at.x << "," << c.at.y;
        EXPECT_EQ(text->editing().caret(), c.caret) << c.at.x << "," << c.at.y;
    }
}

TEST_F(DetailSheetsTest, MessagingAppFailuresAndTheirTexts)
{
    const QString later = QStringLiteral("哎呀，分享失败，请稍后再试。");
    // Only a missing app and a too old one have wording of their own; the other failures share the
    // "try again later" text. UserCancelled is among those, while the two results for a cancelled
    // or idle download are not.
    const std::pair<MessagingShareResult, QString> cases[] = {
        {MessagingShareResult::Sent, QString()},
        {MessagingShareResult::NoVideoAddress, later},
        {MessagingShareResult::UserCancelled, later},
        {MessagingShareResult::NotInstalled, QStringLiteral("哎呀，您还没有安装微信。")},
        {MessagingShareResult::Unsupported, QStringLiteral("哎呀，您的微信版本太低，请升级到微信4.0以上版本。")},
        {MessagingShareResult::NoNetwork, later},
        {MessagingShareResult::GeneralError, later},
        {MessagingShareResult::SendFailed, later},
        {MessagingShareResult::AuthDenied, later},
        {MessagingShareResult::CancelledWhileDownloading, QString()},
        {MessagingShareResult::CancelledIdle, QString()},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(messagingShareFailureText(result), text) << int(result);
}

TEST_F(DetailSheetsTest, TheDefaultQualityFromTheUsersDefaultAndTheAlbumsQualities)
{
    struct Case {
        int configured;
        int offered;
        int quality;
    };
    // Offered is a set of bits. A configured quality that is offered wins. Otherwise 1 tries 2 and
    // then 4, 2 tries 4 before 1, and 4 tries 2 before 1; so {2, 4 | 1} gives 4. The value 8 ends
    // at 1 when all three are offered. With 0 configured, or with nothing offered, the answer is
    // 2, even where 2 is not among the offered ones.
    const Case cases[] = {
        {1, 4 | 2, 2}, {1, 1 | 2, 1}, {1, 4, 4},  {8, 4 | 2 | 1, 1}, {2, 4 | 1, 4}, {2, 1, 1},
        {2, 4 | 2, 2}, {4, 1 | 2, 2}, {4, 1, 1},  {4, 4 | 2, 4},     {0, 4 | 1, 2}, {2, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(downloadSheetDefaultQuality(c.configured, c.offered), c.quality) << c.configured << " " << c.offered;

    // The sheet's album offers 4 and 2: a default of 1 starts on "高清", the second segment.
    ConfigurationCenter::sharedCenter().setDefaultDownloadQuality(1);
    EXPECT_EQ(sheet.getAvaliableDownloadQualityNames(), (QStringList{QStringLiteral("标清"), QStringLiteral("高清")}));
    // This is a position in the list of names, not a quality: 1 configured against 4 and 2 gives
    // quality 2, which lies on the second segment.
    EXPECT_EQ(sheet.getDefaultQualityIndex(), 1);
    // Hands the sheet its episodes directly, as the album would after loading a page. The quality
    // bar is fetched only after this.
    sheet.videoAlbumLoadVideoItems(*album, {album->singleVideoItem}, 0, true);
    MidPageDownloadQualitySelectionView* bar = sheet.qualitySelectionView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->currentIndex(), 1);
    // The segment the sheet chose by itself does not count as the user's choice, so the configured
    // default of 1 would be kept.
    EXPECT_FALSE(sheet.shouldSaveDefalutQuality());
    // Another segment and back to the default: the choice still becomes the new default.
    bar->selectIndex(0);
    bar->selectIndex(1);
    EXPECT_TRUE(sheet.shouldSaveDefalutQuality());
    sheet.videoDidClick(album->singleVideoItem);
    sheet.didClickCommitBt();
    // The commit stores the chosen segment's quality, 2 in place of 1, and the new task is given
    // the same one.
    EXPECT_EQ(ConfigurationCenter::sharedCenter().defaultDownloadQuality(), 2);
    EXPECT_EQ(DownloadManager::sharedInstance().getDownloadTaskByVideoID(1001)->videoDefinition, 2);
}

TEST_F(DetailSheetsTest, ChoosingEpisodesAndTheCellularQuestionWaitsForItsAnswer)
{
    // The ids 2001 to 2003 belong to this test alone. The download manager is a shared instance,
    // so reused ids could find a task that another test had added.
    const VideoItemPtr first = detailSheetsEpisode(2001, 1);
    const VideoItemPtr second = detailSheetsEpisode(2002, 2);
    // The album's first page arrives: the number list shows it under the quality bar.
    sheet.videoAlbumLoadVideoItems(*album, {first, second, detailSheetsEpisode(2003, 3)}, 0, true);
    ASSERT_TRUE(sheet.listView());
    EXPECT_EQ(sheet.listView()->allVideos().size(), 3);
    EXPECT_TRUE(sheet.qualitySelectionView());
    // With nothing chosen there is nothing to commit; the button must not be usable yet.
    EXPECT_FALSE(sheet.commitBt()->isEnabled());
    // Clicks go through the list here and straight to the sheet further down; both routes change
    // the same selection.
    sheet.listView()->didClickVideoItemWithIndex(0);
    sheet.listView()->didClickVideoItemWithIndex(1);
    EXPECT_EQ(sheet.commitBt()->currentTitle(), QStringLiteral("立即缓存     "));
    ASSERT_TRUE(sheet.cacheNumberLabel());
    EXPECT_EQ(sheet.cacheNumberLabel()->text(), QStringLiteral("2"));
    // Each click toggles. The second episode was chosen above, so three clicks take it off, on and
    // off again, and only the first episode remains.
    sheet.videoDidClick(second);
    sheet.videoDidClick(second);
    sheet.videoDidClick(second);
    EXPECT_EQ(sheet.selectedDetailItems().size(), 1);
    EXPECT_EQ(sheet.cacheNumberLabel()->text(), QStringLiteral("1"));
    testing_support::saveViewPicture(QStringLiteral("download-selection-sheet"), sheet.view());

    // On a cellular network the question comes first: nothing is added until it is answered.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    sheet.didClickCommitBt();
    ASSERT_TRUE(question->pending);
    EXPECT_FALSE(DownloadManager::sharedInstance().getDownloadTaskByVideoID(2001));
    // Empties pending before running the callback, so that a callback found there later proves
    // that a new question was asked.
    std::exchange(question->pending, {})(false);
    EXPECT_FALSE(DownloadManager::sharedInstance().getDownloadTaskByVideoID(2001));
    EXPECT_EQ(opener.closed, 0);
    // A refusal leaves the sheet open and the choice as it was, which is why the next commit needs
    // no new clicks.
    EXPECT_EQ(sheet.selectedDetailItems().size(), 1);

    sheet.didClickCommitBt();
    ASSERT_TRUE(question->pending);
    // The question double merely keeps the callback, so the test has to set the permission itself,
    // and does so before answering yes.
    ConfigurationCenter::sharedCenter().setShouldAllowHugeFlowActionVia3G(true); // as the application's "continue"
    std::exchange(question->pending, {})(true);
    EXPECT_TRUE(DownloadManager::sharedInstance().getDownloadTaskByVideoID(2001));
    // Exactly one tip proves that the refused attempt reported nothing.
    ASSERT_EQ(opener.tips.size(), 1);
    EXPECT_EQ(opener.tips.first(), std::make_pair(QStringLiteral("成功加入缓存列表"), true));
    EXPECT_EQ(opener.closed, 1);
    EXPECT_FALSE(sheet.cacheNumberBgView());
}

TEST_F(DetailSheetsTest, TheResultTipFollowsTheEnginesAnswer)
{
    const VideoItemPtr first = detailSheetsEpisode(3001, 1);
    const VideoItemPtr second = detailSheetsEpisode(3002, 2);
    sheet.videoDidClick(first);
    sheet.videoDidClick(second);
    // On Wi-Fi the tasks are added within this call, so the second sheet below already finds them
    // listed.
    sheet.didClickCommitBt();
    // The same episodes again, all listed already: the sheet says so.
    MidPageDownloadSelectionViewControlller again;
    // Shares the opener with the first sheet, so the two results stand one after the other in its
    // tips: the success at 0, the refusal at 1.
    again.setSheetDelegate(&opener);
    again.setVideoAlbum(album);
    again.setupUi();
    again.videoDidClick(first);
    again.videoDidClick(second);
    again.didClickCommitBt();
    ASSERT_EQ(opener.tips.size(), 2);
    EXPECT_EQ(opener.tips.at(0), std::make_pair(QStringLiteral("成功加入缓存列表"), true));
    EXPECT_EQ(opener.tips.at(1), std::make_pair(QStringLiteral("添加失败，任务已存在"), false));
    // The episode was added a moment ago and nothing waited for its download to finish; being
    // listed is enough for this answer.
    EXPECT_TRUE(again.videoIsDownloaded(first));

    // Calls the mapping directly, for answers the two commits above do not bring about. Code 7 is
    // worth its own row: it must not fall through to the unknown-error text that -1 receives.
    const std::pair<int, QString> texts[] = {
        {2, QStringLiteral("添加失败，下载任务达到最大数")}, {3, QStringLiteral("添加失败，磁盘空间不足")},
        {4, QStringLiteral("添加失败，下载地址无效")},       {5, QStringLiteral("添加失败，当前地区不允许下载")},
        {6, QStringLiteral("添加失败，当前网络不支持添加下载任务")}, {-1, QStringLiteral("添加失败，未知错误")},
        {7, QString()},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(downloadSheetTipOfAnswer(code), text) << code;
}

} // namespace
