/*
 * Checks that each request setting has a working setter and that copies and HEAD companions carry
 * the right groups of settings. The fields of each group are listed by name once, and comparing
 * two groups yields the names of the fields that agree or differ, so a failure says which setting
 * is wrong. One helper moves every listed setting away from its initial value; the tests then
 * compare that request, its copy or its companion with the initial settings. The last two tests
 * cover when settings may be changed: after the end, but not from another thread during the run.
 */
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>

using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

using Settings = NimbHTTPRequestSettings;

// Every field of a settings group by name. The binding names every field, so
// a group that gains a field stops compiling here until the field is listed
// (and set to a value of its own below).
#define NAMED_FIELDS(Group, ...)                                                                                       \
    auto fields(const Group& s)                                                                                        \
    {                                                                                                                  \
        const auto& [__VA_ARGS__] = s;                                                                                 \
        return std::tie(__VA_ARGS__);                                                                                  \
    }                                                                                                                  \
    QStringList fieldNames(const Group&) { return QStringLiteral(#__VA_ARGS__).remove(' ').split(','); }

NAMED_FIELDS(Settings::Exchange, requestHeaders, requestCookies, useCookiePersistence, allowCompressedResponse,
             useHTTPVersionOne, username, password, domain, proxyUsername, proxyPassword, proxyDomain,
             useKeychainPersistence, useSessionPersistence, shouldPresentAuthenticationDialog,
             shouldPresentProxyAuthenticationDialog, shouldPresentCredentialsBeforeChallenge, proxyHost, proxyPort,
             proxyType, PACurl, timeOutSeconds, numberOfTimesToRetryOnTimeout, shouldUseRFC2616RedirectBehaviour,
             shouldAttemptPersistentConnection, persistentConnectionTimeoutSeconds, validatesSecureCertificate,
             clientCertificateIdentity, clientCertificateKey, clientCertificates)
NAMED_FIELDS(Settings::Handling, downloadDestinationPath, temporaryFileDownloadPath, allowResumeForFileDownloads,
             defaultResponseEncoding, shouldRedirect, authenticationScheme, showAccurateProgress,
             shouldResetUploadProgress, shouldResetDownloadProgress, didStartSelector, didFinishSelector,
             didFailSelector, tag, userInfo)
NAMED_FIELDS(Settings::Local, downloadCache, cachePolicy, cacheStoragePolicy, secondsToCache, userAgent,
             shouldPlusRangeInRequestHeader, shouldCompressRequestBody, shouldWaitToInflateCompressedResponses,
             shouldContinueWhenAppEntersBackground, isPACFileRequest, queuePriority, maximumDownloadSize,
             didReceiveResponseHeadersSelector, willRedirectSelector, didReceiveDataSelector)

template <class Tuple, std::size_t... I>
QStringList namesWhere(bool equal, const Tuple& x, const Tuple& y, const QStringList& names, std::index_sequence<I...>)
{
    // Walks both tuples in step and collects the name of each field whose comparison gives the
    // wanted result. For x = (1, 2), y = (1, 3) and names (a, b), equal true gives a and equal
    // false gives b.
    QStringList found;
    ((bool(std::get<I>(x) == std::get<I>(y)) == equal ? void(found << names[I]) : void()), ...);
    return found;
}

// The fields in which two values of a group agree (equal) or differ.
template <class Group>
QStringList fieldsWhere(bool equal, const Group& x, const Group& y)
{
    // The tuples hold references into x and y and copy nothing, so they are valid only while both
    // groups exist.
    const auto tx = fields(x);
    const auto ty = fields(y);
    return namesWhere(equal, tx, ty, fieldNames(x), std::make_index_sequence<std::tuple_size_v<decltype(tx)>>());
}

// An empty result means that the two groups match in every field, which is how the tests show that
// a group was carried over or left at its initial values.
template <class Group>
QStringList differingFields(const Group& x, const Group& y)
{
    return fieldsWhere(false, x, y);
}

// An empty result means that no field kept its value, which is how the setters are checked.
template <class Group>
QStringList unchangedFields(const Group& x, const Group& y)
{
    return fieldsWhere(true, x, y);
}

// Other operations of a delegate's class, to stand in for the default ones.
class OtherOperations : public NimbHTTPRequestDelegate {
public:
    // These three are new members, not overrides, with the parameters the selector types expect.
    // They have empty bodies because the tests only compare the selectors and never call them.
    void headersArrived(NimbHTTPRequest&, const NimbHeaders&) {}
    void movingTo(NimbHTTPRequest&, const QUrl&) {}
    void bytesArrived(NimbHTTPRequest&, const QByteArray&) {}
};

// Sets every setting through its public setter to a value other than the
// initial one.
void setEverySetting(NimbHTTPRequest& r, NimbCacheDelegate* cache)
{
    // One entry per field in the lists above. A listed field without an entry keeps its initial
    // value and is named by the first test; so is one whose setter writes to another field by
    // mistake. Each value must differ from the initial one, so changing a default can mean
    // choosing a new value here.
    const std::vector<std::function<void()>> setters = {
        // exchange
        [&] { r.addRequestHeader("X-Setting", "1"); },
        [&] { r.setRequestCookies({NimbCookie{"c", "1", "127.0.0.1", "/"}}); },
        [&] { r.setUseCookiePersistence(false); },
        [&] { r.setAllowCompressedResponse(false); },
        [&] { r.setUseHTTPVersionOne(true); },
        [&] { r.setUsername("user"); },
        [&] { r.setPassword("secret"); },
        [&] { r.setDomain("DOMAIN"); },
        [&] { r.setProxyUsername("proxy-user"); },
        [&] { r.setProxyPassword("proxy-secret"); },
        [&] { r.setProxyDomain("PROXY-DOMAIN"); },
        [&] { r.setUseKeychainPersistence(true); },
        [&] { r.setUseSessionPersistence(false); },
        [&] { r.setShouldPresentAuthenticationDialog(true); },
        [&] { r.setShouldPresentProxyAuthenticationDialog(false); },
        [&] { r.setShouldPresentCredentialsBeforeChallenge(false); },
        [&] { r.setProxyHost("127.0.0.1"); },
        [&] { r.setProxyPort(3128); },
        [&] { r.setProxyType("SOCKS"); },
        [&] { r.setPACurl(QUrl("http://127.0.0.1:9/proxy.pac")); },
        [&] { r.setTimeOutSeconds(33); },
        [&] { r.setNumberOfTimesToRetryOnTimeout(2); },
        [&] { r.setShouldUseRFC2616RedirectBehaviour(true); },
        [&] { r.setShouldAttemptPersistentConnection(false); },
        [&] { r.setPersistentConnectionTimeoutSeconds(5); },
        [&] { r.setValidatesSecureCertificate(false); },
        [&] { r.setClientCertificateIdentity("/certs/identity.pem"); },
        [&] { r.setClientCertificateKey("/certs/key.pem"); },
        [&] { r.setClientCertificates({"/certs/intermediate.pem"}); },
        // handling
        [&] { r.setDownloadDestinationPath("/downloads/file"); },
        [&] { r.setTemporaryFileDownloadPath("/downloads/file.part"); },
        [&] { r.setAllowResumeForFileDownloads(true); },
        [&] { r.setDefaultResponseEncoding("UTF-8"); },
        [&] { r.setShouldRedirect(false); },
        [&] { r.setAuthenticationScheme("Basic"); },
        [&] { r.setShowAccurateProgress(false); },
        [&] { r.setShouldResetUploadProgress(false); },
        [&] { r.setShouldResetDownloadProgress(false); },
        [&] { r.setDidStartSelector(&NimbHTTPRequestDelegate::requestRedirected); },
        [&] { r.setDidFinishSelector(&NimbHTTPRequestDelegate::authenticationNeededForRequest); },
        [&] { r.setDidFailSelector(&NimbHTTPRequestDelegate::proxyAuthenticationNeededForRequest); },
        [&] { r.setTag(7); },
        [&] { r.setUserInfo({{"key", "value"}}); },
        // local
        [&] { r.setDownloadCache(cache); },
        [&] { r.setCachePolicy(8); },
        [&] { r.setCacheStoragePolicy(1); },
        [&] { r.setSecondsToCache(600); },
        [&] { r.setUserAgent("agent/1"); },
        [&] { r.setShouldPlusRangeInRequestHeader(true); },
        [&] { r.setShouldCompressRequestBody(true); },
        [&] { r.setShouldWaitToInflateCompressedResponses(false); },
        [&] { r.setShouldContinueWhenAppEntersBackground(true); },
        [&] { r.setIsPACFileRequest(true); },
        [&] { r.setQueuePriority(10); },
        [&] { r.setMaximumDownloadSize(1 << 20); },
        [&] {
            // C++ converts a pointer to a derived class's member into one of the base class only
            // with an explicit cast. Calling it would need a delegate that really is an
            // OtherOperations.
            r.setDidReceiveResponseHeadersSelector(static_cast<NimbHeadersSelector>(&OtherOperations::headersArrived));
        },
        [&] { r.setWillRedirectSelector(static_cast<NimbURLSelector>(&OtherOperations::movingTo)); },
        [&] { r.setDidReceiveDataSelector(static_cast<NimbDataSelector>(&OtherOperations::bytesArrived)); },
    };
    // The closures hold references to this function's parameters, so they are run here and not
    // kept.
    for (const auto& set : setters)
        set();
}

// The requests built on this address are never started, so nothing has to listen there.
const QUrl kAddress("http://127.0.0.1:9/settings");

// A request with every setting changed, next to the settings of an untouched one. The cache is
// declared before the request that points to it, so it is built first and destroyed last.
struct ConfiguredRequest {
    NimbDownloadCache cache;
    NimbHTTPRequest::Ptr request = NimbHTTPRequest::requestWithURL(kAddress);
    // Taken from a second request with the same address, so the address cannot account for any
    // difference between the two.
    Settings initial = NimbHTTPRequest::requestWithURL(kAddress)->settings();
    // The body runs after all members are initialised, so the cache already exists when its
    // address is handed over.
    ConfiguredRequest() { setEverySetting(*request, &cache); }
};

} // namespace

// Also catches two setters that write to the same field, since the field that one of them should
// have changed then stays at its initial value.
TEST(NimbHTTPRequestSettings, EverySetterWritesASettingOfItsOwn)
{
    ConfiguredRequest configured;
    const Settings set = configured.request->settings();
    EXPECT_EQ(unchangedFields(set.exchange, configured.initial.exchange), QStringList());
    EXPECT_EQ(unchangedFields(set.handling, configured.initial.handling), QStringList());
    EXPECT_EQ(unchangedFields(set.local, configured.initial.local), QStringList());
}

TEST(NimbHTTPRequestSettings, CopyCarriesTheExchangeAndHandlingButNotTheLocalSettings)
{
    ConfiguredRequest configured;
    const Settings set = configured.request->settings();
    const Settings copied = configured.request->copy()->settings();
    EXPECT_EQ(differingFields(copied.exchange, set.exchange), QStringList());
    EXPECT_EQ(differingFields(copied.handling, set.handling), QStringList());
    // Compared with the initial settings and not just with the changed ones: the copy's local
    // group must be back at its defaults in every field.
    EXPECT_EQ(differingFields(copied.local, configured.initial.local), QStringList());
}

TEST(NimbHTTPRequestSettings, HeadCompanionCarriesOnlyTheExchangeSettings)
{
    ConfiguredRequest configured;
    const Settings set = configured.request->settings();
    // Unlike a copy, the companion leaves the handling group behind as well, so settings such as
    // the destination path, the selectors and the tag stay with the main request.
    auto head = configured.request->HEADRequest();
    const Settings companion = head->settings();
    EXPECT_EQ(differingFields(companion.exchange, set.exchange), QStringList());
    EXPECT_EQ(differingFields(companion.handling, configured.initial.handling), QStringList());
    EXPECT_EQ(differingFields(companion.local, configured.initial.local), QStringList());
    EXPECT_EQ(head->requestMethod(), QStringLiteral("HEAD"));
    // Compares addresses: the companion points back to this very request, not to a copy of it.
    EXPECT_EQ(head->mainRequest(), configured.request.get());
    EXPECT_EQ(head->delegate(), nullptr);
}

TEST(NimbHTTPRequestSettings, SettingsMayChangeAgainOnceTheRequestEnded)
{
    ScriptedHttpServer server;
    server.enqueue(ScriptedResponse{});
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/done")));
    request->startSynchronous();
    // An ASSERT, because the changes below are only meaningful as a test once the run is over.
    ASSERT_TRUE(request->isFinished());
    request->setTimeOutSeconds(5);
    request->addRequestHeader("X-Later", "1");
    EXPECT_EQ(request->timeOutSeconds(), 5);
    EXPECT_TRUE(request->requestHeaders().contains("X-Later"));
}

TEST(NimbHTTPRequestSettingsDeathTest, ChangingASettingFromAnotherThreadWhileTheRequestRunsStopsTheProgram)
{
#ifdef NIMB_NO_THREAD_CHECKS
    // With the checks compiled out nothing would stop the program, so the test would fail without
    // saying anything about the code. The skip also returns from the test.
    GTEST_SKIP() << "thread checks are off in this build";
#endif
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which matters when threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process. The test passes only if that process dies and its error
    // output matches the text at the end, so a crash for some other reason does not count.
    EXPECT_DEATH(
        {
            // The answer is held back, so the request is still running when
            // the test thread changes its time-out.
            ScriptedHttpServer server;
            ScriptedResponse held;
            held.delayMs = 20000;
            server.enqueue(held);
            auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/held")));
            request->start();
            request->setTimeOutSeconds(1);
        },
        "setTimeOutSeconds was called off the thread");
}
