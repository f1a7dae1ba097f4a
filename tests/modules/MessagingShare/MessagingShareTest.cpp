// The messaging-app share: what reaches the messaging app (limits, scene,
// thumbnail rules over a local server), the results given before anything
// is sent, the mapping of the app's answer codes as they come back through
// the open-URL notification, cancelling, and who opened the client.
#include "modules/MessagingShare/MessagingShare/MessagingShare.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The messaging app and its share interface do not exist on this platform:
// this double stands in for them, records what it is handed and answers
// with the code carried by the returning address ("...?code=-2").
class MessagingAppDouble : public MessagingApp {
public:
    bool isApiSupported() const override { return supported; }
    // The id is recorded even when the registration is refused, and the accepts flag decides the
    // answer.
    bool registerApp(const QString& appId) override
    {
        registered = appId;
        return accepts;
    }
    // Accepting a request says nothing about its outcome: the result arrives later through
    // handleOpenURL, as it does when the user returns from the app.
    bool sendRequest(const MessagingVideoMessage& request) override
    {
        sent.append(request);
        return true;
    }
    // Answers before returning, so a test can check results right after posting the address. A
    // missing or unreadable code becomes 0 through toInt, which counts as sent; test addresses
    // therefore need a proper code.
    bool handleOpenURL(const QUrl& url, MessagingAppAnswerReceiver* receiver) override
    {
        receiver->messagingAppDidAnswer(QUrlQuery(url).queryItemValue(QStringLiteral("code")).toInt());
        return true;
    }
    bool supported = true;
    bool accepts = true;
    QString registered;
    QList<MessagingVideoMessage> sent;
};

// Keeps the results in order instead of only the latest, so that a repeated or an unexpected
// result fails a comparison.
struct MessagingShareResults : MessagingShareDelegate {
    void shareDidFinished(MessagingShareResult result) override { results.append(result); }
    QList<MessagingShareResult> results;
};

class MessagingShareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The monitor is shared by the whole process. It is set here and again in TearDown,
        // because a test may leave it at NotReachable.
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::Services::root().install<MessagingApp>(app);
        // Recognisable bytes: finding them in a sent message proves that the fallback picture was
        // used.
        share.setDefaultThumbData(QByteArray("default thumbnail"));
    }
    void TearDown() override { platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi); }
    // The defaults describe a share that succeeds, with type 0 going to a chat; a test passes just
    // the arguments it varies.
    void shareVideo(const QString& thumb, const QString& title = QStringLiteral("Harbour Watch"),
                    const QString& description = QStringLiteral("Episode 1"),
                    const QString& video = QStringLiteral("http://example.com/v/1.html"), int type = 0)
    {
        share.shareToWeiXin(QStringLiteral("qm5a1c0d3e9b7f2468"), thumb, title, description, video, type);
    }
    QString thumbUrl(const std::string& path) const { return QString::fromStdString(server.url(path)); }

    std::shared_ptr<MessagingAppDouble> app = std::make_shared<MessagingAppDouble>();
    MessagingShareResults delegate;
    // Takes the address of delegate, which must be declared before it: members are destroyed in
    // reverse order, so the delegate outlives the wrapper.
    MessagingShare share{&delegate};
    testing_support::ScriptedHttpServer server;
};

