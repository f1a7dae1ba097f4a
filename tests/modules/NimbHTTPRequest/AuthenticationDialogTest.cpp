// The credentials dialog on real views: one dialog per protection space,
// login retrying every waiting request of that space, cancel failing them,
// against local servers on the virtual clock.
#include "RequestTestSupport.h"

#include "modules/NimbHTTPRequest/NimbAuthenticationDialog.h"

#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedHttpServer.h"

#include <memory>

using namespace platform::ui;
using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {
// Everything behind Basic "user" / "secret" in the realm "vip".
struct BasicServer : ScriptedHttpServer {
    // Answers 401 with the realm until the exact Authorization header arrives, then echoes the
    // path. The echo lets a test see that each request got its own answer after the login.
    BasicServer()
    {
        setHandler([](const RecordedRequest& req) {
            ScriptedResponse r;
            if (req.header("Authorization") == "Basic " + QByteArray("user:secret").toBase64().toStdString()) {
                r.body = "welcome " + req.target;
                return r;
            }
            r.status = 401;
            r.headers = {{"WWW-Authenticate", "Basic realm=\"vip\""}};
            return r;
        });
    }
};

class AuthenticationDialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Credentials kept for the session would let a request through without any dialog, so the
        // session is emptied both before and after each test.
        NimbHTTPRequest::clearSession();
        NimbAuthenticationDialog::install();
    }
    void TearDown() override
    {
        // Removes the presenter set by install, so requests in later tests do not open dialogs.
        NimbHTTPRequest::setAuthenticationDialogPresenter({});
        NimbHTTPRequest::clearSession();
        UiTest::TearDown();
    }
    struct Pending {
        NimbHTTPRequest::Ptr request;
        // Held by pointer because the request keeps the raw address given to setDelegate: moving a
        // Pending into a vector moves the pointer but leaves the delegate where it is.
        std::unique_ptr<RecordingDelegate> delegate = std::make_unique<RecordingDelegate>();
    };
    Pending start(ScriptedHttpServer& server, const std::string& path)
    {
        Pending p;
        p.request = NimbHTTPRequest::requestWithURL(qurl(server.url(path)));
        p.request->setShouldPresentAuthenticationDialog(true);
        p.request->setDelegate(p.delegate.get());
        p.request->startAsynchronous();
        return p;
    }
    // The assertion guards against a field the dialog does not have, but it returns from this
    // helper alone; the calling test goes on.
    void type(TextField* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->setText(text);
    }
};
} // namespace

TEST_F(AuthenticationDialogTest, OneDialogAndLoginRetriesEveryRequestOfTheSameSpace)
{
    BasicServer server;
    std::vector<Pending> requests;
    for (const char* path : {"/a", "/b", "/c"})
        requests.push_back(start(server, path));
    // Three requests are refused, one opens the dialog and two queue behind it. Waiting for both
    // conditions makes sure the login below finds all three.
    ASSERT_TRUE(testing_support::runUntil([] {
        return NimbAuthenticationDialog::currentDialog() && NimbAuthenticationDialog::waitingRequests().size() == 2;
    }));
    NimbAuthenticationDialog* dialog = NimbAuthenticationDialog::currentDialog();
    time.advance(0.5);
    EXPECT_EQ(dialog->type(), NimbAuthenticationDialog::ServerCredentials);
    EXPECT_FALSE(dialog->showsDomain());
    EXPECT_EQ(dialog->footerText(), NimbAuthenticationDialog::kClearFooter);  // Basic over plain HTTP
    // Counts the request shown in the dialog together with the two waiting, since they share
    // server and realm.
    EXPECT_EQ(dialog->requestsRequiringTheseCredentials().size(), 3u);
    EXPECT_TRUE(dialog->usernameField()->isFirstResponder());

    type(dialog->usernameField(), "user");
    type(dialog->passwordField(), "secret");
    dialog->loginWithCredentialsFromDialog();
    for (auto& p : requests)
        ASSERT_TRUE(testing_support::runUntil([&] { return p.delegate->ended(); }));
    for (auto& p : requests) {
        EXPECT_EQ(p.delegate->count("finished"), 1);
        // Each body names its own path, so an answer delivered to the wrong request would be
        // noticed.
        EXPECT_EQ(p.request->responseString(), "welcome " + p.request->url().path());
        EXPECT_EQ(p.request->password(), "secret");
    }
    EXPECT_TRUE(NimbAuthenticationDialog::waitingRequests().empty());
    // The dialog stays current for a while after the login. A second of virtual time and a round
    // of events have to pass before currentDialog is null.
    time.advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(NimbAuthenticationDialog::currentDialog(), nullptr);
}

