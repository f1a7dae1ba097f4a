/*
 * Runs requests against a scripted local server and checks what they hand back: the body in memory
 * or in a file, gzip bodies, the error for each kind of failure, and the reports sent along the
 * way. Answers are queued or a handler installed before a request starts, since the server may be
 * asked at once. With runAsync the test thread keeps the main thread running until the delegate
 * has seen an end; with startSynchronous the results are read straight after the call. Delegates
 * and servers are locals declared before the request that uses them, so they outlive its run.
 */
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/ScriptedHttpServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// Repeats the alphabet, so a piece lost or moved within the body shows in a plain comparison,
// which a body of one repeated letter would hide. A size of 28 gives a to z followed by "ab", and
// 0 gives an empty body.
std::string bodyOf(int size)
{
    std::string body;
    for (int i = 0; i < size; ++i)
        body += char('a' + i % 26);
    return body;
}

} // namespace

TEST(NimbHTTPRequest, DownloadsToMemoryAndToAFileReportingInOrderOnTheMainThread)
{
    ScriptedHttpServer server;
    const std::string body = bodyOf(70000);
    // The handler gives the same answer to both requests below, so the memory and file downloads
    // differ only in where the body goes. It captures body by reference, so body has to live as
    // long as requests can come in.
    server.setHandler([&](const auto&) {
        ScriptedResponse r;
        r.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
        r.body = body;
        return r;
    });

    RecordingDelegate toMemory;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/a")));
    ASSERT_TRUE(runAsync(request, toMemory));
    // The whole list is compared, so an extra, missing or reordered report fails here, not just a
    // missing end.
    EXPECT_EQ(toMemory.events, (QStringList{"started", "headers", "finished"}));
    EXPECT_TRUE(toMemory.allOnMainThread);
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseData(), QByteArray::fromStdString(body));
    EXPECT_EQ(request->responseEncoding(), QByteArray("utf-8"));
    EXPECT_EQ(request->contentLength(), body.size());
    EXPECT_FALSE(request->error().isValid());
    // Only the first request has been made at this point, so index 0 is the download to memory. It
    // offered gzip without being told to, although the answer came back plain.
    EXPECT_EQ(server.requests().at(0).header("Accept-Encoding"), "gzip");

    QTemporaryDir dir;
    RecordingDelegate toFile;
    auto download = NimbHTTPRequest::requestWithURL(qurl(server.url("/b")));
    const QString destination = dir.filePath("b.txt");
    // Set before the start, because the destination decides where the body is written.
    download->setDownloadDestinationPath(destination);
    ASSERT_TRUE(runAsync(download, toFile));
    EXPECT_EQ(toFile.count("finished"), 1);
    EXPECT_EQ(readFile(destination), QByteArray::fromStdString(body));
    // With a destination path the body lives in the file only, and the in-memory data stays empty.
    EXPECT_TRUE(download->rawResponseData().isEmpty());
}

