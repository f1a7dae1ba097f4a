// The header bar's home and search-input types: the singing-contest entry
// following the server switch, its "new" mark shown once per installation,
// its tap opening the feature list through the application's open-URL
// entry, and the search field handing editing to the delegate's search.
#include "ViewTestSupport.h"
#include "platform/foundation/Services.h"

#include "Class/View/CustomView/CustomTextField.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/ui/Button.h"
#include "support/TestEnvironment.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>

using namespace platform::ui;

namespace {

// The application's open-URL entry: records the addresses it is given.
struct OpenURLDouble : HeaderBarServices {
    // Only openURL() matters to these tests; the other entries are inert, and those that return
    // something hand back null.
    ViewController* makePersonalCenterController() override { return nullptr; }
    View* tabBarView() override { return nullptr; }
    View* downloadDragView() override { return nullptr; }
    void closePersonalCenterDetailPage() override {}
    void showPlayRecordingBoard() override {}
    void openURL(const QString& url) override { urls << url; }
    QStringList urls;
};

struct SearchRecorder : QVHeaderBarDelegate {
    void searchBtnOnClick(QObject*) override { ++searches; }
    int searches = 0;
};

class HeaderBarTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Installed before any bar is made; the fixture keeps its own pointer so a test can read
        // the addresses afterwards.
        platform::Services::root().install<HeaderBarServices>(services);
    }
    void TearDown() override
    {
        // The window goes first. The configuration center is shared by the whole process, so
        // loading it again replaces the switches a test has set before the next one runs.
        UiTest::TearDown();
        ConfigurationCenter::sharedCenter().load();
    }
    _QVHeaderBar* bar(int type)
    {
        auto* b = new _QVHeaderBar(QString(), Image(), type);
        window->addSubview(b);
        return b;
    }
    // A fresh home for each test, since the first bar is expected to show the mark that appears
    // once per installation.
    testing_support::TemporaryHome home;
    std::shared_ptr<OpenURLDouble> services = std::make_shared<OpenURLDouble>();
};

TEST_F(HeaderBarTest, TheHomeBarsEntryFollowsTheSwitchAndOpensTheFeatureList)
{
    auto& config = ConfigurationCenter::sharedCenter();
    config.load();
    config.setShowRurodAvuvu(true);
    // A plain web address gets the application's scheme put in front with nothing escaped; one
    // that already carries the scheme passes unchanged.
    const struct {
        QString list;
        QString opened;
    } cases[] = {
        {"http://127.0.0.1/contest/list?a=1&b=2", "qumavideohd://http://127.0.0.1/contest/list?a=1&b=2"},
        {"qumavideohd://action.cmd?url=x", "qumavideohd://action.cmd?url=x"},
    };
    bool first = true;
    for (const auto& c : cases) {
        config.setRurodAvuvuFeatureListWebUrl(c.list);
        _QVHeaderBar* home = bar(0);
        ASSERT_TRUE(home->voiceBtn());
        EXPECT_EQ(home->voiceBtn()->frame(), Rect(186, 3, 72, 47.5));
        // The "new" mark comes with the first entry ever made only.
        EXPECT_EQ(bool(home->voiceNewIcon()), first) << c.list.toStdString();
        // Sends the button's action directly, without a touch. Opening the entry also removes the
        // mark from this bar.
        home->voiceBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
        ASSERT_FALSE(services->urls.isEmpty());
        EXPECT_EQ(services->urls.takeLast(), c.opened);
        EXPECT_FALSE(home->voiceNewIcon());
        first = false;
    }

    // A channel bar has no entry until the switches arrive with it on; the
    // switch going off takes every entry away.
    _QVHeaderBar* channel = bar(1);
    EXPECT_FALSE(channel->voiceBtn());
    // The switch has been on since before this bar was made, yet its entry appears with the
    // notification alone.
    platform::NotificationCenter::defaultCenter().post(kNotificationGotRootControlData);
    EXPECT_TRUE(channel->voiceBtn());
    _QVHeaderBar* pictured = bar(0);
    pictured->setFrame(Rect(0, 0, 1024, 56));
    time.advance(0.2);
    EXPECT_FALSE(testing_support::saveViewPicture("header-bar", pictured).isEmpty());
    config.setShowRurodAvuvu(false);
    platform::NotificationCenter::defaultCenter().post(kNotificationGotRootControlData);
    EXPECT_FALSE(channel->voiceBtn());
    // A home bar reads the switch when it is made, with no notification needed, so one made now
    // starts without an entry.
    EXPECT_FALSE(bar(0)->voiceBtn());
}

TEST_F(HeaderBarTest, TheEntryWithoutAContestPageSaysSo)
{
    auto& config = ConfigurationCenter::sharedCenter();
    config.load();
    config.setShowRurodAvuvu(true);
    config.setRurodAvuvuFeatureListWebUrl(QString());
    _QVHeaderBar* home = bar(0);
    ASSERT_TRUE(home->voiceBtn());
    // Emptied first, so the last message found after the tap can only be the one it raised;
    // emptied again at the end to leave nothing for later tests.
    GrowlView::clearMessages();
    home->voiceBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_TRUE(services->urls.isEmpty());
    const auto toasts = GrowlView::growlViews();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back()->message(), _QVHeaderBar::kNoContestPageText);
    GrowlView::clearMessages();
}

TEST_F(HeaderBarTest, TheSearchInputBarHandsEditingToTheSearchOnTheNextPass)
{
    _QVHeaderBar* search = bar(4);
    SearchRecorder recorder;
    search->setDelegate(&recorder);
    ASSERT_TRUE(search->searchField());
    EXPECT_EQ(search->searchField()->frame(), Rect(627, 8, 480, 41));
    ASSERT_TRUE(search->backBtn());
    EXPECT_EQ(search->backBtn()->frame(), Rect(15, 5, 100, 45));
    EXPECT_EQ(search->backBtn()->titleForState(ControlStateNormal), QStringLiteral("取消"));
    EXPECT_FALSE(search->searchBtn());

    search->searchField()->becomeFirstResponder();
    // The delegate is not called from within becomeFirstResponder(); the call is put off.
    EXPECT_EQ(recorder.searches, 0);
    // Both the event queue and the virtual clock are moved on, so the deferred call arrives
    // whichever of the two carries it; exactly one is expected.
    QCoreApplication::processEvents();
    time.advance(0.01);
    EXPECT_EQ(recorder.searches, 1);
}

} // namespace
