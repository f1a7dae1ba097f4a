// The batch-upload panel: the summary follows the ticks, posting sends the
// first chosen video and registers the others one after another, with a
// picture of the panel.
#include "UploadPagesFixture.h"

#include "Class/Post/VideoBatchUploadViewController.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/AutomaticalUpload.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

class BatchUploadPage : public UploadPagesFixture {
protected:
    void TearDown() override
    {
        panel.reset();
        UploadPagesFixture::TearDown();
    }
    // An offered library video of that size, as the automatic uploader makes them.
    PostMediaItemPtr offered(const QString& name, quint64 size, unsigned seconds)
    {
        auto item = std::make_shared<PostMediaItem>(user->passport);
        item->name = name;
        item->videoSize = size;
        item->videoLength = seconds;
        item->privacyLevel = 3;
        item->categoryID = QStringLiteral("8");
        item->autoUrlString = platform::media::PhotoLibrary::urlForFileName(name + QStringLiteral(".mp4"));
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(QColor(60 + int(size % 150), 110, 160));
        item->image = picture;
        return item;
    }
    void offer(const QList<PostMediaItemPtr>& items)
    {
        QVariantList list;
        for (const auto& item : items)
            list << QVariant::fromValue(item);
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationLoadLibaryVideoBatchUpload),
                                                            nullptr, {{QStringLiteral("object"), list}});
        panel->tableView()->layoutIfNeeded();
    }
    VideoBatchUploadView* tile(int index)
    {
        auto cells = panel->tableView()->visibleCells();
        auto* row = static_cast<VideoBatchUploadTableVCell*>(cells.at(size_t(index / 4)));
        return row->videoView(index % 4);
    }

    std::unique_ptr<VideoBatchUploadViewController> panel = std::make_unique<VideoBatchUploadViewController>();
};

TEST_F(BatchUploadPage, TheSummaryFollowsTheTicks)
{
    panel->view();
    offer({offered(QStringLiteral("a"), 10485760, 75), offered(QStringLiteral("b"), 20971520, 3725),
           offered(QStringLiteral("c"), 5767168, 8), offered(QStringLiteral("d"), 1048576, 30),
           offered(QStringLiteral("e"), 2097152, 12)});
    EXPECT_EQ(panel->cellCount(), 2);
    EXPECT_EQ(tile(0)->timeLabel()->text(), QStringLiteral("00:01:15"));
    EXPECT_EQ(tile(1)->timeLabel()->text(), QStringLiteral("01:02:05"));
    EXPECT_EQ(tile(0)->iconName(), QStringLiteral("cache_no_selected.png"));
    EXPECT_FALSE(panel->postBtn()->isEnabled());
    for (int i : {0, 1, 2})
        tile(i)->selectedVideoBatchUploadView();
    EXPECT_EQ(panel->countLabel()->text(), QString::fromUtf8("已选择3个视频 共35.5MB"));
    EXPECT_EQ(tile(2)->iconName(), QStringLiteral("Checkbox2-Selected.png"));
    EXPECT_TRUE(panel->postBtn()->isEnabled());
    tile(1)->selectedVideoBatchUploadView();
    EXPECT_EQ(tile(1)->iconName(), QStringLiteral("Checkbox2-Normal.png"));
    EXPECT_EQ(panel->countLabel()->text(), QString::fromUtf8("已选择2个视频 共15.5MB"));
    panel->showVideoBatchUploadViewWithView(host.view());
    EXPECT_EQ(panel->view()->frame(), VideoBatchUploadViewController::kShownFrame);
    testing_support::saveScreenPicture(QStringLiteral("uploads-batch-panel"));
    // A tile filled again keeps showing its tick.
    panel->tableView()->reloadData();
    panel->tableView()->layoutIfNeeded();
    EXPECT_EQ(tile(0)->iconName(), QStringLiteral("cache_selected.png"));
    for (int i : {0, 2})
        tile(i)->selectedVideoBatchUploadView();
    EXPECT_EQ(panel->countLabel()->text(), QString::fromUtf8("已选择0个视频 共0.0MB"));
    EXPECT_FALSE(panel->postBtn()->isEnabled());
}

TEST_F(BatchUploadPage, PostingWithoutAPassportPostsNothingAndStillCloses)
{
    shell->passportText.clear();
    panel->view();
    offer({offered(QStringLiteral("a"), 1000, 6)});
    tile(0)->selectedVideoBatchUploadView();
    panel->showVideoBatchUploadViewWithView(host.view());
    panel->didClickForPostVideoBatchUpload();
    EXPECT_EQ(panel->view()->frame(), VideoBatchUploadViewController::kHiddenFrame);
    platform::mainthread::drain();
    EXPECT_TRUE(sample::uploads::received().empty());
}

TEST_F(BatchUploadPage, TheFirstChosenVideoGoesUpAndTheOthersAreRegisteredInTurn)
{
    testing_support::VirtualTime clock;
    panel->view();
    QList<PostMediaItemPtr> items;
    for (const char* name : {"A", "B", "C"}) {
        const QString path = makeMedia(3000, QString::fromLatin1(name) + QStringLiteral(".MOV"));
        auto item = offered(QString::fromLatin1(name), 3000, 6);
        item->mediaPath = path;
        items << item;
    }
    offer(items);
    for (int i : {0, 1, 2})
        tile(i)->selectedVideoBatchUploadView();
    panel->didClickForPostVideoBatchUpload();
    ASSERT_TRUE(waitForNote(kNotificationPostMediaFormRequestFinish));
    EXPECT_EQ(items[0]->videoStatus, QStringLiteral("0"));
    EXPECT_EQ(panel->uploadVideoList().size(), 2);
    // The first video's 3000 bytes go up in a few milliseconds, long before
    // the panel's second; the clock moves on only once they have. (Moved on
    // sooner, the engine's look for a waiting record 0.5 s after that end
    // would fall after the next registration, and the record registered
    // then would go up too: each ended upload starts the first waiting one.)
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));
    EXPECT_TRUE(sample::uploads::ended(sample::uploads::registeredVids().at(0)));
    // A second after each answered registration the next chosen video is registered.
    for (int registered = 2; registered <= 3; ++registered) {
        clock.advance(1.0);
        ASSERT_TRUE(testing_support::runUntil(
            [&] {
                return int(sample::uploads::registeredVids().size()) == registered
                    && panel->uploadVideoList().size() == 3 - registered;
            },
            10000));
    }
    EXPECT_EQ(items[1]->videoStatus, QStringLiteral("2"));
    EXPECT_EQ(items[2]->videoStatus, QStringLiteral("2"));
    // The newest registered record waits first in the upload list.
    const auto listed = PostFileManager::getPostMediaArray();
    ASSERT_GE(listed.size(), 2);
    EXPECT_EQ(listed.first()->vid.toStdString(), sample::uploads::registeredVids().at(2));
}

} // namespace
