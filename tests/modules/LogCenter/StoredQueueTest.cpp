// The stored queue and the real-time sender against the statistics sink.
#include "DeliveryFixture.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/LogCenter/LogItem/PlayingQualityLogItem.h"
#include "modules/LogCenter/Senders/DMDelayedLogManager.h"

#include <QFileInfo>

#include <csignal>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StoredQueue : public DeliveryFixture {
protected:
    // One user action whose "pos" memo tells it apart.
    static void action(int index)
    {
        LogCenterPlayingHistory::loggingPlayingHistoryTapVideoWithAid("7", "55", index);
    }
    static std::vector<std::string> sentPositions()
    {
        std::vector<std::string> positions;
        for (const auto& r : actions())
            if (r.status == 200)
                positions.push_back(param(r, "memo"));
        return positions;
    }
    static std::string memoOf(int index) { return "{\"pos\":\"" + std::to_string(index) + "\"}"; }
};

TEST_F(StoredQueue, BatchesWhileStoppedThenUploadsNewestFileFirstOneRecordPerRequest)
{
    for (int i = 0; i < 23; ++i)
        action(i);
    EXPECT_EQ(batchSizes(), (std::vector<int>{10, 10}));
    EXPECT_EQ(stored->cachedCount(LogItem::KindUserAction), 3);
    time.advance(0.9);
    action(23); // the rest is written 1.0 s after the last record
    time.advance(0.9);
    EXPECT_EQ(DMLogManager::loadFileNames().size(), 2);
    time.advance(0.1);
    const QStringList names = DMLogManager::loadFileNames();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(platform::plist::readFile(DMLogManager::getFilePathByFileName(names.last()))->toList().size(), 4);
    // Which of the two full batches sorts second depends on the numbers the
    // process gave its earlier files ("-9" sorts after "-10"): its first
    // record tells.
    const QVariantList middle = platform::plist::readFile(DMLogManager::getFilePathByFileName(names.at(1)))->toList();
    ASSERT_EQ(middle.size(), 10);
    const int second = DMUserActionLogItem(middle.first().toMap()).memoDictionary.value("pos").toInt();
    ASSERT_TRUE(second == 0 || second == 10);
    EXPECT_TRUE(actions().empty());

    // Started: the newest batch goes first, each file shrinks as its records
    // are accepted; the third answer refuses, so the rest waits for the period.
    sample::statistics::answerNext(200, 2);
    sample::statistics::answerNext(500, 1);
    LogCenter::sharedCenter().startTrack();
    ASSERT_TRUE(pump([&] { return actions().size() == 3 && !stored->isSendingDMLog(); }));
    settle();
    EXPECT_EQ(actions().size(), 3u);
    EXPECT_EQ(platform::plist::readFile(DMLogManager::getFilePathByFileName(names.last()))->toList().size(), 2);
    time.advance(60);
    ASSERT_TRUE(pump([&] { return actions().size() == 25; }));
    ASSERT_TRUE(pump([&] { return DMLogManager::loadFileNames().isEmpty(); }));
    std::vector<std::string> expected;
    for (int i : {20, 21, 22, 23})
        expected.push_back(memoOf(i));
    // The two older batches follow in the order of their names, newest first.
    for (int start : {second, 10 - second})
        for (int i = start; i < start + 10; ++i)
            expected.push_back(memoOf(i));
    EXPECT_EQ(sentPositions(), expected);
    EXPECT_EQ(counter("delayedLogSent"), 24);
    EXPECT_EQ(counter("delayedLogCached"), 0);
    for (const auto& r : actions())
        EXPECT_EQ(r.userAgent.rfind("qumaTabletClient ", 0), 0u);
}

TEST_F(StoredQueue, ARefusedRecordWaitsForTheNextPeriod)
{
    LogCenter::sharedCenter().startTrack();
    action(1);
    action(2);
    LogCenter::sharedCenter().stopTrack(); // writes the batch
    sample::statistics::answerNext(500);
    LogCenter::sharedCenter().startTrack();
    ASSERT_TRUE(pump([&] { return actions().size() == 1; }));
    settle();
    EXPECT_EQ(actions().size(), 1u);
    EXPECT_EQ(batchSizes(), std::vector<int>{2});
    time.advance(59);
    settle();
    EXPECT_EQ(actions().size(), 1u);
    time.advance(1);
    ASSERT_TRUE(pump([&] { return actions().size() == 3; }));
    EXPECT_EQ(sentPositions(), (std::vector<std::string>{memoOf(1), memoOf(2)}));
}

