/*
 * Exercises HttpStream and HttpStreamLoop against a scripted server. A stream gets a client
 * callback, is opened on a loop and makes progress while that loop runs; the callback takes bytes
 * with read or readPiece and notes how the exchange ended. Tests that need no special timing go
 * through run, which gathers both in an Exchange. The others spell out the same steps in order to
 * pause a stream, move a loop to another thread or vary how the bytes are taken. Idle connections
 * stay with the loop after an exchange, so the connection counts depend on which streams ran
 * before on the same server.
 */
#include "platform/net/HttpStream.h"
#include "platform/foundation/HeldPosts.h"
#include "platform/foundation/MainThread.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

using platform::net::HttpStream;
using platform::net::HttpStreamError;
using platform::net::HttpStreamLoop;
using platform::net::HttpStreamMessage;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// What a stream delivered: its bytes in order, and the events other than BytesAvailable. The ends
// are a list and not a flag, so comparing with a list of one also catches a second end reported
// before the loop stops.
struct Exchange {
    QByteArray body;
    QList<HttpStream::Event> ends;
    bool ended() const { return !ends.isEmpty(); }
};

// Opens the stream on this thread's loop and reads it to its end.
Exchange run(HttpStream& stream)
{
    Exchange x;
    stream.setClient([&](HttpStream::Event e) {
        if (e == HttpStream::BytesAvailable) {
            char buffer[4096];
            const qint64 n = stream.read(buffer, sizeof buffer);
            x.body.append(buffer, n);
        } else {
            x.ends << e;
        }
    });
    auto& loop = HttpStreamLoop::forCurrentThread();
    EXPECT_TRUE(stream.open(loop));
    // There is no deadline here, so a stream passed to run has to reach an end, be it normal or an
    // error.
    loop.runUntil([&] { return x.ended(); });
    return x;
}

HttpStreamMessage get(const std::string& url)
{
    HttpStreamMessage m;
    m.url = QUrl(QString::fromStdString(url));
    return m;
}

} // namespace

TEST(HttpStream, HandsOverRawBytesWithoutFollowingOrDecoding)
{
    ScriptedHttpServer server;
    ScriptedResponse r;
    r.status = 302;
    // X-Twice is sent as two fields, and the lookup below must join them into one value, "a, b".
    r.headers = {{"Location", "/elsewhere"}, {"Content-Encoding", "gzip"}, {"X-Twice", "a"}, {"X-Twice", "b"}};
    // The length counts the two bytes that open a gzip stream and sixteen of text. A client that
    // decoded by Content-Encoding could not return these bytes unchanged.
    r.body = std::string("\x1f\x8b not really gzip", 18);
    server.enqueue(r);
    HttpStreamMessage m = get(server.url("/start"));
    m.headers.set("User-Agent", "tester");
    HttpStream stream(m);
    const Exchange x = run(stream);
    EXPECT_EQ(x.ends, QList<HttpStream::Event>{HttpStream::EndEncountered});
    EXPECT_EQ(stream.statusCode(), 302);
    EXPECT_EQ(stream.statusLine(), QStringLiteral("HTTP/1.1 302 Found"));
    EXPECT_EQ(stream.httpVersion(), QStringLiteral("HTTP/1.1"));
    EXPECT_EQ(stream.responseHeaders().value("content-encoding"), QStringLiteral("gzip"));
    EXPECT_EQ(stream.responseHeaders().value("x-twice"), QStringLiteral("a, b"));
    EXPECT_EQ(x.body, QByteArray::fromStdString(r.body));
    // A single request shows that the 302 was handed over as it came and /elsewhere was never
    // asked for.
    ASSERT_EQ(server.requestCount(), 1);
    const auto sent = server.requests().at(0);
    EXPECT_EQ(sent.header("User-Agent"), "tester");
    // Nothing the client did not ask for.
    EXPECT_EQ(sent.header("Accept"), "");
    EXPECT_EQ(sent.header("Accept-Encoding"), "");
    EXPECT_EQ(sent.header("Authorization"), "");
}

