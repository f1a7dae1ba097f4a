// Answers a broken or hostile server can send: damaged gzip bodies, bodies
// too big to hold, connections closed early, odd lengths and cookies for
// other hosts. Each must fail (or be refused) and never reach the cache.
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbCookieRules.h"
#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/NimbHTTPRequest/NimbResponseChecks.h"
#include "platform/foundation/AppFolders.h"
#include "support/LogCapture.h"
#include "support/ScriptedHttpServer.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

QByteArray text(int size)
{
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += "line " + QByteArray::number(i) + "\n";
    return out.left(size);
}

// Works on its own copy, so the caller's good stream survives for the next case. The position must
// lie inside the data. XOR with a nonzero value changes the byte whatever it was.
QByteArray flipped(QByteArray data, qsizetype at)
{
    data[at] = char(data[at] ^ 0x5A);
    return data;
}

// Compressed bodies that must not count as answers, beside the good one.
struct DamagedGzip {
    const char* name;
    QByteArray body;
};

// A gzip stream ends in 8 bytes: a 4-byte checksum, then the 4-byte length of the plain data.
// Position size - 6 therefore falls in the checksum and size - 2 in the length, while cutting 8
// bytes removes both. The good stream must be long enough for these offsets.
std::vector<DamagedGzip> damagedGzipBodies(const QByteArray& good, const QByteArray& plain)
{
    return {
        {"half the stream", good.left(good.size() / 2)},
        {"no trailer", good.left(good.size() - 8)},
        {"bad checksum", flipped(good, good.size() - 6)},
        {"bad length", flipped(good, good.size() - 2)},
        {"plain body", plain},
        {"bytes after the end", good + "trailing"},
    };
}

ScriptedResponse gzipAnswer(const QByteArray& body)
{
    ScriptedResponse r;
    // The max-age makes the answer worth caching, so an entry missing from the cache afterwards is
    // due to the damaged body and not to the headers.
    r.headers = {{"Content-Encoding", "gzip"}, {"Cache-Control", "max-age=600"}};
    r.body = body.toStdString();
    return r;
}

ScriptedResponse rawAnswer(const std::string& bytes)
{
    // The bytes bring their own status line and headers, which allows answers that end in the
    // middle of them.
    ScriptedResponse r;
    r.raw = bytes;
    return r;
}

// Restores the body size limit a test lowered.
struct BodyLimit {
    // The limit is static and shared by all requests. The destructor also runs when an ASSERT
    // leaves the test early. It sets the default and not the value found before, so two of these
    // cannot be nested.
    explicit BodyLimit(qint64 bytes) { NimbHTTPRequest::setMaximumResponseBodySize(bytes); }
    ~BodyLimit() { NimbHTTPRequest::setMaximumResponseBodySize(NimbResponseChecks::kDefaultMaximumBodySize); }
};

} // namespace

TEST(NimbDataDecompressor, OnlyAWholeStreamWithAGoodChecksumInflates)
{
    const QByteArray plain = text(20000);
    const QByteArray good = NimbDataCompressor::compressData(plain, nullptr);
    NimbError error;
    // The undamaged stream has to inflate first; otherwise the failures below would prove nothing
    // about the damage.
    ASSERT_EQ(NimbDataDecompressor::uncompressData(good, &error), plain);
    for (const auto& c : damagedGzipBodies(good, plain)) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(NimbDataDecompressor::uncompressData(c.body, &error).isEmpty());
        EXPECT_EQ(error.code(), NimbCompressionError);
        // In pieces too: either a piece fails or the stream never ends.
        auto pieces = NimbDataDecompressor::decompressor();
        // Starts without an error for each case, since the loop below stops at the first piece
        // that sets one.
        NimbError pieceError;
        // Feeds steps of 1000 bytes, with the remainder last: 2500 bytes go in as 1000, 1000 and
        // 500. The min keeps the last read inside the body.
        for (qsizetype i = 0; i < c.body.size() && !pieceError; i += 1000)
            pieces->uncompressBytes(c.body.constData() + i, std::min<qsizetype>(1000, c.body.size() - i), &pieceError);
        // A truncated stream need not give an error in any piece, because more input could still
        // follow. Callers who feed pieces must therefore also ask finishedCleanly() at the end.
        EXPECT_TRUE(pieceError.isValid() || !pieces->finishedCleanly());
    }
    // A small body that inflates beyond the limit is refused.
    const QByteArray bomb = NimbDataCompressor::compressData(QByteArray(8 << 20, '\0'), nullptr);
    // Makes sure the input really is small: 8388608 zero bytes must compress to fewer than 65536.
    ASSERT_LT(bomb.size(), 64 << 10);
    // The limit of 1048576 bytes applies to the inflated size; the compressed input is far below
    // it.
    EXPECT_TRUE(NimbDataDecompressor::uncompressData(bomb, &error, 1 << 20).isEmpty());
    EXPECT_EQ(error.code(), NimbCompressionError);
    // The same stream inflates in full under the default limit, which shows that the refusal above
    // came from the limit and not from the stream.
    EXPECT_EQ(NimbDataDecompressor::uncompressData(bomb, &error).size(), 8 << 20);
}

