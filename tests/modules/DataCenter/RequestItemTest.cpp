/*
 * Checks how request items check and fill in their settings, how they are copied and compared, and
 * how response items turn into a dictionary and back. The tests mostly build an item, set its
 * public fields, call a validating method and then read the same fields again, because the
 * defaults are written into the item itself. No test here starts a request. The process-wide
 * device facts, which the paging test changes, are the one piece of shared state, so that test has
 * to put them back.
 */
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "platform/foundation/Device.h"

#include <QObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The counter is captured by pointer, so it must outlive every copy of the returned method,
// including those an item stores.
ResponseMethod noteCall(int* counter)
{
    return [counter](const ResponseItemPtr&) { ++*counter; };
}

TEST(RequestItem, RoutingValidationCases)
{
    // Declared ahead of the items, the owner and the counter are destroyed after them, so no item
    // is left pointing at a dead object.
    QObject owner;
    int calls = 0;

    // needsResponse NO needs no route at all.
    RequestItem fireAndForget;
    fireAndForget.needsResponse = false;
    EXPECT_TRUE(fireAndForget.validateResponseSetting());

    // Nothing to route to.
    RequestItem none(&owner);
    EXPECT_FALSE(none.validate());

    // A default notification name is taken.
    RequestItem byNotification(&owner);
    byNotification.setDefaultResponseSettingWithNotifyName("kNote", {}, {});
    EXPECT_TRUE(byNotification.validate());
    EXPECT_TRUE(byNotification.useNotification);
    EXPECT_EQ(byNotification.notificationName, "kNote");

    // Only an owner and a default succeed operation: the delegate route to the owner.
    RequestItem byDefaultDelegate(&owner);
    byDefaultDelegate.setDefaultResponseSettingWithNotifyName(QString(), noteCall(&calls), {});
    EXPECT_TRUE(byDefaultDelegate.validate());
    EXPECT_TRUE(byDefaultDelegate.useDelegate);
    EXPECT_EQ(byDefaultDelegate.delegateTarget, RequestOwner(&owner));
    ASSERT_TRUE(byDefaultDelegate.succeedMethod);
    // The failed default was passed empty and stays empty; the succeed method is not reused for
    // failures.
    EXPECT_FALSE(byDefaultDelegate.failedMethod);

    // Default operations but no owner to answer.
    RequestItem noOwner;
    // The default succeed method is the same as in the previous case, so the missing owner alone
    // makes the check fail.
    noOwner.setDefaultResponseSettingWithNotifyName(QString(), noteCall(&calls), {});
    EXPECT_FALSE(noOwner.validate());

    // An own notification without a name and without a default.
    RequestItem unnamed(&owner);
    // Setting the flag directly, without setNotificationName, leaves the name empty, and there is
    // no default name to fill it.
    unnamed.useNotification = true;
    EXPECT_FALSE(unnamed.validate());

    // Both routes deliver.
    RequestItem both(&owner);
    both.setNotificationName("mine", &owner);
    both.setDelegateTarget(&owner, noteCall(&calls), noteCall(&calls));
    EXPECT_TRUE(both.validate());
    EXPECT_TRUE(both.useNotification && both.useDelegate);
}

TEST(RequestItem, NetworkAndCacheDefaults)
{
    RequestItem item;
    // An explicit 0 shows that validation replaces it, here with 1.
    item.httpType = 0;
    item.validateNetWorkSetting();
    EXPECT_EQ(item.httpType, 1);
    EXPECT_EQ(item.maxRetryCount, 3);
    EXPECT_EQ(item.timeOutSeconds, 10);

    // Three cases: an untouched item ends with 0 seconds, cache policy 1 without a duration gets
    // 600, and a duration of 30 that was already set is kept.
    RequestItem plain;
    plain.validateCacheSetting();
    EXPECT_EQ(plain.cacheSecond, 0);
    RequestItem cached;
    cached.cachePolicy = 1;
    cached.validateCacheSetting();
    EXPECT_EQ(cached.cacheSecond, 600);
    RequestItem stored;
    stored.needsCacheResponse = true;
    stored.cacheSecond = 30;
    stored.validateCacheSetting();
    EXPECT_EQ(stored.cacheSecond, 30);
}