TEST(HttpStream, SendsABodyPulledFromAReaderOverHttp10)
{
    ScriptedHttpServer server;
    ScriptedResponse r;
    r.body = "thanks";
    server.enqueue(r);
    HttpStreamMessage m = get(server.url("/upload"));
    m.method = "PUT";
    m.httpVersionOne = true;
    const QByteArray payload(100000, 'u');
    qint64 offset = 0;
    m.bodyLength = payload.size();
    // Each call copies the next part of the payload, at most max bytes, and returns how many. With
    // a max of 16384, six calls give 98304 bytes, the seventh gives the last 1696 and a further
    // one gives 0. The payload and offset are captured by reference, so they must outlive the
    // exchange.
    m.bodyReader = [&](char* buffer, qint64 max) {
        const qint64 n = std::min<qint64>(max, payload.size() - offset);
        memcpy(buffer, payload.constData() + offset, size_t(n));
        offset += n;
        return n;
    };
    HttpStream stream(m);
    const Exchange x = run(stream);
    EXPECT_EQ(x.body, QByteArray("thanks"));
    EXPECT_EQ(stream.bytesWritten(), payload.size());
    const auto sent = server.requests().at(0);
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.version, "HTTP/1.0");
    EXPECT_EQ(sent.body.size(), payload.size());
    // The large body goes out without first asking the server for a 100-continue.
    EXPECT_EQ(sent.header("Expect"), "");
}

TEST(HttpStream, ShortBodyEndsNormallyAndRefusedConnectionIsAnError)
{
    ScriptedHttpServer server;
    ScriptedResponse cut;
    cut.body = std::string(5000, 'c');
    // The server announces 5000 bytes and stops after 1200. The stream reports this as a normal
    // end, so a caller that cares about truncation must compare the byte count with Content-Length
    // itself.
    cut.cutBodyAfter = 1200;
    server.enqueue(cut);
    HttpStream shortStream(get(server.url("/cut")));
    const Exchange x = run(shortStream);
    EXPECT_EQ(x.ends, QList<HttpStream::Event>{HttpStream::EndEncountered});
    EXPECT_EQ(x.body.size(), 1200);
    EXPECT_EQ(shortStream.responseHeaders().value("Content-Length"), QStringLiteral("5000"));

    // The port comes from a server that is destroyed at the closing brace, so nothing is expected
    // to listen there when the stream connects.
    int port;
    {
        ScriptedHttpServer gone;
        port = gone.port();
    }
    HttpStream refused(get("http://127.0.0.1:" + std::to_string(port) + "/"));
    const Exchange y = run(refused);
    EXPECT_EQ(y.ends, QList<HttpStream::Event>{HttpStream::ErrorOccurred});
    EXPECT_EQ(refused.error().kind, HttpStreamError::ConnectionRefused);
    EXPECT_FALSE(refused.hasResponseHeader());
}