TEST(NimbHTTPRequest, GzipBodiesAreKeptCompressedOrInflatedOnTheFly)
{
    ScriptedHttpServer server;
    // Declared outside the handler, which captures them by reference: refilling them in each round
    // changes what the server sends without installing a new handler.
    QByteArray plain, gz;
    server.setHandler([&](const auto&) {
        ScriptedResponse r;
        r.headers = {{"Content-Encoding", "gzip"}};
        r.body = gz.toStdString();
        return r;
    });
    QTemporaryDir dir;
    // A small body's inflated bytes are kept after the end check; a large
    // one is inflated again when asked for.
    for (int size : {50000, 3 << 19}) {
        // The larger size, 3 << 19, is 1572864 bytes or 1.5 MiB, against 50000 for the small one.
        plain = QByteArray::fromStdString(bodyOf(size));
        gz = NimbDataCompressor::compressData(plain, nullptr);
        // With wait true the bytes are kept as they came and inflated on demand; with wait false
        // they are inflated while they arrive.
        for (bool wait : {true, false}) {
            for (bool toFile : {false, true}) {
                SCOPED_TRACE(testing::Message() << "size " << size << " wait " << wait << " file " << toFile);
                RecordingDelegate d;
                auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/z")));
                request->setShouldWaitToInflateCompressedResponses(wait);
                // The name differs by mode but not by size: waiting to a file gives "z11" in both
                // rounds. The second round therefore finds the first round's file in place and
                // must replace it completely.
                const QString path = dir.filePath(QStringLiteral("z%1%2").arg(wait).arg(toFile));
                if (toFile)
                    request->setDownloadDestinationPath(path);
                ASSERT_TRUE(runAsync(request, d));
                ASSERT_EQ(d.count("finished"), 1);
                // True in both modes, since it tells how the answer was sent and not how it is
                // stored.
                EXPECT_TRUE(request->isResponseCompressed());
                // The length check compares the bytes as they came.
                EXPECT_EQ(request->totalBytesRead(), quint64(gz.size()));
                if (toFile) {
                    // A file ends up inflated in both modes; only the in-memory raw data below
                    // depends on wait.
                    EXPECT_EQ(readFile(path), plain);
                } else {
                    // This is the one place where the modes differ for the caller: raw data is the
                    // gzip stream when waiting and the plain text otherwise, while responseData is
                    // plain either way.
                    EXPECT_EQ(request->rawResponseData(), wait ? gz : plain);
                    EXPECT_EQ(request->responseData(), plain);
                    EXPECT_EQ(request->responseString(), QString::fromLatin1(plain));
                }
            }
        }
    }
}

// The server hands out the three queued answers in order, so the order of the enqueue calls has to
// match the order of the paths in the loop.
TEST(NimbHTTPRequest, ErrorStatusAndTruncatedBodyFailWithCode12KeepingTheStatus)
{
    ScriptedHttpServer server;
    ScriptedResponse notFound;
    notFound.status = 404;
    notFound.body = "missing page";
    server.enqueue(notFound);
    ScriptedResponse cut;
    cut.body = bodyOf(4000);
    // The status stays at its default and only 1500 of 4000 bytes arrive, so the missing 2500
    // bytes are the sole reason to fail.
    cut.cutBodyAfter = 1500;
    server.enqueue(cut);
    ScriptedResponse rangeShort; // a ranged answer whose total says more than came
    rangeShort.status = 206;
    // The 4000 bytes fill the range 0-3999 exactly, but a total of 5000 leaves 1000 bytes
    // unaccounted for.
    rangeShort.headers = {{"Content-Range", "bytes 0-3999/5000"}};
    rangeShort.body = bodyOf(4000);
    server.enqueue(rangeShort);

    // Each failure is logged once, with the address but never its query.
    testing_support::LogCapture log;
    for (const char* path : {"/404?passport=fan%40tv.example&token=secret", "/cut", "/range"}) {
        SCOPED_TRACE(path);
        RecordingDelegate d;
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url(path)));
        ASSERT_TRUE(runAsync(request, d));
        EXPECT_EQ(d.count("failed"), 1);
        EXPECT_EQ(d.count("finished"), 0);
        const NimbError e = request->error();
        EXPECT_EQ(e.domain(), QStringLiteral("NimbHTTPRequestErrorDomain"));
        EXPECT_EQ(e.code(), 12);
        EXPECT_EQ(e.localizedDescription(), QStringLiteral("A connection failure occurred"));
        // The connection itself worked, so there is no stream error to wrap, unlike the refused
        // connection further down.
        EXPECT_EQ(e.underlyingError(), nullptr);
        EXPECT_TRUE(request->rawResponseData().isEmpty());
    }
    // The 404 was known before its body was read, and stays readable.
    auto again = NimbHTTPRequest::requestWithURL(qurl(server.url("/404b")));
    // The loop has used up the three queued answers, so this 404 is the server's own reply to a
    // request nobody scripted.
    again->startSynchronous();
    EXPECT_EQ(again->responseStatusCode(), 404);
    EXPECT_EQ(again->error().code(), 12);

    const auto lines = log.lines(QtWarningMsg, QStringLiteral("nimb.http"));
    // Three failures from the loop and one from the request after it, each logged a single time.
    ASSERT_EQ(lines.size(), 4u);
    // The address is followed directly by " status", which shows that the query was cut off and
    // not merely masked.
    EXPECT_TRUE(lines[0].text.startsWith(
        QString::fromStdString("request failed: GET " + server.url("/404") + " status 404 error 12 A connection failure")))
        << lines[0].text.toStdString();
    EXPECT_TRUE(lines[1].text.contains(QStringLiteral("/cut status 200 error 12"))) << lines[1].text.toStdString();
    for (const auto& line : lines) {
        EXPECT_FALSE(line.text.contains(QStringLiteral("secret")));
        EXPECT_FALSE(line.text.contains(QStringLiteral("fan")));
    }
}

