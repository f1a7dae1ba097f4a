// Acting on opened and cancelled push messages against the sample service:
// videos and albums, live channels (only the push's own answer counts),
// activity links from the feedback answer, subscription updates and the
// store page of an update.
#include "Class/Utility/PushMessageController.h"
#include "Class/Utility/ActivityZoneUtility.h"
#include "PromotionPagesRecorder.h"
#include "modules/DataCenter/DataCenter/DataCenter+LiveExtend.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/MessageCenter/MessageCenter/RemoteNotificationManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "routes/endpoints.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runUntil;

QString apnsTestLastPushId()
{
    const auto request = sample::endpoints::lastRequest("/push/callback.json");
    const auto it = request.params.find("pushId");
    return it == request.params.end() ? QString() : QString::fromStdString(it->second);
}

class PushMessageControllerTest : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        sample::endpoints::resetRequests();
        platform::ui::Application::shared().resetForTesting();
        urls = std::make_unique<PromotionURLRecorder>();
        pages->selected = &selectedPage;
        platform::Services::root().install<PromotionPages>(pages);
        controller = std::make_unique<PushMessageController>();
        // Messages opened from outside the client are acted on at once.
        platform::ui::Application::shared().enterBackground();
    }
    void TearDown() override
    {
        controller.reset();
        SampleServiceFixture::TearDown();
        urls.reset();
    }
    static QVariantMap message(int type, const QString& pushId, const QVariantMap& more = {})
    {
        QVariantMap user{{"ptype", type}, {"pushid", pushId}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            user.insert(it.key(), it.value());
        return {{"aps", QVariantMap{{"alert", "消息"}}}, {"usrdefined", user}};
    }
    void open(const QVariantMap& payload)
    {
        RemoteNotificationManager::sharedInstance().didReceiveRemoteNotification(payload);
    }
    // Cancelled from the foreground alert, as the manager announces it.
    void cancel(const QVariantMap& payload)
    {
        const auto msg = RNPushMsg::fromPayload(payload, RNPushMsg::AppStateActive);
        msg->processState = RNPushMsg::ProcessStateCancelled;
        platform::NotificationCenter::defaultCenter().post(
            RNPushMessageDidCancelNotification, &RemoteNotificationManager::sharedInstance(),
            {{RNPushMessageObjectKey, QVariant::fromValue(msg)}});
    }
    bool fedBack(const QString& pushId)
    {
        return runUntil([&] { return apnsTestLastPushId() == pushId; });
    }
    void settle()
    {
        platform::mainthread::drain();
        waitUntilEngineIdle();
        platform::mainthread::drain();
    }

    std::shared_ptr<PromotionPagesRecorder> pages = std::make_shared<PromotionPagesRecorder>();
    std::unique_ptr<PromotionURLRecorder> urls;
    platform::ui::ViewController selectedPage;
    std::unique_ptr<PushMessageController> controller;
};

TEST_F(PushMessageControllerTest, VideosAndAlbums)
{
    open(message(5, "501", {{"cid", 2}, {"aid", 0}, {"vid", 42}}));
    EXPECT_EQ(pages->log, QStringList({"closePopUps", "play aid=0 vid=42 cid=2 type=32 source="}));
    EXPECT_TRUE(fedBack("501"));

    pages->log.clear();
    pages->holdPlayer = true;
    open(message(5, "502", {{"cid", 2}, {"aid", 7}}));
    EXPECT_EQ(pages->log, QStringList({"closePopUps", "closePlayer"}));
    pages->releasePlayer();
    EXPECT_EQ(pages->log.last(), "pushDetail aid=7 vid=0 cid=2 source=1000090001 onSelected=1");
    EXPECT_TRUE(fedBack("502"));

    // Valid with vid 42, but without a category it is only fed back.
    pages->log.clear();
    open(message(5, "503", {{"vid", 42}}));
    EXPECT_TRUE(fedBack("503"));
    EXPECT_TRUE(pages->log.isEmpty());
}