TEST(RequestItem, PageAndSizeFollowTheIdiom)
{
    auto& facts = platform::Device::current().mutableFacts();
    // The idiom outlives this test, so it is saved here and restored on the last line. The checks
    // use EXPECT, which carries on after a failure; an ASSERT could return early and leave the
    // changed idiom to later tests.
    const auto saved = facts.idiom;
    RequestItem tablet;
    facts.idiom = platform::InterfaceIdiom::Pad;
    tablet.validateWithDefaultPageAndSize();
    EXPECT_EQ(tablet.page, "1");
    EXPECT_EQ(tablet.size, "36");
    RequestItem phone;
    // A page that is already set survives validation, while the unset size still takes the phone
    // default of 20 instead of the tablet's 36.
    phone.page = "3";
    facts.idiom = platform::InterfaceIdiom::Phone;
    phone.validateWithDefaultPageAndSize();
    EXPECT_EQ(phone.page, "3");
    EXPECT_EQ(phone.size, "20");
    facts.idiom = saved;
}

TEST(RequestItem, OrderTypeTexts)
{
    struct Case {
        const char* category;
        int order;
        QString phone, pad, search;
    };
    // The tablet text depends on category as well as order: order 2 gives "4" for category 7, "1"
    // for 16 and "2" for no category, while the phone text is "playNum" for all three. Orders 4
    // and 9 fall back to "uptime" on the phone and give no text on the tablet.
    const Case cases[] = {
        {"7", 1, "uptime", "0", "3"},      {"7", 2, "playNum", "4", "1"}, {"7", 3, "fscore", "3", "4"},
        {"2", 1, "uptime", "3", "3"},      {"16", 2, "playNum", "1", "1"}, {"", 2, "playNum", "2", "1"},
        {"5", 4, "uptime", QString(), "0"}, {"5", 9, "uptime", QString(), QString()},
    };
    for (const auto& c : cases) {
        RequestItem item;
        item.categoryID = c.category;
        item.orderType = c.order;
        // The message prints category and order without a gap, so a failure for category 16 with
        // order 2 reads "162".
        EXPECT_EQ(item.getOrderTypeString_iPhone(), c.phone) << c.category << c.order;
        EXPECT_EQ(item.getOrderTypeString_iPad(), c.pad) << c.category << c.order;
        EXPECT_EQ(item.getOrderTypeStringForSearching_iPad(), c.search) << c.category << c.order;
    }
}

TEST(RequestItem, CopiesKeepClassIdStateAndFields)
{
    QObject owner;
    auto item = UserInputRequestItem::requestItemWithOwner(&owner);
    item->passport = "someone@example";
    item->requestID = 7;
    item->requestState = RequestStateWaiting;
    item->cancelled();
    item->videoID = "42";
    const RequestItemPtr copy = item->copy();
    // The copy comes back as a base pointer, so the cast proves that its real class was kept.
    // ASSERT stops the test here because the next lines dereference the result.
    auto* typed = dynamic_cast<UserInputRequestItem*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->passport, "someone@example");
    EXPECT_EQ(typed->videoID, "42");
    EXPECT_EQ(copy->requestID, 7);
    EXPECT_EQ(int(copy->requestState), int(RequestStateWaiting));
    EXPECT_TRUE(copy->isCancelled);
    // The owner is not duplicated: the copy refers to the same object.
    EXPECT_EQ(copy->owner, RequestOwner(&owner));
    EXPECT_EQ(copy->requestIDString(), "[RequestID: 7]");
    EXPECT_EQ(RequestItem().requestIDString(), "[还未分配Request ID]");
    EXPECT_TRUE(VideoRequestItem().videoID.isEmpty());
}

TEST(RequestItem, SetDelegateTargetReplacesOwner)
{
    QObject first, second;
    RequestItem item(&first);
    // Even with both methods empty, setting a target switches the delegate route on.
    item.setDelegateTarget(&second, {}, {});
    EXPECT_EQ(item.owner, RequestOwner(&second));
    EXPECT_TRUE(item.useDelegate);
}