TEST_F(StoredQueue, ARecordTheSinkKeepsRefusingIsDroppedAfterThreeClientErrors)
{
    action(1);
    action(2);
    time.advance(1.0);
    auto answered = [&](size_t count) {
        return pump([&] { return actions().size() == count && !stored->isSendingDMLog(); });
    };
    sample::statistics::answerNext(408, 2); // a time-out answer is retried without limit
    sample::statistics::answerNext(404, 3);
    LogCenter::sharedCenter().startTrack();
    ASSERT_TRUE(answered(1));
    for (size_t period = 2; period <= 4; ++period) {
        time.advance(60);
        ASSERT_TRUE(answered(period));
    }
    // The third client refusal drops the head record; the next one goes at once.
    const qlonglong dropped = counter("logCenterDiscarded");
    time.advance(60);
    ASSERT_TRUE(answered(6));
    EXPECT_EQ(sentPositions(), std::vector<std::string>{memoOf(2)});
    EXPECT_EQ(counter("logCenterDiscarded") - dropped, 1);
    EXPECT_TRUE(pump([] { return DMLogManager::loadFileNames().isEmpty(); }));
}

TEST_F(StoredQueue, AKilledRewriteLeavesTheOldOrTheNewFileWholeAndLosesNothing)
{
    std::vector<std::shared_ptr<LogItem>> items;
    for (int i = 0; i < 60; ++i) {
        auto item = std::make_shared<DMUserActionLogItem>();
        item->memoDictionary.insert("pos", QString::number(i));
        items.push_back(item);
    }
    const QString name = stored->createNewLogFileWithLogItems(items);
    const QString path = DMLogManager::getFilePathByFileName(name);
    const QVariantList original = platform::plist::readFile(path)->toList();
    ASSERT_EQ(original.size(), 60);

    // A second process drains the file the way accepted uploads do (each
    // rewrite without the head record) and is killed in the middle of it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QVariantList entries = original;
        while (entries.size() > 1) {
            entries.removeFirst();
            EXPECT_TRUE(platform::plist::writeFile(path, entries));
        }
        ::_exit(0);
    }
    // Killed once its first rewrite is in place, while it goes on.
    const qint64 before = QFileInfo(path).size();
    EXPECT_TRUE(testing_support::blockUntil([&] { return QFileInfo(path).size() != before; }));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    const auto after = platform::plist::readFile(path);
    ASSERT_TRUE(after.has_value()); // whole, never half a file
    const QVariantList left = after->toList();
    ASSERT_FALSE(left.isEmpty());
    EXPECT_EQ(left, original.mid(original.size() - left.size()));
    EXPECT_EQ(DMLogManager::loadFileNames(), QStringList{name});

    // The next start sends what is left, each record once, in order.
    LogCenter::sharedCenter().setDMManager(std::make_unique<DMLogManager>());
    stored = static_cast<DMLogManager*>(LogCenter::sharedCenter().dmManager());
    LogCenter::sharedCenter().startTrack();
    ASSERT_TRUE(pump([&] { return actions().size() == size_t(left.size()); }, 20000));
    settle();
    std::vector<std::string> expected;
    for (int i = 60 - int(left.size()); i < 60; ++i)
        expected.push_back(memoOf(i));
    EXPECT_EQ(sentPositions(), expected);
    EXPECT_TRUE(pump([] { return DMLogManager::loadFileNames().isEmpty(); }));
}

TEST_F(StoredQueue, ARecordAppendedToTheFileBeingDrainedIsSentToo)
{
    auto record = [](int index) {
        auto item = std::make_shared<DMUserActionLogItem>();
        item->memoDictionary.insert("pos", QString::number(index));
        return item;
    };
    const QString name = stored->createNewLogFileWithLogItems({record(0), record(1), record(2)});
    const QString path = DMLogManager::getFilePathByFileName(name);

    // The first record is accepted (the queue rewrites the file), the second
    // refused: it waits at the head for the next period.
    sample::statistics::answerNext(200);
    sample::statistics::answerNext(500);
    LogCenter::sharedCenter().startTrack();
    ASSERT_TRUE(pump([&] { return actions().size() == 2 && !stored->isSendingDMLog(); }));
    settle();
    ASSERT_EQ(actions().size(), 2u);

    // Another writer (the delayed sender writes to the same folder) appends
    // to that file meanwhile.
    QVariantList entries = platform::plist::readFile(path)->toList();
    ASSERT_EQ(entries.size(), 2);
    entries.append(record(3)->toDictionary());
    ASSERT_TRUE(platform::plist::writeFile(path, entries));

    time.advance(60);
    ASSERT_TRUE(pump([&] { return actions().size() == 5; }));
    settle();
    EXPECT_EQ(actions().size(), 5u);
    EXPECT_EQ(sentPositions(), (std::vector<std::string>{memoOf(0), memoOf(1), memoOf(2), memoOf(3)}));
    EXPECT_TRUE(pump([] { return DMLogManager::loadFileNames().isEmpty(); }));
}