TEST_F(MessagingShareTest, ResultsGivenBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        platform::NetworkStatus network;
        bool supported;
        bool accepts;
        QString video;
        MessagingShareResult result;
    };
    // Each row breaks one condition and keeps the others good. A refused id is reported as
    // NotInstalled, the same as an absent app, so callers cannot tell the two apart.
    const Case cases[] = {
        {"no network", platform::NotReachable, true, true, "http://v/1", MessagingShareResult::NoNetwork},
        {"no messaging app", platform::ReachableViaWiFi, false, true, "http://v/1", MessagingShareResult::NotInstalled},
        {"id refused", platform::ReachableViaWiFi, true, false, "http://v/1", MessagingShareResult::NotInstalled},
        {"no video address", platform::ReachableViaWiFi, true, true, QString(), MessagingShareResult::NoVideoAddress},
    };
    for (const Case& c : cases) {
        platform::NetworkMonitor::shared().setStatus(c.network);
        app->supported = c.supported;
        app->accepts = c.accepts;
        delegate.results.clear();
        shareVideo(QString(), QStringLiteral("t"), QStringLiteral("d"), c.video);
        // Compared straight after the call, since these results are given synchronously, and as a
        // whole list, so exactly one result must come.
        EXPECT_EQ(delegate.results, QList<MessagingShareResult>{c.result}) << c.name;
    }
    // The list is not cleared inside the loop, so this covers all four cases at once.
    EXPECT_TRUE(app->sent.isEmpty());
    // The product's own default: a device without the messaging app.
    platform::Services::root().install<MessagingApp>(std::make_shared<MessagingApp>());
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    delegate.results.clear();
    shareVideo(QString());
    EXPECT_EQ(delegate.results, QList<MessagingShareResult>{MessagingShareResult::NotInstalled});
}

TEST_F(MessagingShareTest, TheMessageIsCutToItsLimitsAndGoesToTheScene)
{
    struct Case {
        int title;
        int description;
        int type;
        int sentTitle;
        int sentDescription;
        MessagingScene scene;
    };
    // The first row is cut from 600 to 512 and from 1100 to 1024, the second sits exactly on both
    // limits and must pass whole, and the third is short. Type 0 is the chat; 1 and 5 both go to
    // Moments.
    const Case cases[] = {
        {600, 1100, 0, 512, 1024, MessagingScene::Chat},
        {512, 1024, 1, 512, 1024, MessagingScene::Moments},
        {10, 20, 5, 10, 20, MessagingScene::Moments},
    };
    for (const Case& c : cases) {
        app->sent.clear();
        // With an empty thumbnail address nothing is downloaded, so the message is already with
        // the app when the next line counts it.
        shareVideo(QString(), QString(c.title, QLatin1Char('t')), QString(c.description, QLatin1Char('d')),
                   QStringLiteral("http://example.com/v/1.html"), c.type);
        ASSERT_EQ(app->sent.size(), 1);
        const MessagingVideoMessage& m = app->sent.first();
        EXPECT_EQ(m.title.size(), c.sentTitle);
        EXPECT_EQ(m.description.size(), c.sentDescription);
        EXPECT_EQ(m.scene, c.scene);
        EXPECT_FALSE(m.textOnly);
        EXPECT_EQ(m.videoUrl, QStringLiteral("http://example.com/v/1.html"));
        EXPECT_EQ(m.thumbData, QByteArray("default thumbnail"));
    }
    EXPECT_EQ(app->registered, QStringLiteral("qm5a1c0d3e9b7f2468"));
    EXPECT_TRUE(delegate.results.isEmpty()); // the answer comes later
}

TEST_F(MessagingShareTest, ADownloadedThumbnailIsUsedUpTo30000Bytes)
{
    // One text exactly at the limit and one a single byte over it, so an off-by-one in the
    // comparison shows. The different letters keep the two bodies apart.
    const std::string exact(30000, 'a');
    const std::string over(30001, 'b');
    server.setHandler([&](const testing_support::RecordedRequest& r) {
        testing_support::ScriptedResponse answer;
        if (r.target == "/exact.png")
            answer.body = exact;
        else if (r.target == "/over.png")
            answer.body = over;
        else
            answer.status = 404;
        return answer;
    });
    struct Case {
        const char* path;
        QByteArray thumb;
    };
    // Too large a picture and a 404 end the same way: the share still goes out, with the default
    // thumbnail in place of the downloaded one.
    const Case cases[] = {
        {"/exact.png", QByteArray::fromStdString(exact)},
        {"/over.png", QByteArray("default thumbnail")},
        {"/missing.png", QByteArray("default thumbnail")},
    };
    for (const Case& c : cases) {
        app->sent.clear();
        shareVideo(thumbUrl(c.path));
        // The call returns while the download is pending, and the message is handed to the app
        // after it ends; hence the wait below.
        EXPECT_FALSE(share.isVideoImgDownlaodingFinish());
        ASSERT_TRUE(testing_support::runUntil([&] { return !app->sent.isEmpty(); }, 8000)) << c.path;
        EXPECT_TRUE(share.isVideoImgDownlaodingFinish());
        EXPECT_EQ(app->sent.first().thumbData, c.thumb) << c.path;
    }
}

