// Stored accounts: how answers fill an account, the membership test, and
// the account's keychain item.
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Scheduler.h"
#include "support/TestEnvironment.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

class AccountsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this home is made before the test
    // body runs and destroyed after it.
    testing_support::TemporaryHome home;
};

TEST_F(AccountsTest, AnswersFillTheFieldsUnderTheirNames)
{
    // One row: the account is built from `first`, then `update` is applied if it holds anything,
    // and `field` is looked up in the resulting dictionary.
    struct Case {
        const char* name;
        QVariantMap first;
        QVariantMap update;
        const char* field;
        QVariant expected;
    };
    // The kind is read from "utype" but stored under "loginTpye". Without "utype" a new account
    // gets 0, yet an update without it must not reset the kind: 32 stays 32 when only a nickname
    // arrives.
    const QList<Case> cases{
        {"utype 5 is an own account", {{"utype", 5}}, {}, "loginTpye", 1},
        {"utype 31 stays", {{"utype", 31}}, {}, "loginTpye", 31},
        {"no utype keeps the kind", {{"utype", 32}}, {{"nickname", "n"}}, "loginTpye", 32},
        {"a new account has kind 0", {{"nickname", "n"}}, {}, "loginTpye", 0},
        {"numeric uid becomes text", {{"uid", 10086001}}, {}, "uid", "10086001"},
        {"renamed keys", {{"smallimg", "http://a/p.png"}}, {}, "profileImage", "http://a/p.png"},
        {"token is the request token", {{"token", "t1"}}, {}, "requestToken", "t1"},
        {"absent field keeps its value", {{"nickname", "甲"}}, {{"email", "a@b.cn"}}, "nickname", "甲"},
        {"null keeps the value", {{"jifen", "12"}}, {{"jifen", QVariant::fromValue(nullptr)}}, "score", "12"},
        {"never set is empty", {}, {}, "mobile", ""},
        {"isVip from text", {{"isVip", "true"}}, {}, "isVip", 1},
        {"gender from text", {{"gender", "2"}}, {}, "gender", 2},
    };
    for (const Case& c : cases) {
        UserInterface account(c.first);
        if (!c.update.isEmpty()) {
            // The model is changed in a local variable and then handed back, so the row covers
            // `setDataModel` as well as the merge.
            UserDataModel model = account.dataModel();
            model.updateWithDic(c.update);
            account.setDataModel(model);
        }
        const QVariantMap stored = account.toDictionary();
        // Both sides are compared as text, so a stored 1 matches "1". A missing key would also
        // read as empty text and satisfy the "never set" row; the size check below catches that.
        EXPECT_EQ(stored.value(c.field).toString(), c.expected.toString()) << c.name;
        EXPECT_EQ(stored.size(), 16) << c.name; // fifteen fields and "isLogout"
    }
}

TEST_F(AccountsTest, ProviderAccountsAndValidity)
{
    UserInterface own({{"utype", 1}, {"uid", "1"}});
    EXPECT_FALSE(own.isThirdPartyUser());
    // The kind stays 1 here, so the provider item alone turns the answer to true. Kind 32 further
    // down does the same with no provider item.
    own.setProviderItem(std::make_shared<ProviderItem>(QVariantMap{{"provider", "Sina"}, {"siteId", 3}}));
    EXPECT_TRUE(own.isThirdPartyUser());
    EXPECT_TRUE(own.providerItem()->isNeedProviderItem());
    EXPECT_FALSE(ProviderItem().isNeedProviderItem());
    EXPECT_TRUE(UserInterface(QVariantMap{{"utype", 32}}).isThirdPartyUser());

    UserInterface out({{"uid", "2"}, {"isLogout", 1}});
    EXPECT_TRUE(out.isLogout());
    EXPECT_FALSE(out.isValid());
    EXPECT_TRUE(own.isValid());
}

