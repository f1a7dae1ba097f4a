/*
 * Sends requests through a local forward proxy to a local origin and checks how the proxy is
 * chosen: from the system settings, from a proxy script or from the request itself. The origin
 * answers with the path it saw, and the number of requests recorded by the proxy tells whether it
 * was passed or skipped. System settings are shared by the process, so tests that change them hold
 * a guard that restores them. The last test runs proxy scripts directly, without any server.
 */
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbProxyScript.h"
#include "modules/NimbHTTPRequest/NimbRequestRunQueue.h"
#include "platform/net/ProxySettings.h"
#include "support/ScriptedHttpServer.h"

#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

using platform::net::ProxyConfiguration;
using platform::net::ProxySettings;
using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// An origin server and a small forward proxy in front of it. The proxy
// takes requests in absolute form, passes them on to the origin (whatever
// host they name: everything stays on 127.0.0.1) and answers with the
// origin's answer. With a password set it asks for Basic proxy credentials.
struct ProxiedOrigin {
    ScriptedHttpServer origin;
    ScriptedHttpServer proxy;
    std::string proxyPassword;

    ProxiedOrigin()
    {
        // The answer repeats the path, so a test can tell that its own request got through to the
        // origin.
        origin.setHandler([](const RecordedRequest& req) {
            ScriptedResponse r;
            r.body = "origin saw " + req.target;
            return r;
        });
        proxy.setHandler([this](const RecordedRequest& req) {
            ScriptedResponse r;
            // Worked out anew for each request, so a test can set the password after construction.
            // An empty password leaves the proxy open.
            const std::string expected = "Basic " + QByteArray::fromStdString("proxyuser:" + proxyPassword).toBase64().toStdString();
            if (!proxyPassword.empty() && req.header("Proxy-Authorization") != expected) {
                r.status = 407;
                r.headers = {{"Proxy-Authenticate", "Basic realm=\"proxy\""}};
                return r;
            }
            const QUrl target(QString::fromStdString(req.target));
            httplib::Client client("127.0.0.1", origin.port());
            auto answer = client.Get(target.path(QUrl::FullyEncoded).toStdString());
            // An unreachable origin becomes a 502, so the test sees an HTTP error instead of a
            // hanging request.
            if (!answer) {
                r.status = 502;
                return r;
            }
            r.status = answer->status;
            r.body = answer->body;
            return r;
        });
    }
    QUrl originURL(const std::string& path) const
    {
        // The .test domain is reserved and not found in public DNS. A good answer from this URL
        // therefore means that the request went through the proxy.
        return QUrl(QString::fromStdString("http://origin.test:" + std::to_string(origin.port()) + path));
    }
};

// Restores the settings read from the environment.
struct SettingsReset {
    ~SettingsReset() { ProxySettings::shared().resetToEnvironment(); }
};

} // namespace

TEST(NimbHTTPRequestProxies, TheProxyOfTheSystemSettingsIsUsed)
{
    // Declared first and so destroyed last, also when a failed ASSERT leaves the test early.
    SettingsReset reset;
    ProxiedOrigin net;
    ProxyConfiguration settings;
    settings.httpProxy = QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(net.proxy.port())));
    ProxySettings::shared().setConfiguration(settings);

    auto request = NimbHTTPRequest::requestWithURL(net.originURL("/through/settings"));
    request->startSynchronous();
    EXPECT_FALSE(request->error().isValid()) << request->error().localizedDescription().toStdString();
    EXPECT_EQ(request->responseString(), "origin saw /through/settings");
    EXPECT_EQ(request->proxyHost(), "127.0.0.1");
    EXPECT_EQ(request->proxyPort(), net.proxy.port());
    ASSERT_EQ(net.proxy.requestCount(), 1);
    // A proxy receives the whole URL as its target, where an origin server receives just the path.
    EXPECT_EQ(net.proxy.requests()[0].target, net.originURL("/through/settings").toString().toStdString());

    // A host listed as reached directly skips the proxy.
    settings.noProxy = {"127.0.0.1"};
    ProxySettings::shared().setConfiguration(settings);
    // Uses the origin's own address, as the .test name could not be reached without the proxy. The
    // proxy's count staying at 1 shows that it was skipped.
    auto direct = NimbHTTPRequest::requestWithURL(qurl(net.origin.url("/direct")));
    direct->startSynchronous();
    EXPECT_EQ(direct->responseString(), "origin saw /direct");
    EXPECT_TRUE(direct->proxyHost().isEmpty());
    EXPECT_EQ(net.proxy.requestCount(), 1);

    // Settings that cannot be read fail the request.
    settings.available = false;
    // The no-proxy entry is still in place, yet the request to that same host must fail:
    // unreadable settings outweigh it.
    ProxySettings::shared().setConfiguration(settings);
    auto unknown = NimbHTTPRequest::requestWithURL(qurl(net.origin.url("/unknown")));
    unknown->startSynchronous();
    EXPECT_EQ(unknown->error().code(), 6);
    EXPECT_EQ(unknown->error().localizedDescription(), "Unable to obtain information on proxy servers needed for request");
}

