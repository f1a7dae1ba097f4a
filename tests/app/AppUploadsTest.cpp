// Stopping uploads as the application does on entering the background;
// the personal centre's uploads row and the tab bar's batch-upload panel.
#include "AppPersonalCenter.h"
#include "AppUploads.h"
#include "Class/PersonalCenter/AlbumLists/FavouriteViewController.h"
#include "Class/PersonalCenter/AlbumLists/SubscribeAlbumViewController.h"
#include "Class/Post/PostMediaViewController.h"
#include "QViPadAppDelegate.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(AppUploads, StoppingEndsTheEngineAndMarksEveryUploadStopped)
{
    testing_support::TemporaryHome home;
    for (const char* vid : {"1", "2"}) {
        PostMediaItem item(QStringLiteral("p@example.test"));
        item.vid = QString::fromLatin1(vid);
        item.videoStatus = QStringLiteral("0");
        PostFileManager::savePostMediaInfoWithPostMediaItem(item);
    }
    ASSERT_TRUE(PostFileManager::isCurrentPosting());
    EngineUploadService().stopUploads(QStringLiteral("p@example.test"));
    EXPECT_FALSE(PostMediaOperation::hasSharedOperation());
    EXPECT_FALSE(PostFileManager::isCurrentPosting());
    for (const auto& item : PostFileManager::getPostMediaArray())
        EXPECT_EQ(item->videoStatus, "1");
}

TEST(AppUploads, TheUploadsRowOfThePersonalCentreIsTheUploadsPage)
{
    testing_support::TemporaryHome home;
    std::unique_ptr<platform::ui::ViewController> page(AppPersonalCenterPages().makePage(3, QString()));
    auto* uploads = qobject_cast<PostMediaViewController*>(page.get());
    ASSERT_TRUE(uploads);
    EXPECT_TRUE(dynamic_cast<PersonalCenterHostedPage*>(page.get()));
    EXPECT_EQ(uploads->view()->frame(), PersonalCenterViewController::kPageFrame);
    // Nobody is logged in: the page shows its log-in-first guide.
    EXPECT_FALSE(uploads->noLoginVC()->view()->isHidden());
    // The favourites and subscriptions rows have their pages too.
    std::unique_ptr<platform::ui::ViewController> favourites(AppPersonalCenterPages().makePage(2, QString()));
    EXPECT_TRUE(dynamic_cast<FavouriteViewController*>(favourites.get()));
    std::unique_ptr<platform::ui::ViewController> subscriptions(AppPersonalCenterPages().makePage(4, QString()));
    EXPECT_TRUE(dynamic_cast<SubscribeAlbumViewController*>(subscriptions.get()));
    page.reset();
    PostMediaOperation::endPostMediaOperation();
}

} // namespace