TEST(NimbHTTPRequest, DamagedGzipAnswersFailAndAreNeverCached)
{
    const QByteArray plain = text(30000);
    const QByteArray good = NimbDataCompressor::compressData(plain, nullptr);
    ScriptedHttpServer server;
    QTemporaryDir dir;
    NimbDownloadCache cache;
    cache.setStoragePath(dir.filePath("cache"));
    // Gives each case its own URL and file name, so that a cache entry or download from an earlier
    // case cannot pass for this one's result.
    int n = 0;
    // Four combinations of settings, each with six damaged bodies and a good one, make 28
    // requests.
    for (bool wait : {true, false}) {
        for (bool toFile : {false, true}) {
            auto cases = damagedGzipBodies(good, plain);
            // The good body is the control: with the same headers and settings it must finish and
            // be cached.
            cases.push_back({"good", good});
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << " wait " << wait << " file " << toFile);
                const bool isGood = std::string(c.name) == "good";
                server.enqueue(gzipAnswer(c.body));
                const QUrl url = qurl(server.url("/g" + std::to_string(++n)));
                auto request = NimbHTTPRequest::requestWithURL(url, &cache, NimbAskServerIfModifiedWhenStaleCachePolicy);
                request->setShouldWaitToInflateCompressedResponses(wait);
                const QString path = dir.filePath(QStringLiteral("file%1").arg(n));
                if (toFile)
                    request->setDownloadDestinationPath(path);
                RecordingDelegate d;
                ASSERT_TRUE(runAsync(request, d));
                // Together the two counts demand exactly one ending, so a request that reports
                // both success and failure is caught too.
                EXPECT_EQ(d.count("finished"), isGood ? 1 : 0);
                EXPECT_EQ(d.count("failed"), isGood ? 0 : 1);
                EXPECT_EQ(cache.cachedResponseHeadersForURL(url).has_value(), isGood);
                // A download to a file is checked through its cached copy, the other kind through
                // the response data. Both are compared with the plain text, so the cache must hold
                // the inflated body.
                if (isGood)
                    EXPECT_EQ(toFile ? cache.cachedResponseDataForURL(url) : request->responseData(), plain);
                else
                    EXPECT_EQ(request->error().code(), NimbCompressionError);
            }
        }
    }
}

