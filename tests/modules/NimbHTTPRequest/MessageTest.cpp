/*
 * Runs requests synchronously against a local scripted server, then compares what the server
 * recorded and what the request kept with the expected message. An echoing server returns each
 * body it receives, and a helper builds the request, lets the test configure it and hands it back
 * once it has ended. Several tests work on state shared by the whole process: session cookies, the
 * default user agent, the activity indicator and the main bundle's values. Tests that set cookies
 * or the default agent clear them at the end, since later requests in the same process would
 * otherwise pick them up.
 */
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/ScriptedHttpServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// Answers every request with 200 and its own body, and records it.
struct EchoServer : ScriptedHttpServer {
    EchoServer()
    {
        setHandler([](const RecordedRequest& req) {
            ScriptedResponse r;
            r.body = req.body;
            return r;
        });
    }
    // Returns a copy, so a record held in a local does not change with later requests. At least
    // one request must have arrived, as back() on an empty container is undefined.
    RecordedRequest last() const { return requests().back(); }
};

// Calls setUp before the start and returns only after startSynchronous has come back, so
// server.last() can be read at once without waiting.
NimbHTTPRequest::Ptr syncRequest(EchoServer& server, const std::function<void(NimbHTTPRequest&)>& setUp)
{
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/m")));
    setUp(*request);
    request->startSynchronous();
    return request;
}

} // namespace

TEST(NimbHTTPRequestMessage, BodyLengthAndMethodFollowTheBody)
{
    EchoServer server;
    // Appending an empty piece must not count as a body: POST stays because it was set explicitly,
    // and no Content-Length value is expected.
    auto emptyPost = syncRequest(server, [](NimbHTTPRequest& r) {
        r.setRequestMethod("POST");
        r.appendPostData(QByteArray());
    });
    EXPECT_EQ(server.last().method, "POST");
    EXPECT_EQ(server.last().header("Content-Length"), "");
    EXPECT_FALSE(emptyPost->error().isValid());

    // No method is set here, so the append alone has to turn the request into a POST. "k=v" is
    // three bytes, hence the length 3.
    auto getWithBody = syncRequest(server, [](NimbHTTPRequest& r) { r.appendPostData("k=v"); });
    EXPECT_EQ(server.last().method, "POST");
    EXPECT_EQ(server.last().header("Content-Length"), "3");
    EXPECT_EQ(server.last().body, "k=v");
    EXPECT_EQ(getWithBody->requestMethod(), QStringLiteral("POST"));
    // A request with a body does not keep its connection.
    EXPECT_FALSE(getWithBody->shouldAttemptPersistentConnection());
}

TEST(NimbHTTPRequestMessage, BodiesFromDiskAndCompressedBodiesArriveWhole)
{
    EchoServer server;
    const QByteArray payload(300000, 'q');
    for (bool disk : {false, true}) {
        for (bool compress : {false, true}) {
            SCOPED_TRACE(testing::Message() << "disk " << disk << " compress " << compress);
            QString bodyFile;
            auto request = syncRequest(server, [&](NimbHTTPRequest& r) {
                // Both modes are chosen before the first append, so the pieces and the file path
                // read after them belong to a request already in that mode.
                r.setShouldStreamPostDataFromDisk(disk);
                r.setShouldCompressRequestBody(compress);
                // Two appends of 1000 and 299000 bytes show that a second piece extends the body
                // instead of replacing it.
                r.appendPostData(payload.left(1000));
                r.appendPostData(payload.mid(1000));
                bodyFile = r.postBodyFilePath();
            });
            ASSERT_FALSE(request->error().isValid()) << qPrintable(request->error().localizedDescription());
            const RecordedRequest sent = server.last();
            // fromStdString takes the string's length, so zero bytes inside gzip data do not cut
            // the body short.
            const QByteArray received = QByteArray::fromStdString(sent.body);
            EXPECT_EQ(compress ? NimbDataDecompressor::uncompressData(received, nullptr) : received, payload);
            EXPECT_EQ(sent.header("Content-Encoding"), compress ? "gzip" : "");
            // The header has to give the bytes actually sent: 300000 for a plain body, the smaller
            // compressed size otherwise. std::stoul throws on an empty value, so that fails the
            // test as well.
            EXPECT_EQ(std::stoul(sent.header("Content-Length")), received.size());
            // The request's own body files are gone once it is done.
            if (disk) {
                EXPECT_FALSE(QFile::exists(bodyFile));
            }
        }
    }
}