TEST(NimbHTTPRequestProxies, AProxyScriptFromAFileOrOverHTTPPicksTheProxy)
{
    SettingsReset reset;
    ProxiedOrigin net;
    QTemporaryDir dir;
    // Picks the proxy only for .test hosts with /through/ in the URL, so an answer through it also
    // shows that the script received both arguments. %1 takes the proxy's port, which is known
    // only at run time.
    const QString script = QStringLiteral(
        "function FindProxyForURL(url, host) {\n"
        "  if (dnsDomainIs(host, '.test') && shExpMatch(url, '*/through/*')) return 'PROXY 127.0.0.1:%1; DIRECT';\n"
        "  return 'DIRECT';\n"
        "}\n").arg(net.proxy.port());
    const QString path = dir.filePath("proxy.pac");
    {
        // The inner scope closes the file, so the script is written out before a request reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
    }
    ProxyConfiguration settings;
    settings.autoConfigURL = QUrl::fromLocalFile(path);
    ProxySettings::shared().setConfiguration(settings);
    auto fromFile = NimbHTTPRequest::requestWithURL(net.originURL("/through/file"));
    fromFile->startSynchronous();
    EXPECT_EQ(fromFile->responseString(), "origin saw /through/file");
    EXPECT_EQ(net.proxy.requestCount(), 1);

    // The same script served over HTTP, for an asynchronous request: the
    // shared queue is one wider while the script loads.
    ScriptedHttpServer scripts;
    scripts.setHandler([&](const RecordedRequest&) {
        ScriptedResponse r;
        r.body = script.toStdString();
        // The delay keeps the script loading long enough for the widened queue to be observed.
        r.delayMs = 100;
        return r;
    });
    // Removes the file script from the settings, so the request's own script URL is the only
    // source of a proxy.
    ProxySettings::shared().setConfiguration(ProxyConfiguration());
    // Taken before the start and compared with later, so the test does not depend on the queue's
    // configured width.
    const int width = NimbHTTPRequest::sharedQueue().maxConcurrentOperationCount();
    RecordingDelegate d;
    auto overHTTP = NimbHTTPRequest::requestWithURL(net.originURL("/through/http"));
    overHTTP->setPACurl(qurl(scripts.url("/proxy.pac")));
    overHTTP->setDelegate(&d);
    overHTTP->startAsynchronous();
    ASSERT_TRUE(testing_support::runUntil([&] { return scripts.requestCount() == 1; }));
    EXPECT_EQ(NimbHTTPRequest::sharedQueue().maxConcurrentOperationCount(), width + 1);
    ASSERT_TRUE(testing_support::runUntil([&] { return d.ended() && overHTTP->isFinished(); }));
    EXPECT_EQ(overHTTP->responseString(), "origin saw /through/http");
    EXPECT_EQ(NimbHTTPRequest::sharedQueue().maxConcurrentOperationCount(), width);

    // A script URL of another scheme: straight on, without a proxy.
    auto ftp = NimbHTTPRequest::requestWithURL(qurl(net.origin.url("/plain")));
    // The script is not fetched and the request does not fail: it goes directly to the origin.
    ftp->setPACurl(QUrl("ftp://127.0.0.1/proxy.pac"));
    ftp->startSynchronous();
    EXPECT_EQ(ftp->responseString(), "origin saw /plain");
    EXPECT_TRUE(ftp->proxyHost().isEmpty());
}