TEST(NimbHTTPRequest, BodiesBeyondTheSizeLimitFail)
{
    // Lowers the limit to 65536 bytes for this test. Declared first, it is destroyed last, after
    // the server and the folder are gone.
    BodyLimit limit(64 << 10);
    ScriptedHttpServer server;
    QTemporaryDir dir;
    // Inflates to 4194304 bytes, 64 times the limit.
    const QByteArray bomb = NimbDataCompressor::compressData(QByteArray(4 << 20, '\0'), nullptr);
    for (bool wait : {true, false}) {
        for (bool toFile : {false, true}) {
            SCOPED_TRACE(testing::Message() << "wait " << wait << " file " << toFile);
            server.enqueue(gzipAnswer(bomb));
            auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/bomb")));
            request->setShouldWaitToInflateCompressedResponses(wait);
            if (toFile)
                request->setDownloadDestinationPath(dir.filePath("bomb"));
            RecordingDelegate d;
            ASSERT_TRUE(runAsync(request, d));
            EXPECT_EQ(d.count("failed"), 1);
            // For a compressed body the limit holds in all four combinations, with a file as the
            // destination as well; only the uncompressed download further down is exempt.
            EXPECT_EQ(request->error().code(), NimbCompressionError);
        }
    }
    // A plain body held in memory has the same limit; a file download has none.
    ScriptedResponse big;
    // 102400 bytes, above the limit of 65536. The answer is queued twice, once for each of the two
    // requests below.
    big.body = std::string(100 << 10, 'x');
    server.enqueue(big);
    server.enqueue(big);
    auto inMemory = NimbHTTPRequest::requestWithURL(qurl(server.url("/big")));
    inMemory->startSynchronous();
    // The error code is the one used for inflating failures, so only the text tells the two
    // situations apart.
    EXPECT_EQ(inMemory->error().code(), NimbCompressionError);
    // Its text does not speak of decompression: nothing was compressed.
    EXPECT_EQ(inMemory->error().localizedDescription(),
              QStringLiteral("The answer's body is larger than %1 bytes").arg(64 << 10));
    auto toFile = NimbHTTPRequest::requestWithURL(qurl(server.url("/big")));
    toFile->setDownloadDestinationPath(dir.filePath("big"));
    toFile->startSynchronous();
    EXPECT_FALSE(toFile->error().isValid());
    // The whole body arrived: neither refused nor cut at the limit.
    EXPECT_EQ(QFileInfo(dir.filePath("big")).size(), 100 << 10);
}

// A request's own download limit: a body past it fails the request, to a
// file (its temporary file and any resumed part removed, nothing in place)
// or in memory; a body within it arrives whole.
TEST(NimbHTTPRequest, ADownloadPastItsOwnLimitFailsAndLeavesNoFile)
{
    ScriptedHttpServer server;
    QTemporaryDir dir;
    const qint64 limit = 256 << 10;
    // Without chunking the length is announced ahead of the body; with it the size is known only
    // by counting what arrives. Both ways have to stop at the limit.
    struct Case {
        const char* name;
        bool toFile;
        bool chunked;
        qint64 size;
        bool fails;
    };
    // The limit is 262144 bytes. The three bodies of 1048576 bytes go past it, while the body of
    // exactly 262144 is accepted, so the limit itself is still allowed.
    for (const Case& c : {Case{"file, announced", true, false, 1 << 20, true},
                          Case{"file, chunked", true, true, 1 << 20, true},
                          Case{"memory, chunked", false, true, 1 << 20, true},
                          Case{"file, exactly the limit", true, false, limit, false}}) {
        SCOPED_TRACE(c.name);
        ScriptedResponse answer;
        answer.body = std::string(size_t(c.size), 'x');
        answer.chunked = c.chunked;
        server.enqueue(answer);
        const QString destination = dir.filePath(QStringLiteral("segment"));
        const QString part = destination + QStringLiteral(".part");
        // Clears whatever an earlier case left, so that the check for the destination speaks of
        // this request alone.
        QFile::remove(destination);
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/segment")));
        request->setMaximumDownloadSize(limit);
        if (c.toFile) {
            request->setDownloadDestinationPath(destination);
            // A named part file with resuming allowed is the setup in which a partial download
            // could be kept for later; a body over the limit must not be.
            request->setTemporaryFileDownloadPath(part);
            request->setAllowResumeForFileDownloads(true);
        }
        request->startSynchronous();
        EXPECT_EQ(request->error().isValid(), c.fails);
        // Holds for both endings: after a failure the part is deleted, and after a success only
        // the destination remains.
        EXPECT_FALSE(QFile::exists(part));
        // The one case in memory is a failing one, so what arrived before the limit must not be
        // left in the response data either.
        if (c.toFile)
            EXPECT_EQ(QFile::exists(destination), !c.fails);
        else
            EXPECT_TRUE(request->responseData().isEmpty());
    }
}