TEST(NimbHTTPRequestMessage, AutomaticHeadersReplaceTheCallersAndCookiesAreJoined)
{
    EchoServer server;
    NimbHTTPRequest::setDefaultUserAgentString("Default Agent");
    syncRequest(server, [](NimbHTTPRequest& r) {
        // The caller's br must not survive: while compressed responses are allowed the request
        // writes this header itself. The second request switches them off and expects the header
        // to be empty.
        r.addRequestHeader("Accept-Encoding", "br");
        r.setRequestCookies({NimbCookie{"a", "1", "127.0.0.1", "/"}, NimbCookie{"b", "2", "127.0.0.1", "/"}});
        // With persistence off, session cookies left in the process cannot join the header, so it
        // holds just the two given here, in their order.
        r.setUseCookiePersistence(false);
    });
    EXPECT_EQ(server.last().header("Accept-Encoding"), "gzip");
    EXPECT_EQ(server.last().header("Cookie"), "a=1; b=2");
    EXPECT_EQ(server.last().header("User-Agent"), "Default Agent");
    EXPECT_EQ(server.last().header("Range"), "");

    syncRequest(server, [](NimbHTTPRequest& r) {
        r.setAllowCompressedResponse(false);
        r.setUserAgent("Own Agent");
        r.setUseCookiePersistence(false);
    });
    EXPECT_EQ(server.last().header("Accept-Encoding"), "");
    EXPECT_EQ(server.last().header("Cookie"), "");
    EXPECT_EQ(server.last().header("User-Agent"), "Own Agent");
    // A null string drops the default set above, so later requests do not go out as "Default
    // Agent".
    NimbHTTPRequest::setDefaultUserAgentString(QString());
}

TEST(NimbHTTPRequestMessage, ReceivedCookiesAreKeptAndSentAgain)
{
    ScriptedHttpServer server;
    ScriptedResponse setting;
    setting.headers = {{"Set-Cookie", "session=abc; Path=/"}, {"Set-Cookie", "foreign=x; Domain=example.com"}};
    // One answer for each of the two requests: the first sets the cookies, the second is a plain
    // default answer.
    server.enqueue(setting);
    server.enqueue(ScriptedResponse());
    auto first = NimbHTTPRequest::requestWithURL(qurl(server.url("/login")));
    first->startSynchronous();
    // A cookie for a domain the answering host is not in is refused.
    ASSERT_EQ(first->responseCookies().size(), 1);
    // This request is given no cookies of its own, so "session=abc" can only come from the session
    // cookies that the first one stored.
    auto second = NimbHTTPRequest::requestWithURL(qurl(server.url("/next")));
    second->startSynchronous();
    EXPECT_EQ(server.requests().back().header("Cookie"), "session=abc");
    NimbHTTPRequest::setSessionCookies({});
}

TEST(NimbHTTPRequestMessage, IdleIsPostedOnceWhenTheLastStreamStops)
{
    EchoServer server;
    // Atomic, so the count holds on whichever thread the notification is posted.
    std::atomic<int> idle{0};
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNotificaitonNimbRequestIdle, nullptr, [&](const platform::Notification&) { ++idle; });
    syncRequest(server, [](NimbHTTPRequest&) {});
    // Read straight after the synchronous call, with no waiting in between, so the notification
    // must have been posted by then.
    EXPECT_EQ(idle.load(), 1);
    EXPECT_FALSE(NimbHTTPRequest::isNetworkInUse());
}

TEST(NimbHTTPRequestShared, ActivityIndicatorStaysHalfASecondAfterTheLastRequest)
{
    // Created before the request, so the hiding delay runs on this clock. It is tested from both
    // sides: 0.4 s is short of half a second, 0.4 + 0.2 = 0.6 s is past it.
    testing_support::VirtualTime clock;
    EchoServer server;
    syncRequest(server, [](NimbHTTPRequest&) {});
    EXPECT_TRUE(NimbHTTPRequest::isNetworkActivityIndicatorVisible());
    clock.advance(0.4);
    EXPECT_TRUE(NimbHTTPRequest::isNetworkActivityIndicatorVisible());
    clock.advance(0.2);
    EXPECT_FALSE(NimbHTTPRequest::isNetworkActivityIndicatorVisible());
}