TEST_F(AccountsTest, MembershipEndsAtTheExpiryInTheDevicesZone)
{
    // The virtual clock moves only when told to, so margins of one second hold however slowly the
    // test runs.
    testing_support::VirtualTime time;
    const QDateTime now = platform::Scheduler::shared().currentDate().toLocalTime();
    auto memberWithExpiry = [](const QString& expiry, bool flag = true) {
        return UserInterface({{"isVip", flag ? 1 : 0}, {"vipexpire", expiry}}).getModelIsVip();
    };
    // The text carries neither zone nor fraction, hence the local time above. Dropping the
    // fraction is harmless: at 12:00:00.7, one second more is written 12:00:01, still 0.3 s ahead,
    // and one second less 11:59:59, still past.
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    EXPECT_TRUE(memberWithExpiry(now.addSecs(1).toString(format)));
    EXPECT_FALSE(memberWithExpiry(now.addSecs(-1).toString(format)));
    // An empty expiry ends the membership, whereas text that cannot be read as a date leaves the
    // decision to the flag.
    EXPECT_FALSE(memberWithExpiry(QString()));
    EXPECT_FALSE(memberWithExpiry(now.addSecs(60).toString(format), false));
    EXPECT_TRUE(memberWithExpiry(QStringLiteral("not a date")));
}

TEST_F(AccountsTest, TheKeychainItemHoldsTheAccountsJSONText)
{
    UserInterface account({{"uid", 7}, {"passport", "a@b.cn"}, {"utype", 31}});
    // Backslash, tab and quote must be escaped inside JSON text, so a writer that skips escaping
    // would fail the read below.
    account.setPassword(QStringLiteral("back\\slash\ttab\"q"));
    account.setProviderItem(std::make_shared<ProviderItem>(QVariantMap{{"provider", "qq"}, {"bindFlag", true}}));
    ASSERT_TRUE(account.saveToKeychain());

    // Read back from the file, as a new run would.
    platform::Keychain keychain(platform::Keychain::shared().path());
    const auto item = keychain.item(QStringLiteral("qumaVideoUserCenter/7"));
    ASSERT_TRUE(item.has_value());
    const auto stored = JSON::JSONDictionary(QString::fromUtf8(item->value("v_Data").toByteArray()));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value("password").toString(), QStringLiteral("back\\slash\ttab\"q"));
    EXPECT_EQ(stored->value("isLogout").toInt(), 0);
    // Read as a number, so the flag passes whether it was stored as true or as 1.
    EXPECT_EQ(stored->value("providerKey").toMap().value("bindFlag").toInt(), 1);
    EXPECT_EQ(stored->value("loginTpye").toInt(), 31);

    const UserInterfacePtr loaded = UserInterface::loadUserInterfaceViaUid(QStringLiteral("7"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->toDictionary(), account.toDictionary());
    EXPECT_TRUE(loaded->isThirdPartyUser());

    loaded->logout();
    // Nothing is saved explicitly after `logout`, so a fresh load showing the flag proves that
    // `logout` itself writes the item.
    EXPECT_TRUE(UserInterface::loadUserInterfaceViaUid(QStringLiteral("7"))->isLogout());
    EXPECT_TRUE(loaded->deleteDataInKeychain());
    EXPECT_FALSE(UserInterface::isUserInterfaceExist(QStringLiteral("7")));
    EXPECT_FALSE(UserInterface::isUserInterfaceExist(QString()));
}

TEST_F(AccountsTest, AValueThatIsNoJSONObjectIsUnreadableAndLeftInPlace)
{
    const QString key = UserInterface::getOwnerKeychainKey(QStringLiteral("9"));
    // An array and a bare string are valid JSON but not objects, so parsing without error is not
    // enough to make an account.
    for (const QByteArray& value : {QByteArray("[1,2]"), QByteArray("not json"), QByteArray("\"text\"")}) {
        ASSERT_TRUE(platform::Keychain::shared().setItem(key, {{"v_Data", value}}));
        EXPECT_FALSE(UserInterface::loadUserInterfaceViaUid(QStringLiteral("9"))) << value.constData();
        EXPECT_FALSE(UserInterface::isUserInterfaceExist(QStringLiteral("9")));
        // Compared byte for byte after both calls: neither the failed load nor the existence check
        // may rewrite or remove the item.
        EXPECT_EQ(platform::Keychain::shared().item(key)->value("v_Data").toByteArray(), value);
    }
}

} // namespace
