// Stopping uploads as the application does on entering the background.
#include "AppUploads.h"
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

} // namespace
