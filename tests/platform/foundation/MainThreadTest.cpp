#include "platform/foundation/HeldPosts.h"
#include "platform/foundation/MainThread.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Collects the critical messages logged while it lives.
class CriticalLog {
public:
    CriticalLog() : m_previous(qInstallMessageHandler(&CriticalLog::handle)) { s_current = this; }
    ~CriticalLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    std::vector<QString> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Waits until a line holds `text`, at most `limit`.
    bool waitFor(const QString& text, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] {
            for (const auto& line : m_lines)
                if (line.contains(text))
                    return true;
            return false;
        });
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        CriticalLog* log = s_current;
        if (type != QtCriticalMsg || !log)
            return;
        std::lock_guard lock(log->m_mutex);
        log->m_lines.push_back(QString::fromLatin1(context.category ? context.category : "") + QStringLiteral(": ")
                               + message);
        log->m_changed.notify_all();
    }

    static inline std::atomic<CriticalLog*> s_current{nullptr};
    QtMessageHandler m_previous;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QString> m_lines;
};

} // namespace

// A worker that waits for the main thread is answered while the main thread
// waits for that worker; a wait within its limit logs nothing.
TEST(MainThreadTest, ServeWhileAnswersWorkersThatWaitForTheMainThread)
{
    CriticalLog log;
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            mainthread::sync([&] { ranOn = std::this_thread::get_id(); });
        done = true;
    });
    const bool inTime = mainthread::serveWhile([&] { return !done; }, "the test worker", 60s);
    worker.join();
    EXPECT_TRUE(inTime);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(log.lines().empty());
}

// Past its limit the wait says so once, naming what it waits for, goes on
// serving (the worker still gets its answer from the main thread), and
// tells how long it took when it ends.
TEST(MainThreadTest, ServeWhileReportsAWaitPastItsLimitAndGoesOnServing)
{
    CriticalLog log;
    std::atomic<bool> done{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> sawReport{false};
    std::thread worker([&] {
        sawReport = log.waitFor(QStringLiteral("Still waiting for the slow worker"), 60s);
        mainthread::sync([&] { answered = true; });
        done = true;
    });
    const bool inTime = mainthread::serveWhile([&] { return !done; }, "the slow worker", 20ms);
    worker.join();
    EXPECT_FALSE(inTime);
    EXPECT_TRUE(sawReport);
    EXPECT_TRUE(answered);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    // Under the foundation's category, as its other failures.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("nimb.foundation: Still waiting for the slow worker after 20 ms")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("nimb.foundation: Waited "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("the slow worker"))) << lines[1].toStdString();
}

// A thread that holds its posts hands them over only when it releases them
// (or its holder ends), in the order it posted them; a sync call of that
// thread runs after what it held, and posts of other threads are not held.
TEST(MainThreadTest, HeldPostsReachTheMainThreadTogetherAndInOrder)
{
    std::vector<int> ran;
    std::mutex step;
    std::condition_variable stepped;
    int stage = 0;
    auto waitForStage = [&](int wanted) {
        std::unique_lock lock(step);
        stepped.wait(lock, [&] { return stage >= wanted; });
    };
    auto setStage = [&](int to) {
        std::lock_guard lock(step);
        stage = to;
        stepped.notify_all();
    };
    std::thread worker([&] {
        {
            mainthread::HeldPosts held;
            EXPECT_EQ(mainthread::heldPostsAge().count(), 0);
            mainthread::async([&] { ran.push_back(1); });
            mainthread::async([&] { ran.push_back(2); });
            EXPECT_GT(mainthread::heldPostsAge().count(), 0);
            std::thread([&] { mainthread::async([&] { ran.push_back(0); }); }).join();
            setStage(1);
            waitForStage(2);
            mainthread::releaseHeldPosts();
            EXPECT_EQ(mainthread::heldPostsAge().count(), 0);
            mainthread::async([&] { ran.push_back(3); });
            mainthread::sync([&] { ran.push_back(4); });
            mainthread::async([&] { ran.push_back(5); });
        }
        setStage(3);
    });
    waitForStage(1);
    mainthread::drain();
    EXPECT_EQ(ran, (std::vector<int>{0}));
    setStage(2);
    const bool done = mainthread::serveWhile(
        [&] {
            std::lock_guard lock(step);
            return stage < 3;
        },
        "the holding worker", 60s);
    worker.join();
    mainthread::drain();
    EXPECT_TRUE(done);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}
