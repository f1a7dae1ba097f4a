// Reading push payloads and deciding which messages are valid.
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/MessageCenter/MessageCenter/RNPushMsg.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

namespace {

// An invalid alert leaves out "aps" altogether, and with it the badge; an empty user map leaves
// out "usrdefined". The tables use this to build payloads with missing parts.
QVariantMap rnPushTestPayload(const QVariant& alert, const QVariantMap& user)
{
    QVariantMap payload;
    if (alert.isValid())
        payload.insert("aps", QVariantMap{{"alert", alert}, {"badge", 3}});
    if (!user.isEmpty())
        payload.insert("usrdefined", user);
    return payload;
}

class RNPushMsgTest : public ::testing::Test {
protected:
    // Version 3.4 is what the type 1 rows are measured against: 3.10 and 3.4.1 are newer, 3.3.9 is
    // older.
    void SetUp() override { ConfigurationCenter::sharedCenter().setAppVersion("3.4"); }
    // The version and the edition set by a test live in the shared configuration, so it is loaded
    // again after each one.
    void TearDown() override { ConfigurationCenter::sharedCenter().load(); }
};

TEST_F(RNPushMsgTest, ReadsThePayload)
{
    // Numbers come as text, integers and doubles on purpose: the reader has to accept "2", 881 and
    // 5.0 alike.
    const auto msg = RNPushMsg::fromPayload(
        rnPushTestPayload(QVariantMap{{"body", "新剧上线"}, {"action-loc-key", "去看看"}},
                          {{"ptype", "2"}, {"pushid", 881}, {"cid", "2"}, {"aid", 5.0}, {"vid", "x"}, {"ex1", 31}}),
        RNPushMsg::AppStateBackground);
    EXPECT_EQ(msg->alertMsg, "新剧上线");
    EXPECT_EQ(msg->actionLabel, "去看看");
    EXPECT_EQ(msg->badgeNum, 3);
    EXPECT_EQ(msg->pushType, 2);
    EXPECT_TRUE(msg->needsDetail);
    EXPECT_EQ(msg->pushID, "881");
    EXPECT_EQ(msg->cid, 2);
    EXPECT_EQ(msg->aid, 5);
    // Text that is no number reads as 0, the same as a missing id.
    EXPECT_EQ(msg->vid, 0);
    EXPECT_EQ(msg->ex1, "31");
    EXPECT_EQ(msg->appState, RNPushMsg::AppStateBackground);
    EXPECT_EQ(msg->processState, RNPushMsg::ProcessStateNone);
    // Without "appleid" the client's own item id.
    EXPECT_EQ(msg->appleID, platform::Bundle::main().stringForInfoDictionaryKey("appid_iPad"));
    EXPECT_FALSE(msg->appleID.isEmpty());

    const auto plain = RNPushMsg::fromPayload(rnPushTestPayload("更新", {{"ptype", 3}}), RNPushMsg::AppStateActive);
    EXPECT_EQ(plain->alertMsg, "更新");
    // A null string tells a missing label from one that was sent empty.
    EXPECT_TRUE(plain->actionLabel.isNull());
    EXPECT_FALSE(plain->needsDetail);

    // "aps" and "usrdefined" that are no dictionaries are ignored.
    const auto odd = RNPushMsg::fromPayload({{"aps", "text"}, {"usrdefined", QVariantList{1}}}, 3);
    // A payload of the wrong shape still yields a message, with a null text and type 0, not a null
    // pointer.
    EXPECT_TRUE(odd->alertMsg.isNull());
    EXPECT_EQ(odd->pushType, 0);

    // A launching message comes under the launch options' key, in state 1.
    const auto launching = RNPushMsg::initWithLaunchOptions(
        {{platform::ui::UIApplicationLaunchOptionsRemoteNotificationKey,
          rnPushTestPayload("直播", {{"ptype", 6}, {"pushid", "9"}, {"ex1", "11"}})}});
    // The caller passes no state here; initWithLaunchOptions sets it.
    EXPECT_EQ(launching->appState, RNPushMsg::AppStateLaunching);
    EXPECT_EQ(launching->ex1, "11");
}

TEST_F(RNPushMsgTest, ValidityTable)
{
    // A payload that names the client's own id must be judged like one without "appleid", so the
    // id is read from the client and not written out.
    const QString own = RNPushMsg::clientAppleID();
    struct Case {
        const char* name;
        QVariant alert;
        QVariantMap user;
        bool valid;
    };
    // Type 5 needs no alert and no push id, but a vid, or a cid together with an aid; cid 1300
    // with only an aid is refused. The other accepted types need both a text that is not blank and
    // a push id. Type 6 also needs an ex1 other than 0, and type 1 for this client an ex1 above
    // the running version. Types 7 and 8 fail even with text and push id present.
    const Case cases[] = {
        {"type 5, vid 7, no alert text", QVariant(), {{"ptype", 5}, {"vid", 7}}, true},
        {"type 5, cid 1300, aid 5, vid 0", "a", {{"ptype", 5}, {"cid", 1300}, {"aid", 5}, {"pushid", "1"}}, false},
        {"type 5, cid 9001, vid 3", "a", {{"ptype", 5}, {"cid", 9001}, {"vid", 3}}, true},
        {"type 5, cid 2, aid 5", QVariant(), {{"ptype", 5}, {"cid", 2}, {"aid", 5}}, true},
        {"type 5, cid 0, aid 5", "a", {{"ptype", 5}, {"aid", 5}, {"pushid", "1"}}, false},
        {"type 6, ex1 0", "a", {{"ptype", 6}, {"pushid", "1"}, {"ex1", "0"}}, false},
        {"type 6, no ex1", "a", {{"ptype", 6}, {"pushid", "1"}}, false},
        {"type 6, ex1 11", "a", {{"ptype", 6}, {"pushid", "1"}, {"ex1", "11"}}, true},
        {"no usrdefined", "a", {}, false},
        {"blank body", QVariantMap{{"body", " \n\t"}}, {{"ptype", 3}, {"pushid", "1"}}, false},
        {"type 3 without push id", "a", {{"ptype", 3}}, false},
        {"type 4", "a", {{"ptype", 4}, {"pushid", "1"}}, true},
        {"type 2", QVariantMap{{"body", "活动"}}, {{"ptype", 2}, {"pushid", "1"}}, true},
        // Versions compare as numbers: 3.10 is newer than 3.4.
        {"type 1 for the client, 3.10 over 3.4", "a", {{"ptype", 1}, {"pushid", "1"}, {"ex1", "3.10"}}, true},
        {"type 1 for the client, own id given", "a",
         {{"ptype", 1}, {"pushid", "1"}, {"appleid", own}, {"ex1", "3.4.1"}}, true},
        {"type 1 for the client, same version", "a", {{"ptype", 1}, {"pushid", "1"}, {"ex1", "3.4"}}, false},
        {"type 1 for the client, older", "a", {{"ptype", 1}, {"pushid", "1"}, {"ex1", "3.3.9"}}, false},
        {"type 1 for the client, blank ex1", "a", {{"ptype", 1}, {"pushid", "1"}, {"ex1", " "}}, false},
        {"type 1 for the client, newer but no push id", "a", {{"ptype", 1}, {"ex1", "4.0"}}, false},
        {"type 1 of another item", "a", {{"ptype", 1}, {"pushid", "1"}, {"appleid", "123456789"}}, true},
        {"type 1 of another item without alert", QVariant(), {{"ptype", 1}, {"pushid", "1"}, {"appleid", "123456789"}},
         false},
        {"type 7", "a", {{"ptype", 7}, {"pushid", "1"}}, false},
        {"type 8", "a", {{"ptype", 8}, {"pushid", "1"}}, false},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the check itself is the same line for all of
        // them.
        SCOPED_TRACE(c.name);
        // The state is the same for every row, so only the payload can change the result.
        EXPECT_EQ(RNPushMsg::fromPayload(rnPushTestPayload(c.alert, c.user), 3)->isMsgValid(), c.valid);
    }
    // Compared as text, "3.10" would come before "3.4"; by parts, 10 is greater than 4.
    EXPECT_GT(RNPushMsg::compareVersions("3.10", "3.4"), 0);
    // A missing part counts as 0.
    EXPECT_EQ(RNPushMsg::compareVersions("3.4.0", "3.4"), 0);
    // The first differing part decides: 2 is below 10, and the 99 no longer matters.
    EXPECT_LT(RNPushMsg::compareVersions("2.99", "10"), 0);
}

TEST_F(RNPushMsgTest, OwnItemIdFollowsTheEdition)
{
    auto& config = ConfigurationCenter::sharedCenter();
    // The edition is read at each call, so the change takes effect at once, in both directions.
    config.setPoid("10");
    EXPECT_EQ(RNPushMsg::clientAppleID(), platform::Bundle::main().stringForInfoDictionaryKey("appid_liveApp"));
    config.setPoid("1");
    EXPECT_EQ(RNPushMsg::clientAppleID(), platform::Bundle::main().stringForInfoDictionaryKey("appid_iPad"));
    for (const QString key : {"appid_liveApp", "appid_iPad", "appid_iPhone"}) {
        const QString id = platform::Bundle::main().stringForInfoDictionaryKey(key);
        // The comparisons above would also pass if both sides were empty; the length check rules
        // out a missing entry.
        EXPECT_EQ(id.size(), 9) << key.toStdString();
    }
}

} // namespace