TEST(NimbHTTPRequest, ConnectionsClosedBeforeTheAnswerIsWholeFail)
{
    // None of these answers gives the client a usable Content-Length, so the early end has to be
    // noticed from the headers or the chunk framing. In the last case the chunk size 10 is
    // hexadecimal: 16 bytes are promised and only the three of "abc" arrive.
    const struct {
        const char* name;
        ScriptedResponse answer;
    } cases[] = {
        {"status line only", rawAnswer("HTTP/1.1 200 OK\r\n")},
        {"headers not ended", rawAnswer("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Len")},
        {"chunked, last chunk missing", [] {
             // Stops after 2048 bytes of a 4000-byte chunked body, so the chunk that marks the end
             // is never sent.
             ScriptedResponse r;
             r.body = std::string(4000, 'c');
             r.chunked = true;
             r.cutBodyAfter = 2048;
             return r;
         }()},
        {"chunked, cut inside a chunk",
         rawAnswer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n10\r\nabc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives inside the loop because its handler refers to the current case; both end with the
        // iteration.
        ScriptedHttpServer server;
        // The same answer again for the one retry on a new connection.
        server.setHandler([&](const auto&) { return c.answer; });
        RecordingDelegate d;
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/early")));
        ASSERT_TRUE(runAsync(request, d));
        // The retry stays hidden from the delegate: two broken connections still make one failure.
        EXPECT_EQ(d.count("failed"), 1);
        EXPECT_EQ(d.count("finished"), 0);
        EXPECT_EQ(request->error().code(), NimbConnectionFailureErrorType);
    }
}

TEST(NimbResponseChecks, ContentLengthIsDecimalDigitsAndOneValue)
{
    // "010" is ten, not the octal eight. A repeated value counts when its copies agree, as in "5,
    // 5". The largest 64-bit number is refused although it would fit the type. The last entry is a
    // digit in Unicode but not in ASCII.
    const struct {
        const char* header;
        bool valid;
        quint64 value;
    } cases[] = {
        {"10", true, 10},        {"010", true, 10},        {" 7 ", true, 7},
        {"5, 5", true, 5},       {"0", true, 0},           {"18446744073709551615", false, 0},
        {"0x10", false, 0},      {"+5", false, 0},         {"-1", false, 0},
        {"", false, 0},          {"1e3", false, 0},        {"5, 7", false, 0},
        {"5,", false, 0},        {"٣", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        NimbHeaders headers;
        headers.append(QStringLiteral("Content-Length"), QString::fromUtf8(c.header));
        const auto parsed = NimbResponseChecks::contentLength(headers);
        // A valid length implies a present one; the pair valid but not present must not occur.
        EXPECT_TRUE(parsed.present || !parsed.valid);
        EXPECT_EQ(parsed.valid, c.valid);
        // The value means something only when the header is valid, so it is not compared
        // otherwise.
        if (c.valid) {
            EXPECT_EQ(parsed.value, c.value);
        }
    }
    EXPECT_FALSE(NimbResponseChecks::contentLength(NimbHeaders()).present);
}

TEST(NimbHTTPRequest, LeadingZerosAreDecimalAndConflictingLengthsFail)
{
    ScriptedHttpServer server;
    // Ten bytes follow. Read as octal, 010 would be 8 and the text would end at "01234567".
    server.enqueue(rawAnswer("HTTP/1.1 200 OK\r\nContent-Length: 010\r\nConnection: close\r\n\r\n0123456789"));
    auto zeros = NimbHTTPRequest::requestWithURL(qurl(server.url("/zeros")));
    zeros->startSynchronous();
    EXPECT_FALSE(zeros->error().isValid());
    EXPECT_EQ(zeros->responseString(), "0123456789");

    QTemporaryDir dir;
    NimbDownloadCache cache;
    cache.setStoragePath(dir.filePath("cache"));
    // The body has five bytes, matching the first of the two lengths, so a client that simply took
    // the first would see a complete answer. The max-age would then let it into the cache.
    server.setHandler([](const auto&) {
        return rawAnswer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 7\r\nCache-Control: max-age=600\r\n"
                         "Connection: close\r\n\r\nhello");
    });
    const QUrl url = qurl(server.url("/two"));
    auto two = NimbHTTPRequest::requestWithURL(url, &cache, NimbAskServerIfModifiedWhenStaleCachePolicy);
    two->startSynchronous();
    EXPECT_TRUE(two->error().isValid());
    EXPECT_FALSE(cache.cachedResponseHeadersForURL(url).has_value());
}

TEST(NimbCookieRules, AHostSetsCookiesForItselfAndItsOwnParentDomainsOnly)
{
    // A parent domain counts only at a dot, so "ample.com" does not match example.com, and a
    // single label such as "com" is too wide. A leading dot makes no difference. Addresses and
    // single-label hosts match as a whole: "0.1" is merely the tail of 127.0.0.1.
    const struct {
        const char* host;
        const char* domain;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", true},          {"127.0.0.1", "0.1", false},
        {"127.0.0.1", ".0.0.1", false},            {"127.0.0.1", "", false},
        {"a.example.com", ".example.com", true},   {"a.example.com", "example.com", true},
        {"a.example.com", "a.example.com", true},  {"a.example.com", "com", false},
        {"a.example.com", ".com", false},          {"a.example.com", "b.example.com", false},
        {"example.com", "ample.com", false},       {"a.example.com", ".", false},
        {"localhost", "localhost", true},          {"a.example.com", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.host << " / " << c.domain);
        EXPECT_EQ(NimbCookieRules::hostMaySetDomain(QString::fromLatin1(c.host), QString::fromLatin1(c.domain)),
                  c.allowed);
    }
    // An empty domain covers no host. If it were treated as a suffix it would match them all.
    EXPECT_FALSE(NimbCookieRules::domainCovers(QString(), QStringLiteral("10.0.0.1")));
    EXPECT_FALSE(NimbCookieRules::domainCovers(QStringLiteral("0.1"), QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(NimbCookieRules::domainCovers(QStringLiteral(".example.com"), QStringLiteral("a.example.com")));
}

TEST(NimbHTTPRequest, CookiesForEmptyOrForeignDomainsAreRefused)
{
    ScriptedHttpServer server;
    ScriptedResponse r;
    // The first three name a domain that is empty, the mere tail of an address, or another host.
    // The fourth names none, so it belongs to the host that answered and must be kept.
    r.headers = {{"Set-Cookie", "hostileEmpty=1; domain="},
                 {"Set-Cookie", "hostileSuffix=2; domain=0.1"},
                 {"Set-Cookie", "hostileOther=3; domain=example.com"},
                 {"Set-Cookie", "friendly=4; path=/"}};
    server.enqueue(r);
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/c")));
    request->startSynchronous();
    ASSERT_FALSE(request->error().isValid());
    QStringList names;
    for (const NimbCookie& c : request->responseCookies())
        names << c.name;
    EXPECT_EQ(names, QStringList{"friendly"});
    // Looks from the other side: the hosts named or implied above must not be offered any of these
    // cookies, the accepted one included.
    for (const char* elsewhere : {"http://10.0.0.1/", "http://example.com/", "http://0.1/"})
        for (const NimbCookie& c : NimbHTTPRequest::sharedCookiesForURL(QUrl(QString::fromLatin1(elsewhere))))
            EXPECT_FALSE(c.name.startsWith("hostile") || c.name == "friendly") << elsewhere << " " << c.name.toStdString();
    // The session cookies are shared by all requests in the process, so the accepted one would
    // otherwise reach later tests.
    NimbHTTPRequest::setSessionCookies({});
}

TEST(NimbCookieRules, JarsAreCappedPerDomainAndInAllKeepingTheNewest)
{
    QList<NimbCookie> jar;
    QList<NimbCookie> flood;
    for (int i = 0; i < 5000; ++i)
        flood.append({QStringLiteral("c%1").arg(i), QStringLiteral("v"), QStringLiteral("flood.example"), "/"});
    NimbCookieRules::mergeCookies(jar, flood);
    // Must hold before first() and last() are used, as neither may be called on an empty list.
    ASSERT_EQ(jar.size(), NimbCookieRules::kMaximumCookiesPerDomain);
    EXPECT_EQ(jar.last().name, "c4999");
    // The oldest go first. With a cap of 50, for example, c4950 to c4999 would remain.
    EXPECT_EQ(jar.first().name, QStringLiteral("c%1").arg(5000 - NimbCookieRules::kMaximumCookiesPerDomain));

    // A replaced cookie keeps one place; the last of repeated ones wins.
    NimbCookieRules::mergeCookies(jar, {{"c4999", "new", "flood.example", "/"}, {"c4999", "newer", "flood.example", "/"}});
    EXPECT_EQ(jar.size(), NimbCookieRules::kMaximumCookiesPerDomain);
    EXPECT_EQ(jar.last().value, "newer");
    EXPECT_EQ(std::count_if(jar.begin(), jar.end(), [](const NimbCookie& c) { return c.name == "c4999"; }), 1);

    // 40 domains with 40 cookies each make 1600. That has to stay above what the jar can hold in
    // all, or the size check below fails for lack of cookies.
    QList<NimbCookie> many;
    for (int d = 0; d < 40; ++d)
        for (int i = 0; i < 40; ++i)
            many.append({QStringLiteral("n%1").arg(i), "v", QStringLiteral("d%1.example").arg(d), "/"});
    NimbCookieRules::mergeCookies(jar, many);
    EXPECT_EQ(jar.size(), NimbCookieRules::kMaximumCookies);
    // The total cap also drops from the front, so the domain merged last is still at the end.
    EXPECT_EQ(jar.last().domain, "d39.example");
}

TEST(NimbHTTPRequest, AThousandsOfCookiesAnswerLeavesABoundedJar)
{
    ScriptedHttpServer server;
    ScriptedResponse r;
    // Sends one header per cookie, all for the answering host, so the cap for a single domain is
    // the one that applies.
    for (int i = 0; i < 3000; ++i)
        r.headers.push_back({"Set-Cookie", "flood" + std::to_string(i) + "=x"});
    server.enqueue(r);
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/flood")));
    request->startSynchronous();
    ASSERT_FALSE(request->error().isValid());
    const auto kept = NimbHTTPRequest::sharedCookiesForURL(qurl(server.url("/")));
    EXPECT_LE(kept.size(), NimbCookieRules::kMaximumCookiesPerDomain);
    // The last cookie sent must be among those kept; a jar that merely stopped accepting when full
    // would lose it.
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const NimbCookie& c) { return c.name == "flood2999"; }));
    NimbHTTPRequest::setSessionCookies({});
    EXPECT_TRUE(NimbHTTPRequest::sharedCookiesForURL(qurl(server.url("/"))).isEmpty());
}

