// The storage strip's figures and bar, and the sentences and dialog that
// answer an added download.
#include "DownloadPageFixture.h"

#include "Class/Download/CapacityView.h"
#include "Class/Download/DownloadRemindViewController.h"
#include "platform/ui/Fonts.h"
#include "support/ScreenPictures.h"

using namespace platform::ui;

namespace {

constexpr qint64 kRemindGigabyte = qint64(1) << 30;

class DownloadCapacity : public DownloadPageFixture {};

// Remembers which buttons it was told about; answers that it takes the detail tap.
class RemindRecordingDelegate : public DownloadRemindViewControllerProtocol {
public:
    void downloadRemindViewConfirmBtnClicked() override { ++confirms; }
    bool downloadRemindViewDetailBtnClicked() override
    {
        ++details;
        return true;
    }
    int confirms = 0;
    int details = 0;
};

} // namespace

TEST_F(DownloadCapacity, FiguresComeFromTheDiskAndTheTasks)
{
    // 15.9 GB of storage read as 15.0 GB; 4.5 GB free; 1.25 GB of downloads.
    sizedDisk->total = qint64(15.9 * double(kRemindGigabyte));
    sizedDisk->free = qint64(4.5 * double(kRemindGigabyte));
    // A finished task counts with its total size.
    auto task = pageTask(301, 1, DownloadTaskStateFinished);
    task->totalSize = quint64(1.25 * double(kRemindGigabyte));
    manager().addDownloadTasks({task});

    CapacityView view(Rect(0, 0, 1024, 80));
    EXPECT_EQ(view.totalSpaceLabel()->text(), QStringLiteral("15.0 GB"));
    EXPECT_EQ(view.localSpaceLabel()->text(), QStringLiteral("Quma视频 1.25 GB"));
    EXPECT_EQ(view.freeSpaceLabel()->text(), QStringLiteral("剩余 4.50 GB"));
    EXPECT_EQ(view.otherSpaceLabel()->text(), QStringLiteral("其他程序 10.15 GB"));
    EXPECT_NEAR(view.capacitySliderView()->ratioOther(), 10.15 / 15.9, 0.001);
    EXPECT_NEAR(view.capacitySliderView()->ratioLocal(), 1.25 / 15.9, 0.001);
    testing_support::saveViewPicture("download-capacity", &view);

    // No downloads: the local segment has no width.
    const DownloadTaskList all = manager().getAllDownloadTasks();
    manager().removeDownloadTasks(all);
    view.reloadDeviceSpaceInfo();
    EXPECT_EQ(view.localSpaceLabel()->text(), QStringLiteral("Quma视频 0.00 GB"));
    EXPECT_EQ(view.capacitySliderView()->ratioLocal(), 0);
    EXPECT_EQ(CapacityView::totalSpaceText(-1), QStringLiteral("0.0 GB"));
}

TEST(DownloadRemind, SentencesByResultCode)
{
    const QString title = QStringLiteral("西游记 第3集");
    struct Case {
        int code;
        QString sentence;
    };
    const Case cases[] = {
        {0, QStringLiteral("已成功添加《西游记 第3集》至缓存列表。")},
        {1, QStringLiteral("添加失败，《西游记 第3集》已在您的缓存列表中，请勿重复添加。")},
        {2, QStringLiteral("缓存失败，您最多可以添加10000个缓存任务。")},
        {3, QStringLiteral("添加失败，您的磁盘空间容量不足，请清理后重新缓存。")},
        {4, QStringLiteral("缓存失败，该视频加载地址存在问题，请尝试重新加载，或联系我们的客服进行处理。")},
        {5, QStringLiteral("缓存失败，该IP地址不允许下载该视频。")},
        {6, QStringLiteral("缓存失败。")},
        {7, QStringLiteral("缓存失败。")},
        {-1, QStringLiteral("缓存失败。")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadRemindViewController::getDownloadRemindStrByErrorcode(c.code, title), c.sentence) << c.code;
    // The player's download button gets the same sentences.
    EXPECT_EQ(DownloadPageDownloads().getDownloadRemindStrByErrorcode(1, title), cases[1].sentence);
}

TEST_F(DownloadCapacity, TheDialogShowsTheSentenceAndOpensTheDownloadPage)
{
    DownloadRemindViewController dialog;
    RemindRecordingDelegate delegate;
    dialog.setAddTaskResult(2);
    dialog.view();
    dialog.viewWillAppear(false);
    EXPECT_EQ(dialog.remindLabel()->text(), QStringLiteral("缓存失败，您最多可以添加10000个缓存任务。"));
    EXPECT_EQ(fonts::fontSize(dialog.titleLbl()->font()), 22);
    EXPECT_EQ(dialog.remindLabel()->textColor(), QColor(127, 127, 128));
    testing_support::saveViewPicture("download-remind-dialog", dialog.view());

    // Without a delegate nothing happens; with one, the detail button opens the page.
    dialog.btnClicked(dialog.detailBtn());
    EXPECT_FALSE(page->isViewLoaded() && page->view()->superview());
    dialog.setDelegate(&delegate);
    dialog.btnClicked(dialog.confirmBtn());
    dialog.btnClicked(dialog.detailBtn());
    EXPECT_EQ(delegate.confirms, 1);
    EXPECT_EQ(delegate.details, 1);
    EXPECT_EQ(page->view()->superview(), root->view());
    EXPECT_TRUE(page->isShowing());
}
