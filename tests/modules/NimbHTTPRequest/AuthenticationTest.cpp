/*
 * Runs requests against a scripted server that answers 401 until the right Authorization header
 * arrives, and checks where the credentials come from: the request itself, a delegate that is
 * asked, the session or the keychain. ProtectedServer issues and verifies the challenges and
 * counts those it sends, while CredentialDelegate counts the questions put to it; the tests judge
 * from these counts who was involved. Session credentials are shared by the whole process, so the
 * tests that send requests hold a SessionReset. The last test parses challenge headers without a
 * server.
 */
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbHTTPAuthentication.h"
#include "platform/foundation/Keychain.h"
#include "support/ScriptedHttpServer.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// Asks for credentials: supplies the ones it holds, or cancels.
class CredentialDelegate : public RecordingDelegate {
public:
    QString user;
    QString password;
    bool refuse = false;
    bool hold = false; // leaves the question unanswered
    std::atomic<int> asked{0};
    void authenticationNeededForRequest(NimbHTTPRequest& r) override
    {
        // Counted before hold and refuse are looked at, so a test can wait for a question that is
        // then left unanswered.
        ++asked;
        if (hold)
            return;
        if (refuse) {
            r.cancelAuthentication();
            return;
        }
        // Both values have to be in the request before the retry, which is made with them.
        r.setUsername(user);
        r.setPassword(password);
        r.retryUsingSuppliedCredentials();
    }
    // Adds the authentication question to the operations the recording delegate already answers;
    // the others keep their verdict.
    bool answers(NimbDelegateOperation op) const override
    {
        return op == NimbDelegateOperation::AuthenticationNeeded || RecordingDelegate::answers(op);
    }
};

std::string md5(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

// Returns the value of one parameter of an Authorization header, quoted or bare, or an empty
// string when it is absent. The name goes into the pattern unescaped, so it must hold no special
// characters.
std::string param(const std::string& header, const std::string& name)
{
    // The space or comma before the name keeps a search for nonce from matching the end of cnonce.
    // Group 2 is the inside of a quoted value, group 3 a bare one up to the next comma, as in
    // nc=00000001.
    const QRegularExpression re(QString::fromStdString("[ ,]" + name + "=(\"([^\"]*)\"|([^,]*))"));
    // The added space lets a parameter at the very start of the header match as well.
    const auto m = re.match(QString::fromStdString(" " + header));
    if (!m.hasMatch())
        return {};
    return (m.captured(2).isEmpty() ? m.captured(3) : m.captured(2)).toStdString();
}

// A server protecting everything with Basic ("user"/"secret", realm
// "basic") or Digest (realm "digest"), counting its challenges.
struct ProtectedServer : ScriptedHttpServer {
    std::atomic<int> challenges{0};
    std::string scheme = "Basic";
    // When not empty, this text is sent in place of the challenge that belongs to the scheme.
    std::string challenge = "";

    ProtectedServer()
    {
        // The handler reads scheme and challenge at each request, so a test may set them after
        // construction. It holds a pointer to this object, which must therefore stay where it is.
        setHandler([this](const RecordedRequest& req) {
            ScriptedResponse r;
            if (accepted(req)) {
                r.body = "welcome";
                return r;
            }
            ++challenges;
            r.status = 401;
            r.headers = {{"WWW-Authenticate", challenge.empty() ? defaultChallenge() : challenge}};
            return r;
        });
    }
    std::string defaultChallenge() const
    {
        // The realm, nonce, opaque and qop given here are repeated as constants in accepted(); a
        // change in one place needs the same change in the other.
        return scheme == "Basic" ? "Basic realm=\"basic\""
                                 : "Digest realm=\"digest\", qop=\"auth\", nonce=\"abc123\", opaque=\"op\", algorithm=MD5";
    }
    // Basic is compared as a whole header. For Digest the server computes the response itself from
    // the known password and compares it with the one sent.
    bool accepted(const RecordedRequest& req) const
    {
        const std::string auth = req.header("Authorization");
        if (scheme == "Basic")
            return auth == "Basic " + QByteArray("user:secret").toBase64().toStdString();
        // The uri must equal the request target with its query, so for /area/page?x=1 a client
        // that signs only the path is refused.
        if (auth.rfind("Digest ", 0) != 0 || param(auth, "username") != "user" || param(auth, "opaque") != "op"
            || param(auth, "uri") != req.target)
            return false;
        const std::string ha1 = md5("user:digest:secret");
        const std::string ha2 = md5(req.method + ":" + req.target);
        // The order is that of Digest with qop=auth: HA1, nonce, nc, cnonce, qop, HA2. The counter
        // and cnonce are the client's choice, so they are taken from its header.
        const std::string expected = md5(ha1 + ":abc123:" + param(auth, "nc") + ":" + param(auth, "cnonce") + ":auth:" + ha2);
        return param(auth, "response") == expected;
    }
};

// Clears the session credentials on both sides of a test. Ones left over would go out with a later
// test's first attempt and upset its counts of challenges and questions.
struct SessionReset {
    SessionReset() { NimbHTTPRequest::clearSession(); }
    ~SessionReset() { NimbHTTPRequest::clearSession(); }
};

} // namespace