TEST(NimbHTTPRequestProxies, ProxyCredentialsAnswerA407)
{
    ProxiedOrigin net;
    net.proxyPassword = "pw";
    auto request = NimbHTTPRequest::requestWithURL(net.originURL("/guarded"));
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(net.proxy.port());
    // The first answer to a request without these credentials is a 407. Scheme and realm, checked
    // below, come from its Proxy-Authenticate header.
    request->setProxyUsername("proxyuser");
    request->setProxyPassword("pw");
    request->startSynchronous();
    EXPECT_FALSE(request->error().isValid()) << request->error().localizedDescription().toStdString();
    EXPECT_EQ(request->responseString(), "origin saw /guarded");
    EXPECT_EQ(request->proxyAuthenticationScheme(), "Basic");
    EXPECT_EQ(request->proxyAuthenticationRealm(), "proxy");

    // The next request through that proxy sends them at once.
    const int before = net.proxy.requestCount();
    // Has the same proxy host and port but no credentials of its own, so they must be remembered
    // from the request before.
    auto next = NimbHTTPRequest::requestWithURL(net.originURL("/guarded2"));
    next->setProxyHost("127.0.0.1");
    next->setProxyPort(net.proxy.port());
    next->startSynchronous();
    EXPECT_EQ(next->responseString(), "origin saw /guarded2");
    // One more request, not two: a second 407 round would have been counted as well.
    EXPECT_EQ(net.proxy.requestCount(), before + 1);
}

TEST(NimbProxyScript, HelpersOnlyAndATimeLimit)
{
    const QUrl url("http://www.example.test/a/b.html");
    struct Case {
        const char* body;
        const char* expectedHost; // empty: no proxy
    } cases[] = {
        {"return isInNet('10.1.2.3', '10.0.0.0', '255.0.0.0') ? 'PROXY p1:81' : 'DIRECT';", "p1"},
        {"return isPlainHostName(host) ? 'PROXY bad:1' : 'SOCKS s1:1080';", "s1"},
        {"return localHostOrDomainIs('www', 'www.example.test') && dnsDomainLevels(host) == 2 ? 'PROXY p2' : 'DIRECT';", "p2"},
        {"return dnsResolve('remote.example') === null && myIpAddress() === '127.0.0.1' ? 'PROXY p3:3' : 'DIRECT';", "p3"},
        {"return (typeof Qt === 'undefined' && typeof XMLHttpRequest === 'undefined' && typeof print === 'undefined') ? 'DIRECT' : 'PROXY leak:1';", ""},
        {"return 'DIRECT';", ""},
        {"throw new Error('broken');", ""},
        {"return 42;", ""},
    };
    for (const Case& c : cases) {
        const QString script = QStringLiteral("function FindProxyForURL(url, host) { %1 }").arg(QString::fromLatin1(c.body));
        const auto proxy = NimbProxyScript::proxyForURL(script, url);
        // A null QString equals an empty one, so a missing result matches the empty expectation.
        EXPECT_EQ(proxy ? proxy->host : QString(), QString::fromLatin1(c.expectedHost)) << c.body;
    }
    const auto p1 = NimbProxyScript::proxyForURL("function FindProxyForURL(u, h) { return 'PROXY p1:81'; }", url);
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->port, 81);
    // The script's keyword PROXY comes back as the type "HTTP".
    EXPECT_EQ(p1->type, "HTTP");

    // A script that never ends is stopped at its time limit.
    EXPECT_FALSE(NimbProxyScript::proxyForURL("while (true) {}", url, 200));
    EXPECT_FALSE(NimbProxyScript::proxyForURL("function FindProxyForURL(u, h) { for (;;) {} }", url, 200));
}
