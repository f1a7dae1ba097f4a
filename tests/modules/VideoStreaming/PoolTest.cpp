/*
 * Checks the preset values of the download strategies and the bookkeeping of the file pool. The
 * pool tests write files of known size into a temporary folder, register them under segment
 * numbers and compare the pool's count, cost and remaining keys with figures worked out by hand.
 * Some only ask which keys would go, others let a delegate evict and call `waitUntilIdle` before
 * judging the result.
 */
#include "modules/VideoStreaming/PlayerFilePool.h"
#include "modules/VideoStreaming/VideoDownloadStrategy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <numeric>

namespace {

// Both ends are included: `range(3, 14)` holds 12 keys.
std::vector<int> range(int from, int to)
{
    std::vector<int> keys(size_t(to - from + 1));
    std::iota(keys.begin(), keys.end(), from);
    return keys;
}

// Keeps the order of both parts, which matters because the expected keys are compared as a
// sequence.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Only the size counts, so the content is filler. An existing file is truncated, and the path is
// returned so that the call can stand inside `addFile`.
QString writeFile(const QString& path, int size)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(size, 'x'));
    return path;
}

// Counts the reports and evicts nothing, so a pool over its limit keeps its files.
struct CountingDelegate : PlayerFilePoolDelegate {
    int calls = 0;
    void poolLimitExceeded(PlayerFilePool&) override { ++calls; }
};

} // namespace

