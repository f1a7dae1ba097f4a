// The photo library over a folder of clips made by ffmpeg.
#include "platform/media/PhotoLibrary.h"
#include "support/Files.h"
#include "support/MediaClips.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds small folders in temporary directories and checks what the photo library lists, reads and
// draws from them. The first test takes the address from the listing and passes it back for byte
// reads, then tries addresses that must be refused. The second needs no library object: it asks
// for thumbnails straight from a file path at several times and compares the pictures.
TEST(PhotoLibrary, ListsReadsAndDescribesTheVideosOfItsFolderOnly)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/DCIM");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testing_support::makeMp4({3.0, QStringLiteral("160x120"), false}, folder + QStringLiteral("/b.mp4")));
    ASSERT_TRUE(testing_support::writeFile(folder + QStringLiteral("/notes.txt"), "not a video"));
    ASSERT_TRUE(testing_support::writeFile(root.path() + QStringLiteral("/outside.mp4"), "outside"));
    // The link has a video's name and sits in the folder, but its target lies outside, so it must
    // be neither listed nor readable.
    ASSERT_TRUE(QFile::link(root.path() + QStringLiteral("/outside.mp4"), folder + QStringLiteral("/link.mp4")));

    const platform::media::PhotoLibrary library(folder);
    const auto listing = library.videos();
    EXPECT_FALSE(listing.accessDenied);
    // Stops the test here on any other count, since first() on an empty list is undefined.
    ASSERT_EQ(listing.videos.size(), 1);
    const auto& clip = listing.videos.first();
    EXPECT_EQ(clip.url, QStringLiteral("library-video://b.mp4"));
    EXPECT_NEAR(clip.duration, 3.0, 0.15);
    const QByteArray bytes = testing_support::readFile(folder + QStringLiteral("/b.mp4"));
    EXPECT_EQ(clip.size, bytes.size());
    EXPECT_EQ(*library.read(clip.url, 100, 50), bytes.mid(100, 50));
    // A read starting at the very end gives a present but empty result; the refused addresses
    // below give no result at all.
    EXPECT_EQ(library.read(clip.url, bytes.size(), 10)->size(), 0);
    const QImage thumbnail = platform::media::PhotoLibrary::thumbnailOfFile(clip.path, QSize(80, 80));
    EXPECT_EQ(thumbnail.size(), QSize(80, 60));

    // Addresses never reach past the folder.
    for (const char* url : {"library-video://../outside.mp4", "library-video://link.mp4", "library-video://",
                            "library-video://notes.txt", "file:///etc/passwd", "library-video://sub/b.mp4"}) {
        EXPECT_FALSE(library.assetForURL(QString::fromUtf8(url))) << url;
        EXPECT_FALSE(library.read(QString::fromUtf8(url), 0, 10)) << url;
    }
    EXPECT_TRUE(platform::media::PhotoLibrary(root.path() + QStringLiteral("/none")).videos().videos.isEmpty());
}

TEST(PhotoLibrary, TakesTheThumbnailAtATimeAndTheLastPicturePastTheEnd)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/clip.mp4");
    ASSERT_TRUE(testing_support::makeMp4({3.0, QStringLiteral("160x120"), false}, path));
    // The box is larger than the 160x120 picture, so the thumbnail is scaled up. Height limits it:
    // 130/120 is less than 175/160, and 160 * 130/120 = 173.3 gives a width of 173.
    const QSize box(175, 130);
    const QImage first = platform::media::PhotoLibrary::thumbnailOfFile(path, box);
    const QImage atOne = platform::media::PhotoLibrary::thumbnailOfFile(path, box, 1.0);
    const QImage atTwo = platform::media::PhotoLibrary::thumbnailOfFile(path, box, 2.0);
    const QImage last = platform::media::PhotoLibrary::thumbnailOfFile(path, box, 2.95);
    const QImage pastEnd = platform::media::PhotoLibrary::thumbnailOfFile(path, box, 5.0);
    for (const QImage* image : {&first, &atOne, &atTwo, &last, &pastEnd}) {
        ASSERT_FALSE(image->isNull());
        EXPECT_EQ(image->size(), QSize(173, 130));
    }
    EXPECT_NE(first, atOne);
    EXPECT_NE(atOne, atTwo);
    EXPECT_NE(atTwo, last);
    // 2.95 s already falls on the last picture of the 3 s clip, so 5 s must give the same one.
    EXPECT_EQ(last, pastEnd);
    EXPECT_EQ(atOne, platform::media::PhotoLibrary::thumbnailOfFile(path, box, 1.0));
}

} // namespace