TEST_F(AuthenticationDialogTest, CancelFailsItsSpaceAndTheNextSpaceGetsItsOwnDialog)
{
    BasicServer first, second;  // two ports: two protection spaces
    Pending a = start(first, "/x");
    ASSERT_TRUE(testing_support::runUntil([] { return NimbAuthenticationDialog::currentDialog() != nullptr; }));
    // Started after the first dialog is up, so it has to queue although it belongs to another
    // space.
    Pending b = start(second, "/y");
    ASSERT_TRUE(testing_support::runUntil([] { return NimbAuthenticationDialog::waitingRequests().size() == 1; }));
    NimbAuthenticationDialog* dialog = NimbAuthenticationDialog::currentDialog();
    // The realm is "vip" on both servers, yet the waiting request is not counted: the port
    // separates the spaces.
    EXPECT_EQ(dialog->requestsRequiringTheseCredentials().size(), 1u);
    dialog->cancelAuthenticationFromDialog();
    ASSERT_TRUE(testing_support::runUntil([&] { return a.delegate->ended(); }));
    EXPECT_EQ(a.delegate->count("failed"), 1);
    // The cancel must fail the first space alone; the queued request goes on waiting for its own
    // dialog.
    EXPECT_FALSE(b.delegate->ended());

    time.advance(1);
    ASSERT_TRUE(testing_support::runUntil([&] {
        QCoreApplication::processEvents();
        // Checking for any dialog would not do, as the first may still be current; comparing the
        // request tells that the second has taken its place.
        return NimbAuthenticationDialog::currentDialog() && NimbAuthenticationDialog::currentDialog()->request() == b.request;
    }));
    EXPECT_TRUE(NimbAuthenticationDialog::waitingRequests().empty());
    NimbAuthenticationDialog* next = NimbAuthenticationDialog::currentDialog();
    type(next->usernameField(), "user");
    type(next->passwordField(), "secret");
    next->loginWithCredentialsFromDialog();
    ASSERT_TRUE(testing_support::runUntil([&] { return b.delegate->ended(); }));
    EXPECT_EQ(b.request->responseString(), "welcome /y");
}

TEST_F(AuthenticationDialogTest, FootersAndTheNtlmProxyDomain)
{
    struct Case { const char* url; const char* scheme; QString footer; };
    // The clear-text footer depends on scheme and transport together: Basic over plain HTTP gets
    // it, while HTTPS or Digest gets the secure one.
    const Case cases[] = {
        {"https://secure.invalid/", "Basic", NimbAuthenticationDialog::kSecureFooter},
        {"http://plain.invalid/", "Basic", NimbAuthenticationDialog::kClearFooter},
        {"http://plain.invalid/", "Digest", NimbAuthenticationDialog::kSecureFooter},
    };
    for (const auto& c : cases) {
        auto request = NimbHTTPRequest::requestWithURL(QUrl(c.url));
        request->setAuthenticationScheme(c.scheme);
        // The request is never started; the dialog is presented directly, so these cases need no
        // server.
        NimbAuthenticationDialog::presentAuthenticationDialogForRequest(request);
        NimbAuthenticationDialog* dialog = NimbAuthenticationDialog::currentDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->footerText(), c.footer) << c.url << " " << c.scheme;
        NimbAuthenticationDialog::dismissCurrent();
        // The dismissed dialog must be gone before the next round, otherwise the next request
        // would queue behind it and the footer read would be the old one.
        time.advance(1);
        QCoreApplication::processEvents();
        ASSERT_EQ(NimbAuthenticationDialog::currentDialog(), nullptr);
    }

    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest&) { return ScriptedResponse{200, "OK", {}, "ok"}; });
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/p")));
    request->setAuthenticationNeeded(2);
    request->setProxyHost("proxy.invalid");
    request->setProxyAuthenticationScheme("NTLM");
    NimbAuthenticationDialog::presentAuthenticationDialogForRequest(request);
    NimbAuthenticationDialog* dialog = NimbAuthenticationDialog::currentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->type(), NimbAuthenticationDialog::ProxyCredentials);
    // NTLM brings a domain field, which the Basic dialog of the first test does not show.
    ASSERT_NE(dialog->domainField(), nullptr);
    type(dialog->usernameField(), "corp-user");
    type(dialog->domainField(), "CORP");
    dialog->loginWithCredentialsFromDialog();  // the password stays empty
    EXPECT_EQ(request->proxyUsername(), "corp-user");
    EXPECT_EQ(request->proxyDomain(), "CORP");
    // An untouched password field must give an empty string, not a null one: the pair of checks
    // keeps "entered as empty" apart from "not given".
    EXPECT_FALSE(request->proxyPassword().isNull());
    EXPECT_TRUE(request->proxyPassword().isEmpty());
    // Logging in sets the request going again. It gets up to 2000 ms to end before the local
    // server is destroyed; whether it succeeded is not checked.
    testing_support::runUntil([&] { return request->isFinished(); }, 2000);
}