TEST(RequestItem, ReuseEquality)
{
    QObject a, b;
    auto make = [](QObject* owner, int type) {
        auto item = RequestItem::requestItemWithOwner(owner);
        item->finalUrl = "http://127.0.0.1/x.json";
        item->httpType = type;
        return item;
    };
    QList<RequestItemPtr> waiting{make(&a, 1)};
    // The result is the item already waiting, not the equal one passed in, so a caller can attach
    // to the earlier request.
    EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem(&waiting, make(&a, 1)), waiting.first());
    EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem(&waiting, make(&a, 2)), nullptr);
    EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem(&waiting, make(&b, 1)), nullptr);
    // The list type is spelled out because it cannot be deduced from nullptr. A null list counts
    // as containing nothing.
    EXPECT_EQ(RequestItem::isMutableArrayContainsRequestItem<QList<RequestItemPtr>>(nullptr, make(&a, 1)), nullptr);
}

TEST(RequestItem, ChannelFiltersAndScores)
{
    ChannelRequestItem pad;
    pad.categoryID = "16";
    pad.validateChannelParams_iPad();
    // QString tells empty from null: the tablet filters must be set, though to no text, whereas
    // the phone's year filter becomes "all".
    EXPECT_TRUE(pad.areaFilter.isEmpty() && !pad.areaFilter.isNull());
    EXPECT_TRUE(!pad.ageFliter.isNull() && !pad.commicVideoTypeFliter.isNull());
    EXPECT_EQ(pad.orderType, 1);
    ChannelRequestItem phone;
    phone.validateChannelParams_iPhone();
    EXPECT_EQ(phone.yearFilter, "all");

    UserInputRequestItem vote;
    EXPECT_FALSE(vote.calculateScore());
    vote.userInput = "5";
    vote.categoryID = "7";
    EXPECT_TRUE(vote.calculateScore());
    EXPECT_EQ(vote.checkitemId, 1108);
    EXPECT_EQ(vote.voteID, 92);
    EXPECT_EQ(vote.subType, 1);
    vote.categoryID = "3";
    EXPECT_FALSE(vote.calculateScore());
    // A category that cannot be scored also resets the 1108 left by the previous call, so no stale
    // id remains.
    EXPECT_EQ(vote.checkitemId, 0);
    UserInputRequestItem search;
    search.validateSearchParams();
    EXPECT_EQ(search.orderType, 4);
}

TEST(ResponseItem, TextsAndDictionaryForm)
{
    EXPECT_EQ(requestReturnCodeDescription(-8), "验证失败");
    EXPECT_EQ(requestReturnCodeDescription(404), "找不到服务：404");
    // A code without a text of its own yields just its number.
    EXPECT_EQ(requestReturnCodeDescription(418), "418");
    EXPECT_EQ(requestStateDescription(12), "请求完成");

    auto request = std::make_shared<RequestItem>();
    request->finalUrl = "http://127.0.0.1/a.json";
    ResponseItem answer(request, -500, QStringLiteral("raw"));
    answer.oriResponseString = "raw";
    answer.date = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    const QVariantMap dict = answer.toDictionary();
    const auto back = ResponseItem::initFromDictionary(dict);
    EXPECT_EQ(back->returnCode, -500);
    EXPECT_EQ(back->requestItem->finalUrl, request->finalUrl);
    EXPECT_EQ(back->oriResponseString, "raw");
    EXPECT_EQ(back->date, answer.date);
    // Without response data the key is left out of the dictionary altogether.
    EXPECT_FALSE(ResponseItem(request, 0, {}).toDictionary().contains("responseString"));
    EXPECT_TRUE(answer.toDebugString().contains("请求成功但服务器数据异常"));

    EXPECT_EQ(answer.responseString(), "raw");
    EXPECT_FALSE(answer.hasResponseDictionary());
    // With a dictionary as data the text form is null, so callers can tell the two kinds of answer
    // apart.
    ResponseItem dictAnswer(request, 0, QVariantMap{{"a", 1}});
    EXPECT_TRUE(dictAnswer.hasResponseDictionary());
    EXPECT_TRUE(dictAnswer.responseString().isNull());
}

} // namespace
