// The display driver's bookkeeping: what the client's log tells of the parts
// of its screen that move by themselves, and the tally of a scripted
// session's steps (the rest-after-use benchmark's).
#include "driver/SelfMovingParts.h"
#include "driver/StepTally.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SelfMovingPartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        parts.follow(path());
    }
    QString path() const { return folder.filePath(QStringLiteral("client.log")); }
    // Appends to the log as the client writes it (the last piece may be half a line).
    void write(const char* text)
    {
        QFile log(path());
        ASSERT_TRUE(log.open(QIODevice::Append));
        log.write(text);
    }

    QTemporaryDir folder;
    display::SelfMovingParts parts;
};

} // namespace

TEST_F(SelfMovingPartsTest, LeavesOutWhereEachPartShowedSinceAMarkWithAMargin)
{
    write("debug nimb.ui: appeared HomeViewController\n"
          "debug nimb.ui: caret moves by itself at 100,50 2x18\n"
          "debug nimb.ui: clock moves by itself at 496,3 32x14\n");
    const qsizetype mark = parts.mark();
    EXPECT_EQ(parts.where(QStringLiteral("caret")), QRect(100, 50, 2, 18));
    // Typing moved the caret on; the clock stayed.
    write("debug nimb.ui: caret moves by itself at 110,50 2x18\n");
    const QRegion since = parts.since(mark);
    EXPECT_EQ(since, QRegion(98, 48, 6, 22) + QRegion(108, 48, 6, 22) + QRegion(494, 1, 36, 18));
    EXPECT_EQ(parts.where(QStringLiteral("caret")), QRect(110, 50, 2, 18));
    // Elsewhere nothing is left out: a change there still counts.
    EXPECT_FALSE(since.intersects(QRect(200, 50, 10, 18)));
}

TEST_F(SelfMovingPartsTest, APartToldGoneIsLeftOutOnlyUntilItWent)
{
    write("debug nimb.ui: caret moves by itself at 100,50 2x18\n");
    const qsizetype showing = parts.mark();
    write("debug nimb.ui: caret moves by itself no more\n");
    EXPECT_TRUE(parts.where(QStringLiteral("caret")).isEmpty());
    // Between a picture with the caret and one after it went, its place is left out.
    EXPECT_EQ(parts.since(showing), QRegion(98, 48, 6, 22));
    EXPECT_TRUE(parts.since(parts.mark()).isEmpty());
}

TEST_F(SelfMovingPartsTest, AHalfWrittenLineWaitsForItsEndAndANewLogStartsAfresh)
{
    write("debug nimb.ui: caret moves by itself at 100,5");
    EXPECT_TRUE(parts.where(QStringLiteral("caret")).isEmpty());
    write("0 2x18\nwarning nimb.ui: caret moves by itself at 1,1 1x1\n");
    // Only the UI kit's debug lines tell; another line that looks alike does not.
    EXPECT_EQ(parts.where(QStringLiteral("caret")), QRect(100, 50, 2, 18));

    // The client started again: a new log, read from its first line.
    ASSERT_TRUE(QFile::remove(path()));
    parts.follow(path());
    write("debug nimb.ui: caret moves by itself at 7,8 2x18\n");
    EXPECT_EQ(parts.where(QStringLiteral("caret")), QRect(7, 8, 2, 18));
    EXPECT_EQ(parts.since(0), QRegion(5, 6, 6, 22));
}

// A miss in the download sheet's chain: its later step is skipped (a miss
// too), the chain says it missed even after that skip, and the step that
// closes the sheet is tallied apart; the album's chain goes on.
TEST(StepTally, AMissCostsItsOwnChainAndACleanupCountsOnlyAsItself)
{
    display::StepTally tally;
    {
        display::StepTally::Chain album(tally);
        EXPECT_FALSE(tally.skip("album opened"));
        tally.count("album opened", true);
        bool sheetMissed = false;
        {
            display::StepTally::Chain sheet(tally);
            EXPECT_FALSE(tally.skip("sheet opened"));
            tally.count("sheet opened", true);
            EXPECT_FALSE(tally.skip("episode picked"));
            tally.count("episode picked", false);
            EXPECT_TRUE(tally.skip("download started"));
            EXPECT_TRUE(tally.skipping());
            sheetMissed = sheet.missed();
        }
        EXPECT_TRUE(sheetMissed);
        EXPECT_FALSE(tally.skipping()) << "the sheet's miss skips past its own chain";
        EXPECT_FALSE(tally.skip(nullptr));
        tally.count(nullptr, true); // the sheet closed
        EXPECT_FALSE(tally.skip("album left"));
        tally.count("album left", true);
    }
    EXPECT_EQ(tally.landed(), 3);
    EXPECT_EQ(tally.missed(), 2);
    EXPECT_EQ(tally.skipped(), 1);
    EXPECT_EQ(tally.cleanups().landed, 1);
    EXPECT_EQ(tally.kindsNeverLanded(), (std::vector<std::string>{"download started", "episode picked"}));
}

// A cleanup that misses skips the rest of its chain like any miss, and a
// cleanup skipped after a miss is no missed step of the script.
TEST(StepTally, ACleanupsMissOrSkipStaysOutOfTheScriptsShare)
{
    display::StepTally tally;
    {
        display::StepTally::Chain chain(tally);
        EXPECT_FALSE(tally.skip(nullptr));
        tally.count(nullptr, false);
        EXPECT_TRUE(tally.skip(nullptr));
        EXPECT_TRUE(tally.skip("page left"));
    }
    EXPECT_FALSE(tally.skip("home page"));
    tally.count("home page", true);
    EXPECT_EQ(tally.landed(), 1);
    EXPECT_EQ(tally.missed(), 1);
    EXPECT_EQ(tally.cleanups().missed, 1);
    EXPECT_EQ(tally.cleanups().skipped, 1);
    EXPECT_EQ(tally.kindsNeverLanded(), std::vector<std::string>{"page left"});
}