TEST_F(MessagingShareTest, TheAppsAnswerCodesBecomeResults)
{
    // 0 and -1 to -5 have results of their own. -6 and 3 stand for codes outside that range,
    // negative and positive, and fall back to GeneralError, the result of -1.
    const std::pair<int, MessagingShareResult> cases[] = {
        {0, MessagingShareResult::Sent},          {-1, MessagingShareResult::GeneralError},
        {-2, MessagingShareResult::UserCancelled}, {-3, MessagingShareResult::SendFailed},
        {-4, MessagingShareResult::AuthDenied},    {-5, MessagingShareResult::Unsupported},
        {-6, MessagingShareResult::GeneralError},  {3, MessagingShareResult::GeneralError},
    };
    MessagingShareResults second;
    // A second wrapper with its own delegate, alive during the whole loop, shows that an answer is
    // not bound to the wrapper that shared.
    MessagingShare other(&second);
    for (const auto& [code, result] : cases) {
        delegate.results.clear();
        second.results.clear();
        // Follows the way back from the app: the posted address reaches the wrapper, which hands
        // it to the double, and the double answers with its code. "code=-2" thus ends as
        // UserCancelled in the delegate.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kWeiXinHandleOpenUrlNotification), nullptr,
            {{QString::fromLatin1(kWeiXinShareAppURLKey), QUrl(QStringLiteral("qm5a1c://share?code=%1").arg(code))}});
        EXPECT_EQ(delegate.results, QList<MessagingShareResult>{result}) << code;
        EXPECT_EQ(second.results, QList<MessagingShareResult>{result}) << code; // every living wrapper hears it
    }
}

TEST_F(MessagingShareTest, CancellingSaysWhetherADownloadWasStopped)
{
    // Cancelling with nothing under way still reports, with a result of its own.
    share.cancelShare();
    EXPECT_EQ(delegate.results, QList<MessagingShareResult>{MessagingShareResult::CancelledIdle});
    testing_support::ScriptedResponse slow;
    slow.body = "late";
    // Holds the answer back for 500 ms, so the cancel below surely meets an unfinished download.
    slow.delayMs = 500;
    server.enqueue(slow);
    delegate.results.clear();
    shareVideo(thumbUrl("/slow.png"));
    share.cancelShare();
    EXPECT_EQ(delegate.results, QList<MessagingShareResult>{MessagingShareResult::CancelledWhileDownloading});
    // The cancel must also reset the download flag, and nothing may have reached the app.
    EXPECT_TRUE(share.isVideoImgDownlaodingFinish());
    EXPECT_TRUE(app->sent.isEmpty());
}

TEST_F(MessagingShareTest, OnlyTheMessagingAppCountsAsItsOpener)
{
    // An absent opener, another application's identifier and a value that is no string must all be
    // refused without failing; the exact identifier at the end is accepted.
    EXPECT_FALSE(MessagingShare::isOpendByWeiXin(QVariant()));
    EXPECT_FALSE(MessagingShare::isOpendByWeiXin(QStringLiteral("com.example.reader")));
    EXPECT_FALSE(MessagingShare::isOpendByWeiXin(QVariant(42)));
    EXPECT_TRUE(MessagingShare::isOpendByWeiXin(QStringLiteral("com.tencent.xin")));
}

} // namespace
