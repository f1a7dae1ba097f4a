// The facade's routing by sending mode, the fallbacks of undeliverable
// real-time records, the play id and the statistics user agent.
#include "LogFixture.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogItem/PlayingQualityLogItem.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/Bundle.h"

#include <string>
#include <vector>

namespace {

// Records what it is given; stands in for the senders built elsewhere.
class RecordingSender : public DMLogSender {
public:
    // The list of calls is held by reference and shared by both senders of a test, so it shows the
    // order across them. It has to outlive the sender.
    RecordingSender(std::string name, std::vector<std::string>& calls) : m_name(std::move(name)), m_calls(calls) {}
    void sendDMLog(const std::shared_ptr<LogItem>& item) override
    {
        // The item is kept before any rerouting, so a record that fails here still counts as tried
        // in real time. Only the pointer is stored: a later change to the item's mode shows in
        // this list too.
        received.push_back(item);
        if (failing) // as the real-time sender does with what it cannot deliver
            LogCenter::sharedCenter().rerouteUndeliveredRealTimeLog(item);
    }
    void startTracker() override { m_calls.push_back("start " + m_name); }
    void stopTracker() override { m_calls.push_back("stop " + m_name); }

    std::vector<std::shared_ptr<LogItem>> received;
    bool failing = false;

private:
    std::string m_name;
    std::vector<std::string>& m_calls;
};

// Puts two recording senders into the shared center, so a test can read where a record went
// without any network or file.
class Routing : public LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        auto& center = LogCenter::sharedCenter();
        center.setDMManager(std::make_unique<RecordingSender>("stored", calls));
        center.setDMRealTimeLogManager(std::make_unique<RecordingSender>("realtime", calls));
        // The tests here know two destinations only, so no delayed sender may be left to take a
        // record.
        center.setDMDelayedLogManager(nullptr);
        // The center owns the senders; these plain pointers are good only until the center is
        // given another sender. The casts hold because the objects were created just above.
        stored = static_cast<RecordingSender*>(center.dmManager());
        realTime = static_cast<RecordingSender*>(center.dmRealTimeLogManager());
    }
    void TearDown() override
    {
        auto& center = LogCenter::sharedCenter();
        // The senders go before the fixture does, since they refer to its list of calls.
        center.setDMManager(nullptr);
        center.setDMRealTimeLogManager(nullptr);
        // The center is shared between tests, and the tracking test leaves logType at 1, under
        // which no sender is started.
        center.logType = 2;
        LogFixture::TearDown();
    }
    std::vector<std::string> calls;
    RecordingSender* stored = nullptr;
    RecordingSender* realTime = nullptr;
};

TEST_F(Routing, ModesGoToTheirSenders)
{
    enum Road { RealTime, Stored, Dropped };
    // In these rows an odd mode goes to the real-time sender, an even one with any of the top four
    // bits set goes to the stored queue, and the rest are dropped. When real time fails, bit 0 is
    // cleared and the remainder decides: 0xFFFFFFFF becomes 0xFFFFFFFE and is stored, 1 becomes 0
    // and is dropped.
    const struct {
        unsigned mode;
        bool realTimeFails;
        Road road;
        // Set where the real-time sender sees the record first although it ends elsewhere.
        bool alsoRealTime;
    } cases[] = {
        {0xFFFFFFFFu, false, RealTime, false}, {0xF0000000u, false, Stored, false}, {1, false, RealTime, false},
        {0, false, Dropped, false},            {2, false, Dropped, false},          {0x10000000u, false, Stored, false},
        {0x0FFFFFFEu, false, Dropped, false},  {0x0FFFFFFFu, false, RealTime, false}, {0xFFFFFFFEu, false, Stored, false},
        // Undeliverable in real time: -1 falls back to the stored queue, 1 is dropped.
        {0xFFFFFFFFu, true, Stored, true},     {1, true, Dropped, true},
    };
    for (const auto& c : cases) {
        // The trace prints the mode in decimal, so 0xF0000000 appears as 4026531840. The two rows
        // with 0xFFFFFFFF print the same number and differ only in whether real time fails.
        SCOPED_TRACE(c.mode);
        stored->received.clear();
        realTime->received.clear();
        realTime->failing = c.realTimeFails;
        // The counter keeps growing from row to row, so only its difference is compared.
        const qlonglong dropped = counter("logCenterDiscarded");
        // Each row needs a new record, because the fallback changes the mode of the one it
        // reroutes.
        auto item = std::make_shared<DMUserActionLogItem>();
        // The cast keeps the bits: 0xFFFFFFFF becomes -1.
        item->sendingMode = int(c.mode);
        LogCenter::sharedCenter().sendLogItem(item);
        EXPECT_EQ(realTime->received.size(), c.road == RealTime || c.alsoRealTime ? 1u : 0u);
        EXPECT_EQ(stored->received.size(), c.road == Stored ? 1u : 0u);
        EXPECT_EQ(counter("logCenterDiscarded") - dropped, c.road == Dropped ? 1 : 0);
    }
    // The fallback leaves the record with the real-time bit cleared.
    realTime->failing = true;
    // No mode is set here, so this also checks the default of a playing record: it must allow both
    // real time and storing.
    LogCenter::sharedCenter().sendLogItem(std::make_shared<DMPlayingLogItem>());
    EXPECT_EQ(unsigned(stored->received.back()->sendingMode), 0xFFFFFFFEu);
    // Without senders even the stored modes are dropped.
    LogCenter::sharedCenter().setDMManager(nullptr);
    // From here on the fixture's two sender pointers refer to destroyed objects and must not be
    // used.
    LogCenter::sharedCenter().setDMRealTimeLogManager(nullptr);
    const qlonglong dropped = counter("logCenterDiscarded");
    LogCenter::sharedCenter().sendLogItem(std::make_shared<PlayingQualityLogItem>());
    LogCenter::sharedCenter().sendLogItem(std::make_shared<DMUserActionLogItem>());
    EXPECT_EQ(counter("logCenterDiscarded") - dropped, 2);
}