TEST(VideoDownloadStrategy, PresetsDifferOnlyWhereTheyShould)
{
    struct Row {
        int type, window;
        bool release, complete;
        int priority;
        unsigned capacity;
    };
    // 4294967295 is the largest 32-bit unsigned value and 524288000 is 500 * 1024 * 1024. Types 7
    // and -1 expect the same values, which differ from those of type 0 in the capacity alone.
    const Row rows[] = {
        {0, 10, true, false, 0, 524288000u},  {1, 10, false, true, -4, 4294967295u},
        {2, 3, true, false, 0, 524288000u},   {3, 10, false, true, 0, 4294967295u},
        {7, 10, true, false, 0, 4294967295u}, {-1, 10, true, false, 0, 4294967295u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        auto s = VideoDownloadStrategyFactory::getVideoDownloadStrategyViaType(r.type);
        EXPECT_EQ(s->requestCountLimit(), r.window);
        EXPECT_EQ(s->releaseCacheBySelf(), r.release);
        EXPECT_EQ(s->completeBySelf(), r.complete);
        EXPECT_EQ(s->requestPriority(), r.priority);
        EXPECT_EQ(s->cacheCapacity(), r.capacity);
        EXPECT_FALSE(s->shouldReportWhenComplete());
    }
}

TEST(PlayerFilePool, EvictsPlayedSegmentsFirstThenTheFarEnd)
{
    struct Case {
        const char* name;
        unsigned costLimit, countLimit;
        int current;
        // The keys in the order they are to be evicted, not just as a set.
        std::vector<int> expected;
    };
    // 21 files of 100 bytes: 2100 bytes.
    const Case cases[] = {
        {"played ones suffice", 1500, 4294967295u, 15, range(3, 14)},
        {"then from the far end", 500, 4294967295u, 15, range(3, 14) + std::vector<int>{20, 19, 18, 17}},
        {"count limit", 4294967295u, 5, 15, range(3, 14) + std::vector<int>{20, 19, 18, 17}},
        {"current at position 2", 100, 4294967295u, 2, {}},
        {"current not registered", 100, 4294967295u, 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        CountingDelegate delegate;
        // Filled with both limits at their maximum; the case's own limits are set afterwards, so
        // that the selection is tested on a full pool.
        PlayerFilePool pool(QStringLiteral("tsPool1"), 4294967295u, 4294967295u, &delegate);
        pool.setPoolPath(dir.filePath("pool"));
        for (int k = 0; k <= 20; ++k)
            pool.addFile(writeFile(dir.filePath(QStringLiteral("in%1").arg(k)), 100), k);
        EXPECT_EQ(pool.poolCurrentCost(), 2100u);
        EXPECT_EQ(pool.poolCurrentFileCount(), 21u);
        pool.setTotalCostLimit(c.costLimit);
        pool.setCountLimit(c.countLimit);
        // Played segments go as a whole: for 1500 bytes six files would do, yet all of 3 to 14 are
        // named, leaving 900. For 500 bytes, 20 down to 17 follow, leaving 0, 1, 2, 15 and 16,
        // which also meets the count limit of 5. With the current segment at 2 or not registered,
        // nothing is named, even far over the limit.
        EXPECT_EQ(pool.getExtraFilesViaKey(c.current), c.expected);
    }
}

TEST(PlayerFilePool, TellsItsDelegateAndEvictsAtItsLimits)
{
    QTemporaryDir dir;
    struct Evicting : PlayerFilePoolDelegate {
        int current = 6;
        int calls = 0;
        void poolLimitExceeded(PlayerFilePool& pool) override
        {
            ++calls;
            pool.cleanPoolWithKey(current);
        }
    } delegate;
    // The last limit is in bytes: ten files of 100 bytes reach 1000 exactly, and the eleventh
    // makes 1100.
    PlayerFilePool pool(QStringLiteral("tsPool1"), 4294967295u, 1000, &delegate);
    pool.setPoolPath(dir.filePath("pool"));
    for (int k = 0; k <= 9; ++k)
        pool.addFile(writeFile(dir.filePath(QStringLiteral("in%1").arg(k)), 100), k);
    EXPECT_EQ(delegate.calls, 0) << "a pool exactly at its limit is not over it";
    pool.addFile(writeFile(dir.filePath("in10"), 100), 10);
    pool.waitUntilIdle();
    EXPECT_EQ(delegate.calls, 1);
    // The cleaning is asked for from within the delegate's call, so the pool is waited for once
    // more before its files are checked.
    pool.waitUntilIdle();
    // Segments 3 to 5 were played: they go; the first three and the current
    // one stay.
    for (int k : {0, 1, 2, 6, 7, 8, 9, 10})
        EXPECT_FALSE(pool.filePathForKey(k).isNull()) << k;
    for (int k : {3, 4, 5})
        EXPECT_TRUE(pool.filePathForKey(k).isNull()) << k;
    // Removing three of eleven files leaves 800 bytes, already under 1000, so nothing is taken
    // from the far end and segment 10 stays.
    EXPECT_EQ(pool.poolCurrentCost(), 800u);
    EXPECT_EQ(pool.poolCurrentFileCount(), 8u);
}

TEST(PlayerFilePool, ReRegisteringAFileInPlaceKeepsTheCountAndAdjustsTheCost)
{
    QTemporaryDir dir;
    CountingDelegate delegate;
    PlayerFilePool pool(QStringLiteral("tsPool1"), 0, 0, &delegate);
    pool.setPoolPath(dir.filePath("pool"));
    pool.addFile(writeFile(dir.filePath("a"), 100), 4);
    // Written straight to the pool's own path for key 4, so source and destination are the same
    // file. The new size replaces the old one: 250 bytes, not 350.
    pool.addFile(writeFile(pool.constuctFilePathForKey(4), 250), 4);
    EXPECT_EQ(pool.poolCurrentFileCount(), 1u);
    EXPECT_EQ(pool.poolCurrentCost(), 250u);
    pool.removeFileForKey(4);
    pool.removeFileForKey(5); // no file: nothing changes
    pool.waitUntilIdle();
    EXPECT_EQ(pool.poolCurrentFileCount(), 0u);
    EXPECT_EQ(pool.poolCurrentCost(), 0u);

    // A path naming a file is refused as the pool's folder.
    PlayerFilePool other(QStringLiteral("x"), 0, 0, nullptr);
    writeFile(dir.filePath("a"), 1);
    other.setPoolPath(dir.filePath("a"));
    EXPECT_TRUE(other.filePath().isNull());
    bool called = false;
    other.addFile(dir.filePath("a"), 1, [&](PlayerFilePool&, int, const QString& path) {
        called = true;
        EXPECT_TRUE(path.isNull());
    });
    // Checked without a wait: a pool with no folder calls back before `addFile` returns, with a
    // null path.
    EXPECT_TRUE(called);
}
