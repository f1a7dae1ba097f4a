// The live programme list on the virtual clock: statuses follow the
// service's clock and move on with the 180 s re-check, whatever the
// device's clock says; the weekday bar around the service's today; the
// days of the bar's indexes; a day without programmes.
#include "Class/View/OtherViews/LiveProgramListView.h"
#include "platform/ui/Label.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

LiveProgramItemPtr liveListProgram(const char* start, const char* name)
{
    auto item = std::make_shared<LiveProgramItem>();
    item->fromDictionary({{"name", name}, {"startDate", start}});
    return item;
}

struct LiveListDays : DownloadQualitySelectionDelegate {
    void didSelectQualityWithIndex(int index) override { chosen << index; }
    QList<int> chosen;
};

TEST(LiveProgramListTest, StatusesFollowTheServicesClockAndTheRecheck)
{
    // The device's clock is a year off the service's, in another zone.
    testing_support::DeviceTimeZone zone("America/Los_Angeles");
    testing_support::VirtualTime time(1400000000);
    LiveProgramListView panel(platform::ui::Rect(0, 0, 779, 262));
    LiveListDays days;
    panel.setDownloadQualityDelegate(&days);
    const int server = LiveProgramItem::intDateFromStringDate("2013-05-08 22:30:00"); // a Wednesday
    panel.selectedSegmentIndexFromServerDate(server);
    EXPECT_EQ(panel.serverNow(), server);
    MidPageDownloadQualitySelectionView* bar = panel.segmentCtr();
    EXPECT_EQ(bar->qualityData(), (QStringList{"星期日", "星期一", "星期二", "今天", "星期四", "星期五", "星期六"}));
    EXPECT_EQ(bar->currentIndex(), 3);
    EXPECT_EQ(bar->tag(), 3);
    EXPECT_EQ(days.chosen, QList<int>{3});
    EXPECT_TRUE(panel.onlyResetSlider());
    // Sunday is three days back, Saturday three ahead.
    EXPECT_EQ(panel.getDateStringWithSliderIndex(0), "2013-5-5");
    EXPECT_EQ(panel.getDateStringWithSliderIndex(6), "2013-5-11");

    const LiveProgramList programs{liveListProgram("2013-05-08 19:00:00.0", "News"),
                                   liveListProgram("2013-05-08 22:30:00.0", "Film"),
                                   liveListProgram("2013-05-08 23:30:00.0", "Late")};
    panel.loadViewWithProgramList(programs);
    // A programme that starts at the service's present time is on air (and
    // the one it follows still counts as on air at that very second).
    EXPECT_EQ(programs[1]->status, LiveProgramStatusOnAir);
    EXPECT_EQ(programs[2]->status, LiveProgramStatusComing);

    int rechecks = 0;
    panel.checkProgramPlayingTimer().start(180, [&] {
        ++rechecks;
        panel.loadViewWithProgramList(programs);
    });
    time.advance(3600 + 180);
    EXPECT_EQ(rechecks, 21);
    EXPECT_EQ(programs[0]->status, LiveProgramStatusEnded);
    EXPECT_EQ(programs[1]->status, LiveProgramStatusEnded);
    EXPECT_EQ(programs[2]->status, LiveProgramStatusOnAir);
    // The last programme runs to the service's midnight.
    time.advance(1800);
    EXPECT_EQ(programs[2]->status, LiveProgramStatusEnded);

    // A reset forgets the clocks and stops the re-check; no programmes show "暂无内容".
    panel.setDefault();
    EXPECT_EQ(panel.serverDate(), 0);
    EXPECT_FALSE(panel.checkProgramPlayingTimer().isValid());
    EXPECT_TRUE(panel.getDateStringWithSliderIndex(2).isEmpty());
    panel.loadViewWithProgramList({});
    EXPECT_FALSE(panel.noDataLabel()->isHidden());
    EXPECT_TRUE(panel.getProgramTableView()->isHidden());
}

} // namespace
