// Reading promotion action texts: values after the first "?", -1 for keys
// that occur nowhere, 0 for keys without digits, case-sensitive keys and
// addresses left percent-encoded.
#include "modules/Utility/Classes/ActivityZone/ActivityZoneInfoParser.h"

#include <gtest/gtest.h>

namespace {

using namespace ActivityZoneInfoParser;

TEST(ActivityZoneInfoParser, NumbersTable)
{
    struct Case {
        const char* text;
        int type, action, vid, sid, cateCode;
    };
    const Case cases[] = {
        {"qv://action.cmd?action=1&sid=9&vid=0&cateCode=9001", -1, 1, 0, 9, 9001},
        {"qv://x?urlFlag=1&url=http%3A%2F%2Fa.example%2Ft", 1, -1, -1, -1, -1},
        // No "?": every key whose "<key>=" does not occur reads -1, one that
        // occurs (before where a "?" would be) reads 0.
        {"qv://x/action=6&vid=12", -1, 0, 0, -1, -1},
        // Lower-case "catecode" is another key; "vid=" without digits is 0.
        {"qv://x?catecode=9001&vid=&sid=12abc", -1, -1, 0, 12, -1},
        // The first component that begins with the key wins.
        {"qv://x?action=6&action=8&vid=-3", -1, 6, -3, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(getActivityType(text), c.type);
        EXPECT_EQ(getActivityActionId(text), c.action);
        EXPECT_EQ(getActivityVid(text), c.vid);
        EXPECT_EQ(getActivitySid(text), c.sid);
        EXPECT_EQ(getActivityCateCode(text), c.cateCode);
    }
}

TEST(ActivityZoneInfoParser, AddressesAndValues)
{
    EXPECT_EQ(getActivityActionUrl("qv://x?action=2&url=http%3A%2F%2Fa.example%2Fp%3Fq%3D1"),
              "http%3A%2F%2Fa.example%2Fp%3Fq%3D1");
    EXPECT_TRUE(getActivityActionUrl("qv://x?action=2").isNull());
    // "url=" before the "?" is no value.
    EXPECT_TRUE(getActivityActionUrl("qv://url=x/?action=2").isNull());
    EXPECT_EQ(getActivityActionUrl("qv://x?url="), "");
    EXPECT_EQ(getSufStringByPreString("sid=", "a?b=1&sid=7&c"), "7");
    EXPECT_TRUE(getSufStringByPreString("sid=", "a&sid=7").isNull());
    EXPECT_TRUE(getSufStringByPreString("d=", "a?b=1").isNull());
}

} // namespace