TEST(NimbHTTPRequestAuthentication, BasicAndDigestAskTheDelegateOnceAndTheNextRequestReusesTheAnswer)
{
    for (const char* scheme : {"Basic", "Digest"}) {
        SCOPED_TRACE(scheme);
        SessionReset reset;
        ProtectedServer server;
        server.scheme = scheme;
        CredentialDelegate d;
        d.user = "user";
        d.password = "secret";
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/area/page?x=1")));
        ASSERT_TRUE(runAsync(request, d));
        EXPECT_EQ(d.count("finished"), 1);
        EXPECT_EQ(request->responseString(), "welcome");
        EXPECT_EQ(d.asked.load(), 1);
        // One challenge means two attempts: the first without credentials is refused, the second
        // with the delegate's answer is accepted.
        EXPECT_EQ(server.challenges.load(), 1);
        EXPECT_EQ(request->authenticationScheme(), QString::fromLatin1(scheme));
        EXPECT_EQ(request->authenticationRealm(), scheme == std::string("Basic") ? "basic" : "digest");

        // Another page of the same server: credentials go with the first
        // attempt, nobody is asked.
        CredentialDelegate again;
        auto next = NimbHTTPRequest::requestWithURL(qurl(server.url("/area/other")));
        ASSERT_TRUE(runAsync(next, again));
        EXPECT_EQ(again.count("finished"), 1);
        EXPECT_EQ(again.asked.load(), 0);
        EXPECT_EQ(server.challenges.load(), 1);
    }
}

TEST(NimbHTTPRequestAuthentication, OwnCredentialsAnswerABasicChallengeAndAreSentUnaskedNextTime)
{
    SessionReset reset;
    ProtectedServer server;
    auto first = NimbHTTPRequest::requestWithURL(qurl(server.url("/own")));
    first->setUsername("user");
    first->setPassword("secret");
    first->startSynchronous();
    EXPECT_FALSE(first->error().isValid());
    // The refused attempt and the repeated one. This is an assertion because the next line indexes
    // the list.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].header("Authorization"), ""); // no scheme known yet

    // No user or password is set on this request, so what it sends can only come from the session.
    auto second = NimbHTTPRequest::requestWithURL(qurl(server.url("/own")));
    second->startSynchronous();
    EXPECT_FALSE(second->error().isValid());
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.challenges.load(), 1);
}

TEST(NimbHTTPRequestAuthentication, AWrongPasswordIsForgottenAndTheRequestWaitsForTheCaller)
{
    SessionReset reset;
    // With a virtual clock the test can pass a minute of platform time without waiting for it.
    testing_support::VirtualTime clock;
    ProtectedServer server;
    CredentialDelegate d;
    d.user = "user";
    d.password = "wrong";
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/w")));
    request->setDelegate(&d);
    request->setTimeOutSeconds(5);
    request->startAsynchronous();
    // The first answer is refused by the server: the delegate is asked again.
    ASSERT_TRUE(testing_support::runUntil([&] { return d.asked.load() >= 2; }))
        << d.asked.load() << " " << request->error().code() << " " << request->error().localizedDescription().toStdString()
        << " challenges " << server.challenges.load() << " events " << d.events.join(",").toStdString();
    // From here on questions stay open. The count is read after this, so the question awaited next
    // is one that gets no answer.
    d.hold = true;
    const int asked = d.asked.load();
    ASSERT_TRUE(testing_support::runUntil([&] { return d.asked.load() > asked; }));
    // A refused password is never kept for the session.
    for (const auto& entry : NimbHTTPRequest::sessionCredentialsStore())
        EXPECT_NE(entry.credentials->value(kCFHTTPAuthenticationPassword).toString(), "wrong");

    // Unanswered, the request waits far past its time-out...
    clock.advance(60);
    // A bound: an end, were the time-out to end it, would be told within it.
    testing_support::runUntil([] { return false; }, 100);
    EXPECT_FALSE(d.ended());
    // ...until the caller gives up.
    request->cancelAuthentication();
    ASSERT_TRUE(testing_support::runUntil([&] { return d.ended() && request->isFinished(); }));
    // Giving up on the question is reported as missing authentication, the same code a synchronous
    // request without credentials ends with.
    EXPECT_EQ(request->error().code(), 3);
    EXPECT_EQ(request->error().localizedDescription(), "Authentication needed");
    // The rounds with the refused password reported no failure of their own; only the final end
    // did.
    EXPECT_EQ(d.count("failed"), 1);
}

