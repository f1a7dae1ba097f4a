// The response cache under kill -9: a child process stores two answers for
// one URL in turn and is killed at a random moment; whatever entry is left
// must be whole (headers and body of the same answer) or absent. Short in
// the normal suite; NIMB_CRASH_TRIALS=<n> runs n trials.
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "support/ScriptedHttpServer.h"

#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

TEST(NimbDownloadCache, AStoreKilledAtAnyMomentLeavesAWholeEntryOrNone)
{
    const char* flag = std::getenv("NIMB_CRASH_TRIALS");
    const int trials = flag ? std::max(1, std::atoi(flag)) : 20;
    const std::map<std::string, QByteArray> bodies{{"A", QByteArray(256 << 10, 'a')}, {"B", QByteArray(1024, 'b')}};

    ScriptedHttpServer server;
    QTemporaryDir dir;
    NimbDownloadCache cache;
    cache.setStoragePath(dir.filePath("cache"));
    std::vector<NimbHTTPRequest::Ptr> answers;
    for (const auto& [name, body] : bodies) {
        ScriptedResponse r;
        r.headers = {{"X-Body", name}, {"Cache-Control", "max-age=600"}};
        r.body = body.toStdString();
        server.enqueue(r);
        // Loaded without the cache: the child stores them.
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/entry")));
        request->startSynchronous();
        ASSERT_FALSE(request->error().isValid());
        answers.push_back(request);
    }
    const QUrl url = answers.front()->url();
    // A store waits for the disk, which may be slow on a busy machine: the
    // child pauses and the kill comes at times in proportion to it.
    const auto started = std::chrono::steady_clock::now();
    for (const auto& answer : answers)
        cache.storeResponseForRequest(*answer, 600);
    const auto storeTime = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - started).count() / 2 + 200;
    ASSERT_TRUE(cache.cachedResponseHeadersForURL(url).has_value());

    std::random_device seed;
    const unsigned firstSeed = seed();
    std::mt19937 random(firstSeed);
    std::uniform_int_distribution<long> delayMicroseconds(0, 4 * storeTime);
    int whole = 0;
    for (int trial = 0; trial < trials; ++trial) {
        // The child says on a pipe when each store is complete; the kill
        // comes at a random moment after the first one, so it is timed by
        // the child's progress, not by a guess at the machine's speed. In
        // the last trial the child waits after its first store: the kill
        // then finds a finished store, and the check below sees one entry.
        const bool settle = trial == trials - 1;
        int stores[2];
        ASSERT_EQ(::pipe(stores), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(stores[0]);
            for (;;) {
                for (const auto& answer : answers) {
                    cache.storeResponseForRequest(*answer, 600);
                    (void)!::write(stores[1], "s", 1);
                    if (settle)
                        ::pause();
                    std::this_thread::sleep_for(std::chrono::microseconds(storeTime));
                }
            }
        }
        ::close(stores[1]);
        pollfd firstStore{stores[0], POLLIN, 0};
        const bool stored = ::poll(&firstStore, 1, 10000) == 1;
        if (!settle && stored)
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        ::close(stores[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(stored) << "the child stored nothing in 10 s";
        // The child ran until the kill: it did not stop or fail by itself.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

        const auto headers = cache.cachedResponseHeadersForURL(url);
        if (!headers)
            continue;
        const std::string name = headers->value(QStringLiteral("X-Body")).toStdString();
        ASSERT_TRUE(bodies.count(name)) << "seed " << firstSeed << " trial " << trial;
        ASSERT_EQ(cache.cachedResponseDataForURL(url), bodies.at(name))
            << "torn entry: headers of " << name << ", seed " << firstSeed << " trial " << trial;
        ++whole;
    }
    // At least the last trial leaves an entry to look at.
    EXPECT_GT(whole, 0);
}
