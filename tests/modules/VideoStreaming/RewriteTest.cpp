/*
 * Checks the text handling behind the proxy by direct calls with fixed inputs, with no server,
 * fixture or state shared between tests. The playlist rewrite replaces address lines with numbered
 * segment names under a prefix and records the address to download for each. Reading an index back
 * from such a name is the other half of that scheme, so both must agree on the "segment" plus
 * decimal number form. Escaping and base address extraction are checked on their own.
 */
#include "modules/VideoStreaming/CDNDataLoadingTaskMgr.h"
#include "modules/VideoStreaming/HlsPlaylistRewrite.h"

#include <gtest/gtest.h>

TEST(CDNDataLoadingTaskMgr, ReadsSegmentIndexesFromNames)
{
    // A name without a number that fits names no segment: never segment 0.
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("segment12"), 12},
        {QStringLiteral("segment0"), 0},
        {QStringLiteral("xsegment7.ts"), 7},
        {QStringLiteral("segment2147483647"), INT_MAX},
        {QStringLiteral("segment"), INT_MAX},
        {QStringLiteral("segment-3"), INT_MAX},
        {QStringLiteral("segment+3"), INT_MAX},
        {QStringLiteral("segment 3"), INT_MAX},
        {QStringLiteral("segment2147483648"), INT_MAX},
        {QStringLiteral("segment4294967296"), INT_MAX},
        {QStringLiteral("segment99999999999"), INT_MAX},
        {QStringLiteral("segment\u0663"), INT_MAX}, // a digit of another script
        {QStringLiteral("part3"), INT_MAX},
        {QString(), INT_MAX},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(CDNDataLoadingTaskMgr::getTaskIndexVia(name), index) << name.toStdString();
}

TEST(HlsPlaylistRewrite, UnusableDurationsCountAsNothing)
{
    // Fractions are cut, not rounded: 2147483646.9 gives 2147483646. Spaces around a number are
    // accepted, while negative, non-finite, unreadable or too large values for an int give 0.
    const std::pair<const char*, int> cases[] = {
        {"10.5", 10},       {" 4 ", 4},  {"0", 0},        {"1e300", 0}, {"nan", 0}, {"inf", 0},
        {"-inf", 0},        {"-2", 0},   {"99999999999", 0}, {"", 0},   {"x", 0},   {"2147483646.9", 2147483646},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(hlsplaylist::entryDuration(QString::fromLatin1(text)), seconds) << text;
}

TEST(HlsPlaylistRewrite, RewritesEachAddressLineAndKeepsEveryOtherLine)
{
    // The three addresses cover a relative path, a path from the host's root and a full address;
    // the CRLF endings must survive the rewrite.
    const QString text = QStringLiteral(
        "#EXTM3U\r\n#EXT-X-TARGETDURATION:4\r\n#EXTINF:4.0,\r\n#EXT-X-DISCONTINUITY\r\na/seg0.ts\r\n"
        "#EXTINF:nan,\r\n/root/seg1.ts?x=1\r\n#EXTINF:2,\r\nhttp://cdn.test/seg2.ts\r\n#EXT-X-ENDLIST\r\n");
    const auto out = hlsplaylist::rewrite(text, QStringLiteral("http://origin.test:81/v/list.m3u8"), "/p/7/");
    // Numbers follow the order of address lines from 0, and an entry with an unusable duration
    // still takes its number.
    EXPECT_EQ(out.text, QStringLiteral("#EXTM3U\r\n#EXT-X-TARGETDURATION:4\r\n#EXTINF:4.0,\r\n#EXT-X-DISCONTINUITY\r\n"
                                       "/p/7/segment0\r\n#EXTINF:nan,\r\n/p/7/segment1\r\n#EXTINF:2,\r\n/p/7/segment2\r\n"
                                       "#EXT-X-ENDLIST\r\n"));
    // Stops here on a wrong count, since the lines below index the entries directly.
    ASSERT_EQ(out.entries.size(), 3u);
    // The relative path resolves against the playlist's folder, /v/, and keeps port 81.
    EXPECT_EQ(out.entries[0].download.toString(), QStringLiteral("http://origin.test:81/v/a/seg0.ts"));
    EXPECT_EQ(out.entries[1].download.toString(), QStringLiteral("http://origin.test:81/root/seg1.ts?x=1"));
    EXPECT_EQ(out.entries[2].download.toString(), QStringLiteral("http://cdn.test/seg2.ts"));
    EXPECT_EQ(out.entries[0].duration, 4);
    EXPECT_EQ(out.entries[1].duration, 0);
}

TEST(CDNDataLoadingTaskMgr, EscapesOnlyWhatMayNotStandInAnAddress)
{
    // Existing escapes must stay as they are: %2B turned into %252B or a plus would change the
    // query's value. A percent sign not followed by two hex digits becomes %25.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h:8/a/b.ts?sig=a%2Bb%3D%3D&t=1", "http://h:8/a/b.ts?sig=a%2Bb%3D%3D&t=1"},
        {"http://h/a b.ts", "http://h/a%20b.ts"},
        {"http://h/\xc3\xa9.ts", "http://h/%C3%A9.ts"},
        {"http://h/100%.ts", "http://h/100%25.ts"},
        {"http://h/%zz.ts", "http://h/%25zz.ts"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CDNDataLoadingTaskMgr::escapedURL(QString::fromUtf8(in)).toEncoded().toStdString(), out) << in;
    // Scheme, host and port remain; path and query are dropped.
    EXPECT_EQ(CDNDataLoadingTaskMgr::getBaseURL(QStringLiteral("http://127.0.0.1:8080/a/b.m3u8?x=1")),
              QStringLiteral("http://127.0.0.1:8080"));
}