TEST(NimbHTTPRequestAuthentication, SynchronousWithoutCredentialsAndUnofferedSchemesFail)
{
    SessionReset reset;
    ProtectedServer server;
    CredentialDelegate d;
    auto sync = NimbHTTPRequest::requestWithURL(qurl(server.url("/s")));
    sync->setDelegate(&d);
    sync->startSynchronous();
    EXPECT_EQ(sync->error().code(), 3);
    // A synchronous request fails at once instead of asking, even though its delegate says it
    // answers such questions.
    EXPECT_EQ(d.asked.load(), 0);

    // NTLM is read but cannot be answered here: with credentials at hand
    // the request fails as credentials that cannot be applied.
    server.challenge = "NTLM";
    auto ntlm = NimbHTTPRequest::requestWithURL(qurl(server.url("/n")));
    ntlm->setUsername("CORP\\user");
    ntlm->setPassword("secret");
    ntlm->startSynchronous();
    // This failure and the one for a missing challenge share code 7, so only the description tells
    // them apart.
    EXPECT_EQ(ntlm->error().code(), 7);
    EXPECT_EQ(ntlm->error().localizedDescription(), "Failed to apply credentials to request");
    EXPECT_EQ(ntlm->authenticationScheme(), "NTLM");

    // A 401 without any challenge cannot be answered at all.
    server.challenge = "";
    server.setHandler([](const RecordedRequest&) {
        ScriptedResponse r;
        r.status = 401;
        return r;
    });
    auto bare = NimbHTTPRequest::requestWithURL(qurl(server.url("/b")));
    bare->startSynchronous();
    EXPECT_EQ(bare->error().code(), 7);
    EXPECT_EQ(bare->error().localizedDescription(), "Failed to get authentication object from response headers");
}

TEST(NimbHTTPRequestAuthentication, KeychainCredentialsOutliveTheSession)
{
    SessionReset reset;
    ProtectedServer server;
    auto first = NimbHTTPRequest::requestWithURL(qurl(server.url("/k")));
    first->setUseKeychainPersistence(true);
    first->setUsername("user");
    first->setPassword("secret");
    first->startSynchronous();
    ASSERT_FALSE(first->error().isValid());
    // An entry is found by host, port, protocol and realm together; the realm is the one the
    // server named in its challenge.
    const auto saved = NimbHTTPRequest::savedCredentialsForHost("127.0.0.1", server.port(), "http", "basic");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->user, "user");

    NimbHTTPRequest::clearSession(); // as if the application started again
    auto later = NimbHTTPRequest::requestWithURL(qurl(server.url("/k")));
    later->setUseKeychainPersistence(true);
    // The session is empty and the request has no credentials of its own, so success proves that
    // the keychain supplied them.
    later->startSynchronous();
    EXPECT_FALSE(later->error().isValid());
    // SessionReset does not remove this entry from the keychain, so the test does it.
    NimbHTTPRequest::removeCredentialsForHost("127.0.0.1", server.port(), "http", "basic");
    EXPECT_FALSE(NimbHTTPRequest::savedCredentialsForHost("127.0.0.1", server.port(), "http", "basic"));
}

TEST(NimbHTTPAuthentication, ChallengesAreParsedAndTheStrongestSchemeIsTaken)
{
    NimbHeaders headers;
    // The comma inside the quoted realm must not be taken for the end of the parameter.
    headers.append("WWW-Authenticate", "Basic realm=\"a, b\"");
    // Digest stands second, so choosing it shows a ranking of schemes and not simply the first one
    // found.
    headers.append("WWW-Authenticate", "Digest realm=\"d\", nonce=\"n\", qop=\"auth,auth-int\"");
    auto auth = NimbHTTPAuthentication::createFromResponse(headers, false);
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->method(), "Digest");
    EXPECT_EQ(auth->realm(), "d");

    NimbHeaders basicOnly;
    basicOnly.set("WWW-Authenticate", "Basic realm=\"a, b\"");
    auth = NimbHTTPAuthentication::createFromResponse(basicOnly, false);
    EXPECT_EQ(auth->realm(), "a, b");
    NimbHeaders out;
    EXPECT_TRUE(auth->apply({{kCFHTTPAuthenticationUsername, "u"}, {kCFHTTPAuthenticationPassword, "p"}}, "GET",
                            QUrl("http://h/"), out));
    // The part after the scheme is the Base64 form of u:p.
    EXPECT_EQ(out.value("Authorization"), "Basic dTpw");
    EXPECT_FALSE(NimbHTTPAuthentication::createFromResponse(NimbHeaders(), false));
}