// Entries the client cannot restore (from another version, or damaged)
// leave their file together: the file is rewritten once for a run of them,
// not once per entry, and the records behind them are sent in order.
TEST_F(StoredQueue, UnreadableEntriesInFrontOfARecordLeaveTheFileInOneRewrite)
{
    auto record = [](int index) {
        auto item = std::make_shared<DMUserActionLogItem>();
        item->memoDictionary.insert("pos", QString::number(index));
        return item->toDictionary();
    };
    QVariantList entries;
    for (int i = 0; i < 3000; ++i)
        entries.append(i % 3 == 0 ? QVariant(QStringLiteral("junk")) : i % 3 == 1 ? QVariant(i) : QVariant(QVariantMap()));
    entries.append(record(0));
    entries.append(QStringLiteral("junk"));
    entries.append(QVariantMap{{"kind", 99}});
    entries.append(record(1));
    const QString name = stored->createNewLogFileWithLogItems({});
    const QString path = DMLogManager::getFilePathByFileName(name);
    ASSERT_TRUE(platform::plist::writeFile(path, entries));

    // Every rewrite puts a new file in place (renamed or linked in).
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(DMLogManager::getLogPath()).constData(), IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE), 0);
    LogCenter::sharedCenter().startTrack();
    ASSERT_TRUE(pump([&] { return actions().size() == 2 && !stored->isSendingDMLog(); }, 20000));
    ASSERT_TRUE(pump([] { return DMLogManager::loadFileNames().isEmpty(); }));
    int events = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            events += event->len > 0 && QString::fromLocal8Bit(event->name) == name;
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    EXPECT_EQ(sentPositions(), (std::vector<std::string>{memoOf(0), memoOf(1)}));
    // The run in front, the accepted first record, the run behind it: three
    // rewrites, each at most a creation, a write and a move.
    EXPECT_LE(events, 9);
}

TEST_F(StoredQueue, ADelayedSenderAppendsToItsFileAndSendsTheOldestFileEachPeriod)
{
    auto& center = LogCenter::sharedCenter();
    center.setDMDelayedLogManager(std::make_unique<DMDelayedLogManager>());
    for (int i : {1, 2}) {
        auto item = std::make_shared<DMUserActionLogItem>();
        item->sendingMode = LogItem::kSendDelayed;
        item->memoDictionary.insert("pos", QString::number(i));
        center.sendLogItem(item);
    }
    EXPECT_EQ(platform::plist::readFile(DMDelayedLogManager::currentFile())->toList().size(), 2);
    settle();
    EXPECT_TRUE(actions().empty());
    time.advance(60);
    ASSERT_TRUE(pump([] { return actions().size() == 2; }));
    EXPECT_EQ(sentPositions(), (std::vector<std::string>{memoOf(1), memoOf(2)}));
    EXPECT_TRUE(pump([] { return DMLogManager::loadFileNames().isEmpty(); }));
    center.setDMDelayedLogManager(nullptr);
}

TEST_F(StoredQueue, FileNamesSortByTextWithTheHyphensRemoved)
{
    QStringList names{"foreign", "1700000000.000000-10", "1700000000.000000-1", "1699999999.500000-3"};
    std::sort(names.begin(), names.end(), &DMLogManager::fileNameLessThan);
    EXPECT_EQ(names, (QStringList{"1699999999.500000-3", "1700000000.000000-1", "1700000000.000000-10", "foreign"}));

    // A foreign file is taken first; not being a batch, it is set aside and
    // the batch behind it still goes.
    action(1);
    time.advance(1.0);
    QFile foreign(DMLogManager::getFilePathByFileName("foreign"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a property list");
    foreign.close();
    LogCenter::sharedCenter().startTrack();
    ASSERT_TRUE(pump([&] { return actions().size() == 1; }));
    EXPECT_TRUE(pump([&] { return DMLogManager::loadFileNames().isEmpty(); }));
}

TEST_F(StoredQueue, RealTimeRecordsWithoutNetwork)
{
    LogCenter::sharedCenter().startTrack();
    setNetwork(platform::NotReachable);
    const qlonglong dropped = counter("logCenterDiscarded");
    LogCenterVideoPlayerExtend::loggingPlayerStartPlaying(std::make_shared<DMPlayingLogItem>());
    LogCenterVideoPlayerExtend::loggingPlayingQuality(std::make_shared<PlayingQualityLogItem>());
    EXPECT_EQ(stored->cachedCount(LogItem::KindPlaying), 1);
    EXPECT_EQ(counter("logCenterDiscarded") - dropped, 1);
    EXPECT_EQ(counter("realTimeLogForward"), 2);

    // Online, both go out in real time; a refused playing record falls to the stored queue.
    setNetwork(platform::ReachableViaWiFi);
    sample::statistics::answerNext(400, 1);
    LogCenterVideoPlayerExtend::loggingPlayerStartPlaying(std::make_shared<DMPlayingLogItem>());
    LogCenterVideoPlayerExtend::loggingPlayingQuality(std::make_shared<PlayingQualityLogItem>());
    ASSERT_TRUE(pump([] { return sample::statistics::received().size() == 2; }));
    ASSERT_TRUE(pump([&] { return stored->cachedCount(LogItem::KindPlaying) == 2; }));
    EXPECT_EQ(sample::statistics::received()[1].path, "/stat/caton/video/");
    EXPECT_TRUE(pump([&] { return counter("realTimeLogSent") == 1; }));
}

} // namespace
