#include "modules/VideoStreaming/CDNDataLoadingTaskMgr.h"

#include <gtest/gtest.h>

TEST(CDNDataLoadingTaskMgr, ReadsSegmentIndexesFromNames)
{
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("segment12"), 12}, {QStringLiteral("segment0"), 0},  {QStringLiteral("xsegment7.ts"), 7},
        {QStringLiteral("segment"), 0},    {QStringLiteral("part3"), INT_MAX}, {QString(), INT_MAX},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(CDNDataLoadingTaskMgr::getTaskIndexVia(name), index) << name.toStdString();
}

TEST(CDNDataLoadingTaskMgr, EscapesOnlyWhatMayNotStandInAnAddress)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://h:8/a/b.ts?sig=a%2Bb%3D%3D&t=1", "http://h:8/a/b.ts?sig=a%2Bb%3D%3D&t=1"},
        {"http://h/a b.ts", "http://h/a%20b.ts"},
        {"http://h/\xc3\xa9.ts", "http://h/%C3%A9.ts"},
        {"http://h/100%.ts", "http://h/100%25.ts"},
        {"http://h/%zz.ts", "http://h/%25zz.ts"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CDNDataLoadingTaskMgr::escapedURL(QString::fromUtf8(in)).toEncoded().toStdString(), out) << in;
    EXPECT_EQ(CDNDataLoadingTaskMgr::getBaseURL(QStringLiteral("http://127.0.0.1:8080/a/b.m3u8?x=1")),
              QStringLiteral("http://127.0.0.1:8080"));
}
