// A record's address sent by the HTTP client reaches the sample service's
// statistics sink with every value intact.
#include "LogFixture.h"
#include "SampleService.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "routes/statistics.h"

namespace {

class StatisticsSink : public LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        // The service must run before its address is read below. A failed ASSERT here also keeps
        // the test body from running.
        ASSERT_TRUE(service.start());
        // Clears what earlier tests sent, since the test counts the records in the sink.
        sample::statistics::reset();
        pointed.emplace(QString::fromStdString(service.baseUrl()));
    }
    void TearDown() override
    {
        // The override ends before the service stops, so the configuration never points at a
        // stopped server.
        pointed.reset();
        service.stop();
        LogFixture::TearDown();
    }
    int get(const QString& address)
    {
        // Strict parsing does not repair a badly escaped address, so a fault in toLogURL would
        // show here.
        auto request = NimbHTTPRequest::requestWithURL(QUrl(address, QUrl::StrictMode));
        LogCenter::changeNimbUserAgent(*request);
        request->startSynchronous();
        return request->responseStatusCode();
    }
    sample::SampleService service;
    std::optional<ServiceBaseOverride> pointed;
};

TEST_F(StatisticsSink, RecordsWhatItReceivesAndAnswersAsTold)
{
    // The configuration's defaults point at the sample service.
    auto item = std::make_shared<DMUserActionLogItem>();
    item->actionID = QStringLiteral("3001");
    // Unescaped, "&" and "=" would split the value, "+" could be read as a space, and "#" would
    // cut off the rest of the query.
    item->catecode = QStringLiteral("a&b=c+d #电影");
    item->memoDictionary = {{QStringLiteral("name"), QStringLiteral("x&y=z")}};
    const QString address = item->toLogURL();
    ASSERT_TRUE(address.startsWith(QString::fromStdString(service.baseUrl()) + "/stat/mc.gif?"));

    EXPECT_EQ(get(address), 200);
    // The refusal holds for one answer only; the third request gets 200 again.
    sample::statistics::answerNext(500);
    EXPECT_EQ(get(address), 500);
    EXPECT_EQ(get(address), 200);

    const auto received = sample::statistics::receivedWithPathSuffix("/mc.gif");
    ASSERT_EQ(received.size(), 3u);
    // A refused request is recorded as well, in order of arrival.
    EXPECT_EQ(received[1].status, 500);
    const auto& params = received[0].params;
    // The exact count would reveal a value that had broken up into further parameters.
    EXPECT_EQ(params.size(), 26u);
    EXPECT_EQ(params.find("url")->second, "3001");
    EXPECT_EQ(params.find("catecode")->second, "a&b=c+d #电影");
    EXPECT_EQ(params.find("memo")->second, R"({"name":"x&y=z"})");
    EXPECT_EQ(received[0].userAgent, LogCenter::statisticsUserAgent().toStdString());
    EXPECT_TRUE(received[0].userAgent.starts_with("qumaTabletClient "));
}

} // namespace