TEST_F(PushMessageControllerTest, LiveChannelTakesOnlyItsOwnAnswer)
{
    open(message(6, "601", {{"ex1", "11"}}));
    ASSERT_NE(controller->liveRequestID(), 0);
    // Another page's live-TV answer arrives first: it is not the push's.
    auto other = std::make_shared<RequestItem>();
    other->requestID = controller->liveRequestID() + 1000;
    auto response = std::make_shared<ResponseItem>(
        other, 0, QVariantMap{{"tvMsg", QVariantMap{{"tvId", 3}, {"name", "别的频道"}}}});
    platform::NotificationCenter::defaultCenter().post(kNotificationGotLiveTVInfo, nullptr,
                                                       {{kResponseItem, QVariant::fromValue(response)}});
    EXPECT_TRUE(pages->log.isEmpty());

    ASSERT_TRUE(runUntil([&] { return !pages->log.isEmpty(); }));
    EXPECT_EQ(pages->log.first(), "closePopUps");
    ASSERT_EQ(pages->log.size(), 2);
    EXPECT_TRUE(pages->log.at(1).startsWith("play aid=")) << pages->log.at(1).toStdString();
    EXPECT_TRUE(pages->log.at(1).endsWith("cid=9002 type=36 source=")) << pages->log.at(1).toStdString();
    ASSERT_TRUE(controller->apnsLiveVideoItem());
    EXPECT_EQ(controller->apnsLiveVideoItem()->tvId, 11);
    EXPECT_EQ(controller->apnsLiveVideoItem()->now, "晚间新闻");
    // The channel of the answer comes with its stream, so the player has something to play.
    EXPECT_EQ(controller->apnsLiveVideoItem()->m3u8Url, QString::fromStdString(service.baseUrl()) + "/live/11/high.m3u8");
    EXPECT_EQ(controller->liveRequestID(), 0);
    EXPECT_TRUE(fedBack("601"));
    EXPECT_EQ(sample::endpoints::lastRequest("/LiveDetail.json").params.find("tvId")->second, "11");
}

TEST_F(PushMessageControllerTest, ActivityLinksFromTheFeedbackAnswer)
{
    struct Case {
        const char* pushId;
        QStringList log;
    };
    const Case cases[] = {
        {"201", {"play aid=5 vid=12 cid=0 type=130 source=0"}},        // "qv:" as a promotion
        {"202", {"closePlayer", "web http://www.example.com/activity/spring.html title="}}, // in-app
        {"203", {}},                                                     // "ftp:" ignored
        {"204", {}},                                                     // "qumavideohd:" ignored
        {"205", {}},                                                     // first item blank
        {"206", {}},                                                     // no link list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushId);
        pages->log.clear();
        open(message(2, c.pushId));
        EXPECT_TRUE(fedBack(c.pushId));
        settle();
        EXPECT_EQ(pages->log, c.log);
        EXPECT_TRUE(urls->own.isEmpty());
        EXPECT_TRUE(urls->outside.isEmpty());
    }
}

TEST_F(PushMessageControllerTest, SubscriptionUpdatesAndCancelledMessages)
{
    open(message(3, "301"));
    EXPECT_EQ(pages->log, QStringList({"closePlayer", "subscriptions fromPush=1"}));
    EXPECT_TRUE(fedBack("301"));

    for (int type : {3, 4}) {
        pages->log.clear();
        const QString id = QString::number(310 + type);
        cancel(message(type, id));
        EXPECT_EQ(pages->log, QStringList({"subscriptions fromPush=0"}));
        EXPECT_TRUE(fedBack(id));
    }
    // Other cancelled types get no feedback and do nothing.
    pages->log.clear();
    for (int type : {1, 2, 5, 6})
        cancel(message(type, QString::number(320 + type), {{"cid", 2}, {"vid", 42}, {"ex1", "11"}}));
    settle();
    EXPECT_TRUE(pages->log.isEmpty());
    EXPECT_EQ(apnsTestLastPushId(), "314");
    EXPECT_EQ(Notifications::sharedInstance()->focusVideoIndex(), -1);
}

TEST_F(PushMessageControllerTest, StorePageOfAnUpdate)
{
    ConfigurationCenter::sharedCenter().setAppVersion("3.4");
    const QString own = RNPushMsg::clientAppleID();
    // Each is fed back (one at a time: answers to requests in flight together
    // may come in any order).
    open(message(1, "101", {{"ex1", "3.10"}}));
    EXPECT_TRUE(fedBack("101"));
    open(message(1, "102", {{"appleid", "123456789"}}));
    EXPECT_TRUE(fedBack("102"));
    // An item id that is not a plain number does not go into the address.
    open(message(1, "103", {{"appleid", "1/../x?y=1"}}));
    EXPECT_TRUE(fedBack("103"));
    EXPECT_EQ(urls->outside, QStringList({"https://apps.example.com/cn/app/id" + own + "?mt=8",
                                          "https://apps.example.com/cn/app/id123456789?mt=8",
                                          "https://apps.example.com/cn/app/id" + own + "?mt=8"}));
    EXPECT_TRUE(pages->log.isEmpty());
}

} // namespace