TEST(NimbHTTPRequest, AFailedFinalRenameRemovesTheTemporaryFile)
{
    testing_support::TemporaryHome home;
    ScriptedHttpServer server;
    QTemporaryDir dir;
    const QByteArray plain = text(5000);
    const QByteArray gz = NimbDataCompressor::compressData(plain, nullptr);
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        if (compressed) {
            ScriptedResponse g = gzipAnswer(gz);
            server.enqueue(g);
        } else {
            ScriptedResponse p;
            p.body = plain.toStdString();
            server.enqueue(p);
        }
        // Taken before the start and compared afterwards, so a leftover file shows up as an extra
        // name whatever it is called. No temporary path is set, so the request chooses its own.
        const QStringList before = QDir(platform::folders::tmp()).entryList(QDir::Files);
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/long")));
        request->setShouldWaitToInflateCompressedResponses(false);
        // A name longer than any the file system takes: the rename fails.
        request->setDownloadDestinationPath(dir.filePath(QString(300, QLatin1Char('n'))));
        request->startSynchronous();
        EXPECT_EQ(request->error().code(), NimbFileManagementError);
        EXPECT_EQ(QDir(platform::folders::tmp()).entryList(QDir::Files), before);
    }
}

// A download whose folder went (a stream cache removed under it) fails
// saying which file it could not open, without writing to a closed file.
TEST(NimbHTTPRequest, ADownloadWhoseFolderWentFailsToOpenItsFile)
{
    ScriptedHttpServer server;
    ScriptedResponse answer;
    answer.body = text(5000).toStdString();
    server.enqueue(answer);
    QTemporaryDir dir;
    // Only the outer folder exists. This one is never created, so neither the part file nor the
    // destination can be opened.
    const QString gone = dir.filePath(QStringLiteral("gone"));
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/segment")));
    request->setDownloadDestinationPath(gone + QStringLiteral("/1.ts"));
    request->setTemporaryFileDownloadPath(gone + QStringLiteral("/1.ts.part"));
    testing_support::LogCapture log;
    request->startSynchronous();
    EXPECT_EQ(request->error().code(), NimbFileManagementError);
    EXPECT_TRUE(request->error().localizedDescription().contains(QStringLiteral("Failed to open file")))
        << request->error().localizedDescription().toStdString();
    // Qt logs "device not open" when something writes to a closed file, so the absence of that
    // text shows that the request stopped at the failed open.
    for (const auto& line : log.lines(QtWarningMsg, QString()))
        EXPECT_FALSE(line.text.contains(QStringLiteral("device not open"))) << line.text.toStdString();
    // The request must not recreate the missing folder on its own either.
    EXPECT_FALSE(QFileInfo::exists(gone));
}