TEST(NimbHTTPRequest, ConnectionRefusedFailsWithCode1AndTheStreamErrorUnderneath)
{
    int port;
    {
        // The server lives only in this inner block. Its port was free to bind a moment ago and
        // has no listener once the block ends, so connecting to it is refused.
        ScriptedHttpServer gone;
        port = gone.port();
    }
    auto request = NimbHTTPRequest::requestWithURL(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    request->startSynchronous();
    ASSERT_EQ(request->error().code(), 1);
    // An ASSERT, because the next check dereferences the pointer.
    ASSERT_NE(request->error().underlyingError(), nullptr);
    EXPECT_EQ(request->error().underlyingError()->userInfo().value("kind").toInt(),
              int(platform::net::HttpStreamError::ConnectionRefused));
}

TEST(NimbHTTPRequest, RequestsWithoutAUsableURLFailWithCode5)
{
    // One address is empty and the other has no scheme or host, so neither names a server to
    // connect to.
    for (const QUrl& url : {QUrl(), QUrl(QStringLiteral("relative/path"))}) {
        auto request = NimbHTTPRequest::requestWithURL(url);
        RecordingDelegate d;
        request->setDelegate(&d);
        request->startSynchronous();
        EXPECT_EQ(request->error().code(), 5);
        EXPECT_EQ(request->error().localizedDescription(), QStringLiteral("Unable to create request (bad url?)"));
        // No "started" comes first: the request fails before it gets under way, yet its delegate
        // still hears of the end.
        EXPECT_EQ(d.events, QStringList{"failed"});
    }
}

TEST(NimbHTTPRequest, SynchronousRequestOnTheMainThreadHasReportedEverythingWhenItReturns)
{
    ScriptedHttpServer server;
    ScriptedResponse ok;
    ok.body = "hello";
    server.enqueue(ok);
    RecordingDelegate d;
    bool blockRan = false;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/s")));
    request->setDelegate(&d);
    request->setCompletionBlock([&] { blockRan = true; });
    request->startSynchronous();
    // The main thread is not run between the call and these checks, so a report still waiting in
    // its queue would be missing here.
    EXPECT_EQ(d.events, (QStringList{"started", "headers", "finished"}));
    EXPECT_TRUE(blockRan);
    EXPECT_TRUE(request->isFinished());
    EXPECT_FALSE(request->isExecuting());
    EXPECT_EQ(request->responseString(), QStringLiteral("hello"));
}

TEST(NimbHTTPRequest, AnswerWithoutLengthIsAcceptedAndItsLengthIsTheBytesRead)
{
    ScriptedHttpServer server;
    ScriptedResponse open;
    open.body = bodyOf(3000);
    open.noContentLength = true;
    server.enqueue(open);
    RecordingProgress progress;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/n")));
    request->setDownloadProgressDelegate(&progress);
    request->startSynchronous();
    EXPECT_FALSE(request->error().isValid());
    // Nothing announced a length, so the 3000 is the count of bytes read.
    EXPECT_EQ(request->contentLength(), 3000u);
    // Without a length the download reports a single amount of 1.
    EXPECT_EQ(progress.received, QList<qint64>{1});
}