TEST(NimbHTTPRequestShared, ContentTypesMimeTypesAndUserAgent)
{
    struct Case {
        const char* contentType;
        const char* mime;
        const char* encoding;
    };
    // An unknown charset gives an empty encoding but keeps the type, and the space after the
    // semicolon is optional. The parameter name is matched by case: "Charset" is not taken for
    // "charset".
    for (const Case& c : {Case{"text/html; charset=utf-8", "text/html", "utf-8"},
                          Case{"text/html;charset=bogus", "text/html", ""},
                          Case{"text/plain", "text/plain", ""},
                          Case{"text/plain; Charset=utf-8", "text/plain", ""}}) {
        QString mime;
        QByteArray encoding;
        NimbHTTPRequest::parseMimeType(&mime, &encoding, QString::fromLatin1(c.contentType));
        EXPECT_EQ(mime, QString::fromLatin1(c.mime)) << c.contentType;
        EXPECT_EQ(encoding, QByteArray(c.encoding)) << c.contentType;
    }

    QTemporaryDir dir;
    // Opening for writing creates an empty file, so the type has to come from the name. A missing
    // file gives a null string, an existing one without an extension the generic binary type.
    QFile(dir.filePath("plain")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("pic.png")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(NimbHTTPRequest::mimeTypeForFileAtPath(dir.filePath("missing")).isNull());
    EXPECT_EQ(NimbHTTPRequest::mimeTypeForFileAtPath(dir.filePath("plain")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(NimbHTTPRequest::mimeTypeForFileAtPath(dir.filePath("pic.png")), QStringLiteral("image/png"));

    auto& bundle = platform::Bundle::main();
    bundle.setInfoValue("CFBundleDisplayName", "Player");
    for (const char* bundleVersion : {"3.4.1", "3.4"}) {
        bundle.setInfoValue("CFBundleShortVersionString", "3.4");
        bundle.setInfoValue("CFBundleVersion", bundleVersion);
        // Cleared in each round so the default is built anew from the bundle values just set. With
        // equal versions the number appears once, "3.4"; with 3.4.1 it becomes "3.4 rv:3.4.1".
        NimbHTTPRequest::setDefaultUserAgentString(QString());
        const QString expected = QStringLiteral("Player %1 (").arg(QLatin1String(bundleVersion) == QLatin1String("3.4")
                                                                      ? QStringLiteral("3.4")
                                                                      : QStringLiteral("3.4 rv:3.4.1"));
        EXPECT_TRUE(NimbHTTPRequest::defaultUserAgentString().startsWith(expected))
            << qPrintable(NimbHTTPRequest::defaultUserAgentString());
    }
    bundle.reload();
    NimbHTTPRequest::setDefaultUserAgentString(QString());
}

TEST(NimbHTTPRequestShared, SessionCookiesReplaceByNameDomainAndPath)
{
    // The cookie list is shared by the process, so the counts below need it empty at the start.
    NimbHTTPRequest::setSessionCookies({});
    NimbHTTPRequest::addSessionCookie({"a", "1", "h", "/"});
    // Same name, domain and path as the first, so value 2 takes the place of 1 at index 0. The
    // third cookie differs only in its path and is added, which makes two.
    NimbHTTPRequest::addSessionCookie({"a", "2", "h", "/"});
    NimbHTTPRequest::addSessionCookie({"a", "3", "h", "/other"});
    const auto cookies = NimbHTTPRequest::sessionCookies();
    ASSERT_EQ(cookies.size(), 2);
    EXPECT_EQ(cookies[0].value, QStringLiteral("2"));
    EXPECT_EQ(cookies[1].path, QStringLiteral("/other"));
    NimbHTTPRequest::setSessionCookies({});
}

TEST(NimbHTTPRequestShared, CookieValuesAreEscapedAndUnescaped)
{
    using namespace CookieValueEncodingAdditions;
    // Non-ASCII text is escaped as its UTF-8 bytes: 中 becomes the three bytes E4 B8 AD.
    EXPECT_EQ(encodedCookieValue(QStringLiteral("a b;c=中")), QStringLiteral("a%20b%3Bc%3D%E4%B8%AD"));
    // Decoding accepts more than encoding writes: a plus sign also turns into a space, though a
    // space is encoded as %20.
    EXPECT_EQ(decodedCookieValue(QStringLiteral("a%20b+c%E4%B8%AD")), QStringLiteral("a b c中"));
    EXPECT_EQ(ValueEncodingAdditions::decodedValue({"n", "x+y", "h", "/"}), QStringLiteral("x y"));
}