TEST_F(Routing, TrackingStartsAndStopsTheSendersInOrderOnlyWhileSwitchedOn)
{
    auto& center = LogCenter::sharedCenter();
    center.startTrack();
    center.stopTrack();
    // Stopping runs in the reverse order of starting.
    EXPECT_EQ(calls, (std::vector<std::string>{"start stored", "start realtime", "stop realtime", "stop stored"}));
    calls.clear();
    center.logType = 1;
    center.startTrack();
    center.stopTrack();
    EXPECT_TRUE(calls.empty());
}

TEST_F(Routing, PlayIdStartAndEntryIds)
{
    LogCenter::resetLastPlayingID();
    // After the reset the first read takes the id from the test clock, in milliseconds; later
    // reads return the same id until it is renewed.
    const qint64 first = LogCenter::lastPlayingID();
    EXPECT_EQ(first, 1700000000000);
    time.advance(2.5);
    EXPECT_EQ(LogCenter::lastPlayingID(), first);
    // The 2.5 s step adds 2500 to the id, but only because a renewal is asked for; the plain read
    // before it still gives the old one.
    EXPECT_EQ(LogCenter::lastPlayingIDRenew(true), 1700000002500);
    EXPECT_EQ(LogCenter::lastPlayingID(), 1700000002500);

    // The launch time is in seconds with a fraction; what is left below a millisecond is cut off,
    // not rounded.
    EXPECT_EQ(LogCenter::appStartID(),
              qint64(ConfigurationCenter::applicationLaunchTimestampSince1970() * 1000.0));
    ConfigurationCenter::sharedCenter().setApplicationWakeUpMode(2);
    EXPECT_EQ(LogCenter::appEntryID(), 1);
    EXPECT_EQ(DMUserActionLogItem().entryID_enterid, 1);
    ConfigurationCenter::sharedCenter().setApplicationWakeUpMode(1);
    EXPECT_EQ(LogCenter::appEntryID(), 0);
    EXPECT_EQ(LogCenter::getVideoDefinationDesc(4), "流畅");
    EXPECT_EQ(LogCenter::getVideoDefinationDesc(3), "");
}

TEST_F(Routing, StatisticsUserAgentReplacesTheApplicationName)
{
    // The default agent is shared by the whole process, so it is put back at the end. The checks
    // between are EXPECTs, which let the test run on to that line after a failure.
    const QString previous = NimbHTTPRequest::defaultUserAgentString();
    NimbHTTPRequest::setDefaultUserAgentString(QStringLiteral("Tablet Video 3.6.0 (iPad; 12.1; zh_CN)"));
    // This request is never started; only its agent is read, so nothing has to listen at the
    // address.
    auto request = NimbHTTPRequest::requestWithURL(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    LogCenter::changeNimbUserAgent(*request);
    // All that stands before the version number is replaced, and the rest is kept from "3.6.0" on.
    EXPECT_EQ(request->userAgent(), "qumaTabletClient 3.6.0 (iPad; 12.1; zh_CN)");

    // An agent without the version is used as it is.
    NimbHTTPRequest::setDefaultUserAgentString(QStringLiteral("Tablet Video (iPad)"));
    // The same request is used again: its agent is worked out anew from the default, not from the
    // one set before.
    LogCenter::changeNimbUserAgent(*request);
    EXPECT_EQ(request->userAgent(), "Tablet Video (iPad)");
    NimbHTTPRequest::setDefaultUserAgentString(previous);
}

} // namespace