TEST(HttpStream, KeepsConnectionsPerHostUnlessAskedForANewOne)
{
    ScriptedHttpServer server;
    // A handler answers however many requests arrive, so the three streams need no queued
    // responses.
    server.setHandler([](const auto&) {
        ScriptedResponse r;
        r.body = "x";
        return r;
    });
    HttpStream first(get(server.url("/1")));
    run(first);
    EXPECT_FALSE(first.reusedConnection());
    // The first stream still exists here, so its connection is free for reuse once its exchange
    // has ended, not only once the stream is destroyed.
    HttpStream second(get(server.url("/2")));
    run(second);
    EXPECT_TRUE(second.reusedConnection());
    EXPECT_EQ(server.connectionCount(), 1);

    HttpStreamMessage fresh = get(server.url("/3"));
    // The idle connection is passed over even though it could serve this request, which takes the
    // count from 1 to 2.
    fresh.freshConnection = true;
    HttpStream third(fresh);
    run(third);
    EXPECT_FALSE(third.reusedConnection());
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST(HttpStream, AnUnscheduledStreamDeliversNothingUntilScheduledAgain)
{
    ScriptedHttpServer server;
    ScriptedResponse r;
    // Larger than the client's buffer of 65536 bytes, so delivery takes at least five reads once
    // the stream is resumed.
    r.body = std::string(300000, 's');
    server.enqueue(r);
    HttpStream stream(get(server.url("/paused")));
    Exchange x;
    stream.setClient([&](HttpStream::Event e) {
        if (e == HttpStream::BytesAvailable) {
            char buffer[65536];
            x.body.append(buffer, stream.read(buffer, sizeof buffer));
        } else {
            x.ends << e;
        }
    });
    // Pausing before the open leaves no moment in which an event could slip out; open still
    // succeeds on a paused stream.
    stream.unschedule();
    auto& loop = HttpStreamLoop::forCurrentThread();
    ASSERT_TRUE(stream.open(loop));
    int turns = 0;
    // Twenty turns, each waiting up to 10 ms: time enough for the answer.
    loop.runUntil([&] { return ++turns > 20; }, [] {}, 10);
    EXPECT_TRUE(x.body.isEmpty());
    EXPECT_FALSE(x.ended());
    // Pausing only delays delivery: after this call the client gets all 300000 bytes and the end.
    stream.schedule();
    loop.runUntil([&] { return x.ended(); });
    EXPECT_EQ(x.body.size(), 300000);
}

// A worker thread that stops and starts again runs the same loop: the
// streams the loop still holds go on with the new thread.
TEST(HttpStream, ALoopRunByANewThreadHandsItTheStreamsItHolds)
{
    ScriptedHttpServer server;
    ScriptedResponse r;
    r.body = std::string(300000, 'n');
    server.enqueue(r);
    // The loop and the stream are declared outside both threads so that they outlast the first
    // one. Joining it before the second starts keeps the two from using them at the same time.
    HttpStreamLoop loop;
    std::unique_ptr<HttpStream> stream;
    Exchange x;
    std::thread([&] {
        stream = std::make_unique<HttpStream>(get(server.url("/handed-on")));
        stream->setClient([&](HttpStream::Event e) {
            if (e == HttpStream::BytesAvailable)
                x.body.append(stream->readPiece(1 << 20));
            else
                x.ends << e;
        });
        // Paused, so that the first thread ends with the exchange unfinished.
        stream->unschedule();
        ASSERT_TRUE(stream->open(loop));
        int turns = 0;
        loop.runUntil([&] { return ++turns > 5; }, [] {}, 10);
    }).join();
    ASSERT_FALSE(x.ended());
    std::thread([&] {
        // The second function given to runUntil can be called on many turns, so this flag lets
        // only the first call resume the stream. Resuming there happens on the new thread, from
        // within the loop it now runs.
        bool resumed = false;
        loop.runUntil([&] { return x.ended(); },
                      [&] {
                          if (!std::exchange(resumed, true))
                              stream->schedule();
                      },
                      10);
        // The stream is destroyed on the thread that last ran its loop, before that thread ends.
        stream.reset();
    }).join();
    EXPECT_EQ(x.ends, QList<HttpStream::Event>{HttpStream::EndEncountered});
    EXPECT_EQ(x.body.size(), 300000);
}

TEST(HttpHeaderFields, LooksUpAndReplacesWhateverTheCase)
{
    platform::net::HttpHeaderFields h;
    h.set("Content-Type", "a");
    h.set("content-type", "b");
    h.append("X-List", "1");
    h.append("x-list", "2");
    // Four calls leave two fields: names match whatever their case, set replaces the value, and
    // append extends the existing field instead of adding another.
    EXPECT_EQ(h.size(), 2);
    EXPECT_EQ(h.value("CONTENT-TYPE"), QStringLiteral("b"));
    EXPECT_EQ(h.value("X-List"), QStringLiteral("1, 2"));
    h.remove("X-LIST");
    EXPECT_FALSE(h.contains("x-list"));
}

TEST(HttpStream, HandsOverBodyPiecesAndCutsOnlyWhereAsked)
{
    ScriptedHttpServer server;
    ScriptedResponse r;
    // The letters change from byte to byte, so pieces joined at a wrong offset would spoil the
    // comparison at the end, which a body of one repeated letter would hide.
    for (int i = 0; i < 200000; ++i)
        r.body += char('a' + i % 26);
    server.enqueue(r);
    HttpStream stream(get(server.url("/pieces")));
    Exchange x;
    // Turn 1 asks for up to 1 MiB, turn 2 for up to 1000 bytes and turn 3 reads into 777; turn 4
    // begins the cycle again.
    int turn = 0;
    stream.setClient([&](HttpStream::Event e) {
        if (e != HttpStream::BytesAvailable) {
            x.ends << e;
            return;
        }
        // Whole pieces, pieces cut short and plain reads, in turn.
        if (++turn % 3 == 0) {
            // This usually leaves part of a piece behind. The body can only come out complete if
            // BytesAvailable is reported again for the remainder.
            char buffer[777];
            x.body.append(buffer, stream.read(buffer, sizeof buffer));
        } else {
            // The argument is an upper limit, and the piece may be shorter, but after
            // BytesAvailable it must hold something.
            const QByteArray piece = stream.readPiece(turn % 3 == 1 ? 1 << 20 : 1000);
            EXPECT_FALSE(piece.isEmpty());
            EXPECT_LE(piece.size(), turn % 3 == 1 ? 1 << 20 : 1000);
            x.body.append(piece);
        }
    });
    auto& loop = HttpStreamLoop::forCurrentThread();
    ASSERT_TRUE(stream.open(loop));
    loop.runUntil([&] { return x.ended(); });
    EXPECT_EQ(x.ends, QList<HttpStream::Event>{HttpStream::EndEncountered});
    EXPECT_EQ(x.body, QByteArray::fromStdString(r.body));
    // Once everything has been taken, asking for more gives an empty piece and does not wait.
    EXPECT_TRUE(stream.readPiece(100).isEmpty());
}

TEST(HttpStream, KeepsEveryIdleConnectionWhenFewerExchangesRun)
{
    ScriptedHttpServer server;
    // The number after the seven characters of /first/ sets the delay: /first/3 waits 60 ms and
    // /first/7 waits 140 ms. Requests of the second batch are answered at once.
    server.setHandler([](const auto& req) {
        ScriptedResponse r;
        r.body = "x";
        // The first batch ends one by one, so that the loop runs fewer
        // exchanges than it has connections for a while.
        r.delayMs = req.target.rfind("/first/", 0) == 0 ? 20 * std::stoi(req.target.substr(7)) : 0;
        return r;
    });
    auto& loop = HttpStreamLoop::forCurrentThread();
    const auto batch = [&](const std::string& name) {
        std::vector<std::unique_ptr<HttpStream>> streams;
        int ended = 0;
        for (int i = 0; i < 8; ++i) {
            streams.push_back(std::make_unique<HttpStream>(get(server.url("/" + name + "/" + std::to_string(i)))));
            // This pointer stays valid while the vector grows, since growing moves the unique_ptr
            // objects and not the streams they own.
            HttpStream* stream = streams.back().get();
            stream->setClient([stream, &ended](HttpStream::Event e) {
                if (e == HttpStream::BytesAvailable)
                    stream->readPiece(1 << 20);
                else
                    ++ended;
            });
            EXPECT_TRUE(stream->open(loop));
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A turn waits at most 100 ms, so the deadline is checked even when no event arrives.
        loop.runUntil([&] { return ended == 8 || std::chrono::steady_clock::now() > deadline; }, {}, 100);
        // A failed ASSERT leaves only this lambda, so the second batch would still run after a
        // failed first one.
        ASSERT_EQ(ended, 8);
    };
    batch("first");
    batch("second");
    // Sixteen exchanges used eight connections, so the second batch found all eight of the first
    // still open, including those that fell idle early.
    EXPECT_EQ(server.connectionCount(), 8);
}

// Pieces given back take later bytes; a piece still held elsewhere is never
// written again, and no piece carries bytes of an earlier one.
TEST(HttpStream, ReusesOnlyPiecesNobodyElseHolds)
{
    enum Reader { WholeGivenBack, WholeKeptAndGivenBack, CutAndPlainReads };
    const struct {
        const char* name;
        Reader reader;
    } cases[] = {
        {"whole pieces given back", WholeGivenBack},
        {"copies kept of the pieces given back", WholeKeptAndGivenBack},
        {"pieces cut, plain reads and whole pieces", CutAndPlainReads},
    };
    // At 3 MiB the body needs at least three pieces of the largest size asked for, which gives
    // returned pieces a chance to be used again.
    std::string body(3 << 20, '\0');
    // Each byte is computed from its offset (offset 0 gives 0, offset 1 gives 187), so bytes left
    // over from an earlier piece would show up as a mismatch.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char((i * 2654435761u) >> 13);
    ScriptedHttpServer server;
    auto& loop = HttpStreamLoop::forCurrentThread();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedResponse r;
        r.body = body;
        server.enqueue(r);
        HttpStream stream(get(server.url("/large")));
        Exchange x;
        QList<QByteArray> kept;
        int turn = 0;
        stream.setClient([&](HttpStream::Event e) {
            if (e != HttpStream::BytesAvailable) {
                x.ends << e;
                return;
            }
            ++turn;
            // In the cut case, turn 1 takes up to 100000 bytes, turn 2 reads up to 50000, and turn
            // 3 goes on below to take a piece and give it back. Reuse is thus mixed with pieces
            // that were only partly taken.
            if (c.reader == CutAndPlainReads && turn % 3 != 0) {
                if (turn % 3 == 1) {
                    x.body.append(stream.readPiece(100000));
                } else {
                    char buffer[50000];
                    x.body.append(buffer, stream.read(buffer, sizeof buffer));
                }
                return;
            }
            QByteArray piece = stream.readPiece(1 << 20);
            // The bytes are taken before the piece is moved back, because from then on the stream
            // may fill it with later ones.
            x.body.append(piece);
            // A QByteArray copy shares its data with the original, so the piece given back still
            // has another holder and its memory must not be written again.
            if (c.reader == WholeKeptAndGivenBack)
                kept << piece;
            stream.returnPiece(std::move(piece));
        });
        ASSERT_TRUE(stream.open(loop));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        loop.runUntil([&] { return x.ended() || std::chrono::steady_clock::now() > deadline; }, {}, 100);
        EXPECT_EQ(x.ends, QList<HttpStream::Event>{HttpStream::EndEncountered});
        // Comparing inside EXPECT_TRUE keeps a failure from printing two bodies of 3 MiB.
        EXPECT_TRUE(x.body == QByteArray::fromStdString(body));
        if (c.reader == WholeKeptAndGivenBack) {
            // The kept copies are joined only after the end, so one overwritten by later bytes
            // would be noticed here.
            EXPECT_TRUE(kept.join() == QByteArray::fromStdString(body));
        }
    }
}

TEST(HttpStreamLoop, WorkPostedFromItsOwnTurnRunsWithoutAWakeUp)
{
    // A loop that waits without a limit: work it posts to itself must run
    // before it waits, and work posted from elsewhere still wakes it.
    HttpStreamLoop loop;
    std::thread runner([&] { loop.run(); });
    std::atomic<int> chained{0};
    std::atomic<bool> fromOutside{false};
    // Runs on the loop's thread and posts itself again while the count is below 100: run 99 still
    // posts, run 100 does not. It refers to itself by reference, so it must live until the chain
    // is over.
    std::function<void()> next = [&] {
        if (++chained < 100)
            loop.post(next);
    };
    loop.post(next);
    // Both waits below share these ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (chained < 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(chained, 100);
    // The chain has ended and the loop has no work of its own left, so this post has to wake it
    // from a wait without a limit.
    loop.post([&] { fromOutside = true; });
    while (!fromOutside && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(fromOutside);
    // The run call returns only after this, and the join depends on it.
    loop.stop();
    runner.join();
}

// A thread that holds its posts to the main thread hands them over while its
// loop keeps turning without a wait (after a short time), and when the loop
// is about to wait.
TEST(HttpStream, ALoopHandsOverWhatItsThreadHoldsAlsoWhileItKeepsTurning)
{
    std::atomic<bool> busy{true};
    std::atomic<bool> finished{false};
    std::atomic<int> delivered{0};
    HttpStreamLoop loop;
    std::thread worker([&] {
        platform::mainthread::HeldPosts held;
        // While busy is set, each run posts the next, so the loop always has work ready and does
        // not come to a wait.
        std::function<void()> keepTurning = [&] {
            if (busy)
                loop.post(keepTurning);
        };
        loop.post([&] { platform::mainthread::async([&] { ++delivered; }); });
        loop.post(keepTurning);
        loop.runUntil([&] { return finished.load(); }, [] {}, 10);
    });
    // The first delivery has to arrive while busy is still set, so it cannot depend on the loop
    // reaching a wait.
    EXPECT_TRUE(testing_support::runUntil([&] { return delivered == 1; }));
    // From here keepTurning no longer posts itself and the loop can go idle, so the second
    // delivery covers the handover before a wait.
    busy = false;
    loop.post([&] { platform::mainthread::async([&] { ++delivered; }); });
    EXPECT_TRUE(testing_support::runUntil([&] { return delivered == 2; }));
    // No post is needed to end the worker: its loop waits at most 10 ms a turn and then checks
    // this flag.
    finished = true;
    worker.join();
}
