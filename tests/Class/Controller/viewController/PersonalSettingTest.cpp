// The settings page and its push period page against the sample service's
// push registration: the cellular switch's two stored settings, turning
// push messages off and the request's failure, the period's text, Done
// without a change, Cancel during a request and a stored new period.
#include "PersonalCenterTestSupport.h"

#include "Class/Controller/viewController/CustomAlertViewController.h"
#include "Class/Controller/viewController/PersonalSettingViewController.h"
#include "Class/Controller/viewController/PushHourSelectionViewController.h"
#include "Class/Utility/UnavailablePages.h"
#include "Class/Utility/userDefaultUtility.h"
#include "Class/View/CustomPickerView.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/foundation/MainThread.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Testing.h"
#include "routes/endpoints.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

// The push-off test compares the request's "devicetoken" with this text, so the page has to send
// the stored token unchanged. Other tests swap it for an empty one to get the refusal.
const QString kSettingTestToken = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// Runs a real settings page in a window against a local sample service. The configuration,
// application, network monitor and toasts are reached through shared objects, so SetUp brings them
// to a known state before the page exists, and TearDown clears much of it again for the next test.
class PersonalSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        // Requests are recorded outside the fixture. Without this reset, a registration sent by an
        // earlier test would be found by the check that Done sent nothing.
        sample::endpoints::resetRequests();
        Application::shared().resetForTesting();
        CustomAlertViewController::resetForTesting();
        GrowlView::clearMessages();
        View::setAnimationsEnabled(false);
        platform::Services::root().install<PersonalCenterShell>(shell);
        captureUserActionLogs(logs);
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        auto& config = ConfigurationCenter::sharedCenter();
        // The service must have been started before its address is read here. The failure test
        // later replaces this address with a dead one.
        config.setOpenAPIUrlBase(QString::fromStdString(service.baseUrl()));
        userDefaultUtility::setDeviceToken(kSettingTestToken);
        window = std::make_unique<Window>();
        // The fixture owns the page. TearDown deletes it by hand, and the QPointer turns null by
        // itself at that moment.
        page = new PersonalSettingViewController();
        window->setRootViewController(page);
        window->makeKeyAndVisible();
        shell->m_root = window.get();
        page->view()->setFrame(Rect(204, 52, 823, 640));
        // Called by hand once the view has its frame. The layout pass that follows puts the
        // switches in place before a test taps them.
        page->myViewWillAppear();
        page->view()->layoutIfNeeded();
    }
    void TearDown() override
    {
        // The page leaves the window before it is deleted, so the window is not left holding a
        // dead root controller.
        window->setRootViewController(nullptr);
        delete page.data();
        window.reset();
        GrowlView::clearMessages();
        // Objects released with deleteLater wait for an event loop, which does not run between
        // tests. Sending the pending deletions here destroys them before the shared state is
        // reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CustomAlertViewController::resetForTesting();
        Application::shared().resetForTesting();
        View::setAnimationsEnabled(true);
    }
    // Lays the table out first, because a switch may have moved since rows were added or removed,
    // and the tap goes to where it is now. A failed ASSERT in here ends only this helper; the
    // calling test goes on.
    void flip(CustomSwitch* sw)
    {
        ASSERT_TRUE(sw);
        page->view()->layoutIfNeeded();
        ASSERT_TRUE(uitest::tap(sw));
    }
    // Section 1 holds the push switch and the period row: 2 rows while push messages are on, 1
    // while they are off.
    int rowsOfPushGroup() const { return page->tableView()->numberOfRowsInSection(1); }
    bool toastShows(const QString& text) const
    {
        for (GrowlView* toast : GrowlView::growlViews())
            if (toast->message() == text)
                return true;
        return false;
    }
    // A missing parameter gives a null string, which equals none of the values the tests expect,
    // so a parameter that was not sent fails the comparison.
    QString lastPushParameter(const char* key) const
    {
        const auto request = sample::endpoints::lastRequest("/mobile_user/push/uploadtoken.json");
        const auto it = request.params.find(key);
        return it == request.params.end() ? QString() : QString::fromStdString(it->second);
    }
    // Opens the period page in its popover.
    PushHourSelectionViewController* openPeriod()
    {
        // The result is null when the page refuses to open the popover, for example without a
        // device token. Tests that go on to use it must check it first.
        page->pushTimeSettingTapped();
        return page->hourSelectionViewController();
    }

    // Members are destroyed in reverse order, so the temporary home, made first, outlives the
    // service and everything else that may use it.
    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    sample::SampleService service;
    std::shared_ptr<PersonalCenterShellDouble> shell = std::make_shared<PersonalCenterShellDouble>();
    QStringList logs;
    std::unique_ptr<Window> window;
    QPointer<PersonalSettingViewController> page;
};

TEST_F(PersonalSettingTest, TheCellularSwitchStoresBothSettings)
{
    auto& config = ConfigurationCenter::sharedCenter();
    // With the defaults (allowed, but asking) the switch shows off.
    EXPECT_TRUE(config.shouldAllowHugeFlowActionVia3G());
    EXPECT_TRUE(config.shouldShowHugeFlowActionAlert());
    // Being allowed is not enough for the switch to show on; the alert must be off as well.
    // Allowed and asking therefore shows as off.
    EXPECT_FALSE(page->allowHugeFlowActionSwitch()->on());
    // Pairs of (allowed, alert) after each of three taps. The first tap turns the switch on and
    // gives (true, false), the second gives (false, false), the third (true, false) again. The
    // starting pair (true, true) does not come back by tapping.
    const std::pair<bool, bool> expected[] = {{true, false}, {false, false}, {true, false}};
    for (const auto& [allow, alert] : expected) {
        flip(page->allowHugeFlowActionSwitch());
        EXPECT_EQ(config.shouldAllowHugeFlowActionVia3G(), allow);
        EXPECT_EQ(config.shouldShowHugeFlowActionAlert(), alert);
        EXPECT_EQ(logs.last(), QStringLiteral("18010"));
    }
    // One tap leaves the skip setting false, so this switch starts out on.
    flip(page->skipVideoTitlesSwitch());
    EXPECT_FALSE(config.shouldSkipHeadAndTail());
    EXPECT_EQ(logs.last(), QStringLiteral("18001"));
}

TEST_F(PersonalSettingTest, PushOffIsRegisteredWithDenymsgAndHidesThePeriodRow)
{
    ASSERT_TRUE(page->receivePushSwitch()->on());
    EXPECT_EQ(rowsOfPushGroup(), 2);
    flip(page->receivePushSwitch());
    // The row goes at once; the spinner stands in for the switch.
    EXPECT_EQ(rowsOfPushGroup(), 1);
    EXPECT_TRUE(page->pushInd());
    EXPECT_TRUE(page->isPushRequestRunning());
    EXPECT_EQ(logs.last(), QStringLiteral("18012"));
    ASSERT_TRUE(runUntil([&] { return !page->isPushRequestRunning(); }));
    // The parameter is the reverse of the switch: "1" denies messages when it is off, and "0"
    // accepts them when it is on.
    EXPECT_EQ(lastPushParameter("denymsg"), QStringLiteral("1"));
    EXPECT_EQ(lastPushParameter("devicetoken"), kSettingTestToken);
    EXPECT_FALSE(ConfigurationCenter::sharedCenter().wantReceivePush());
    EXPECT_FALSE(page->receivePushSwitch()->on());
    EXPECT_FALSE(page->pushInd());
    EXPECT_EQ(rowsOfPushGroup(), 1);
    // The switch stays locked for a while after the answer. That delay runs on the virtual clock,
    // so it ends only when the test advances the time, and the second flip has to come after that.
    EXPECT_FALSE(page->receivePushSwitch()->isUserInteractionEnabled());
    time.advance(0.5);
    EXPECT_TRUE(page->receivePushSwitch()->isUserInteractionEnabled());

    // On again: "denymsg" 0 and the period row is back.
    flip(page->receivePushSwitch());
    ASSERT_TRUE(runUntil([&] { return !page->isPushRequestRunning(); }));
    EXPECT_EQ(lastPushParameter("denymsg"), QStringLiteral("0"));
    EXPECT_TRUE(ConfigurationCenter::sharedCenter().wantReceivePush());
    EXPECT_EQ(rowsOfPushGroup(), 2);
}

TEST_F(PersonalSettingTest, AFailingPushRequestPutsTheSwitchBackAndTellsTheUser)
{
    // Nothing listens there.
    ConfigurationCenter::sharedCenter().setOpenAPIUrlBase(QStringLiteral("http://127.0.0.1:9"));
    flip(page->receivePushSwitch());
    // The row is already gone before the request has failed; the failure must bring it back along
    // with the switch.
    EXPECT_EQ(rowsOfPushGroup(), 1);
    ASSERT_TRUE(runUntil([&] { return !page->isPushRequestRunning(); }, 15000));
    EXPECT_TRUE(page->receivePushSwitch()->on());
    EXPECT_TRUE(ConfigurationCenter::sharedCenter().wantReceivePush());
    EXPECT_EQ(rowsOfPushGroup(), 2);
    EXPECT_TRUE(toastShows(PersonalSettingViewController::kSettingFailed));
}

TEST_F(PersonalSettingTest, WithoutNetworkOrTokenThePushSwitchGoesBack)
{
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    flip(page->receivePushSwitch());
    // Checked without waiting: with no network the switch returns within the tap itself and no
    // request is started.
    EXPECT_TRUE(page->receivePushSwitch()->on());
    EXPECT_FALSE(page->isPushRequestRunning());
    EXPECT_TRUE(toastShows(PersonalSettingViewController::kSettingFailed));

    // No token: the Data center refuses the request (-8) and the notification alert follows.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    userDefaultUtility::setDeviceToken(QStringLiteral(""));
    flip(page->receivePushSwitch());
    // The alert comes later than the switch's return. At 0.1 seconds the switch is back but no
    // alert is shown; by 0.4 seconds in all it must be there.
    time.advance(0.1);
    EXPECT_FALSE(page->isPushRequestRunning());
    EXPECT_TRUE(page->receivePushSwitch()->on());
    EXPECT_FALSE(page->shownAlert());
    time.advance(0.3);
    ASSERT_TRUE(page->shownAlert());
    EXPECT_EQ(page->shownAlert()->title(), QStringLiteral("通知提醒"));

    // The period page does not open either; the system is asked to register.
    CustomAlertViewController::resetForTesting();
    // The alert from the switch was cleared first, so it cannot stand in the way of this attempt.
    // The count of 1 covers the whole test, since SetUp resets the application.
    EXPECT_EQ(openPeriod(), nullptr);
    EXPECT_EQ(Application::shared().remoteNotificationRegistrationCount(), 1);
    EXPECT_EQ(Application::shared().enabledRemoteNotificationTypes(), 7);
}

TEST_F(PersonalSettingTest, ThePeriodWithoutNotificationsSaysThatThereAreNoSystemSettings)
{
    // No device token, and nothing here opens the system's settings.
    userDefaultUtility::setDeviceToken(QStringLiteral(""));
    CustomAlertViewController::resetForTesting();
    EXPECT_EQ(openPeriod(), nullptr);
    ASSERT_TRUE(page->shownAlert());
    EXPECT_EQ(page->shownAlert()->message(), UnavailablePages::systemSettingsMissingText());

    // Where the settings' address is offered but does not open, the tap on
    // 设置 says so too.
    CustomAlertViewController::resetForTesting();
    // A handler that returns false stands for an address that is known but fails to open. It must
    // be set before the period is tapped, as the page then shows an alert with a confirm button
    // instead of the plain message.
    Application::shared().setOpenURLHandler([](const QString&) { return false; });
    EXPECT_EQ(openPeriod(), nullptr);
    ASSERT_TRUE(page->shownAlert());
    page->customAlertViewControllerClickedButtonAtIndex(page->shownAlert(), CustomAlertViewController::kConfirmButtonIndex);
    const auto alerts = uitest::findViews<AlertView>();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message(), UnavailablePages::systemSettingsMissingText());
    // Closed without animation and its deletion sent at once, so no alert is left over when the
    // test ends.
    alerts.back()->dismissWithClickedButtonIndex(0, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Application::shared().setOpenURLHandler(nullptr);
}

TEST_F(PersonalSettingTest, ThePeriodTexts)
{
    // An end later than the start is plain, an earlier end gets the next-day mark, and equal times
    // mean the whole day. The first case also guards against comparing as text, where "9:00" sorts
    // after "22:00" and would wrongly get the mark.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"9:00", "22:00", "9:00 至 22:00"},
        {"22:00", "9:00", "22:00 至 9:00 (次日)"},
        {"9:00", "9:00", "全天"},
        {"0:30", "21:30", "0:30 至 21:30"},
    };
    for (const auto& [start, end, text] : cases)
        EXPECT_EQ(PushHourSelectionViewController::periodText(QString::fromUtf8(start), QString::fromUtf8(end)),
                  QString::fromUtf8(text));
    EXPECT_EQ(page->timeLabel()->text(), QStringLiteral("9:00 至 22:00"));
}

TEST_F(PersonalSettingTest, ThePeriodPageOpensOnTheStoredPeriodAndDoneWithoutAChangeSendsNothing)
{
    PushHourSelectionViewController* period = openPeriod();
    ASSERT_TRUE(period);
    ASSERT_TRUE(page->popTimeSettingVC());
    EXPECT_TRUE(page->popTimeSettingVC()->isPopoverVisible());
    EXPECT_EQ(shell->m_popover, page->popTimeSettingVC());
    EXPECT_EQ(period->navigationItem()->title(), QStringLiteral("提醒时间段"));
    // Rows of the first component are the hours themselves, so 9 is nine o'clock. In the second
    // component row 0 is ":00" and row 1 is ":30".
    EXPECT_EQ(period->startPicker()->selectedRowInComponent(0), 9);
    EXPECT_EQ(period->startPicker()->selectedRowInComponent(1), 0);
    EXPECT_EQ(period->endPicker()->selectedRowInComponent(0), 22);
    EXPECT_EQ(period->endPicker()->selectedRowInComponent(1), 0);
    EXPECT_EQ(period->hourLabel()->text(), QStringLiteral("9:00 至 22:00"));
    EXPECT_TRUE(testing_support::saveScreenPicture(QStringLiteral("personal-centre-push-period")).size() > 0);

    // A change and back, then Done: the popover closes and nothing is sent.
    period->startPicker()->selectRow(10, 0, false);
    // The test moves the picker and then reports the choice to the page itself. Both steps are
    // needed: one sets the rows, the other makes the page read them.
    period->didSelectRow(period->startPicker(), 10, 0);
    EXPECT_EQ(period->startHour(), QStringLiteral("10:00"));
    period->startPicker()->selectRow(9, 0, false);
    period->didSelectRow(period->startPicker(), 9, 0);
    period->doneButtonClicked();
    EXPECT_FALSE(page->popTimeSettingVC());
    EXPECT_FALSE(page->isPushRequestRunning());
    // An empty path means that no registration was recorded since SetUp.
    EXPECT_TRUE(sample::endpoints::lastRequest("/mobile_user/push/uploadtoken.json").path.empty());
}

TEST_F(PersonalSettingTest, CancelDuringAPeriodRequestCancelsItAndDoneStoresANewPeriod)
{
    PushHourSelectionViewController* period = openPeriod();
    ASSERT_TRUE(period);
    period->endPicker()->selectRow(8, 0, false);
    period->endPicker()->selectRow(1, 1, false);
    // Only the minute change is reported, yet the result is 8:30, so the hour must come from the
    // picker's current rows and not from this call's arguments.
    period->didSelectRow(period->endPicker(), 1, 1);
    EXPECT_EQ(period->endHour(), QStringLiteral("8:30"));
    EXPECT_EQ(period->hourLabel()->text(), QStringLiteral("9:00 至 8:30 (次日)"));
    period->doneButtonClicked();
    EXPECT_TRUE(page->isPushRequestRunning());
    ASSERT_TRUE(period->ind());
    EXPECT_FALSE(period->startPicker()->isUserInteractionEnabled());
    period->cancelButtonClicked();
    EXPECT_FALSE(page->isPushRequestRunning());
    EXPECT_EQ(page->pushConfigReuqestID(), 0);
    EXPECT_FALSE(page->popTimeSettingVC());
    // Runs work still queued for the main thread, so that a late answer to the cancelled request
    // would have its chance to store 8:30 before the old end hour is checked.
    platform::mainthread::drain();
    EXPECT_EQ(ConfigurationCenter::sharedCenter().pushEndHour(), QStringLiteral("22:00"));

    // Again, and this time the server's answer stores it.
    period = openPeriod();
    ASSERT_TRUE(period);
    period->endPicker()->selectRow(8, 0, false);
    period->endPicker()->selectRow(1, 1, false);
    period->didSelectRow(period->endPicker(), 1, 1);
    period->doneButtonClicked();
    ASSERT_TRUE(runUntil([&] { return !page->isPushRequestRunning(); }));
    EXPECT_EQ(ConfigurationCenter::sharedCenter().pushEndHour(), QStringLiteral("8:30"));
    EXPECT_EQ(ConfigurationCenter::sharedCenter().pushStartHour(), QStringLiteral("9:00"));
    EXPECT_FALSE(page->popTimeSettingVC());
    EXPECT_EQ(page->timeLabel()->text(), QStringLiteral("9:00 至 8:30 (次日)"));
    EXPECT_EQ(lastPushParameter("denymsg"), QStringLiteral("0"));
}

TEST_F(PersonalSettingTest, ClearingTheCachesAsksFirstAndShowsTheSpinnerUntilTheEnd)
{
    page->didSelectRowAtIndexPath(page->tableView(), IndexPath::forRow(0, 2));
    ASSERT_TRUE(page->shownAlert());
    EXPECT_EQ(page->shownAlert()->title(), QStringLiteral("清除应用缓存"));
    page->customAlertViewControllerClickedButtonAtIndex(page->shownAlert(), CustomAlertViewController::kConfirmButtonIndex);
    // The whole list is compared, so confirming must ask the shell for the clearing exactly once
    // and for nothing else.
    EXPECT_EQ(shell->calls, QStringList{QStringLiteral("clear cache")});
    EXPECT_EQ(logs.last(), QStringLiteral("18005"));
    // The double's clearing ends at once.
    EXPECT_FALSE(page->clearCacheInd());
}

} // namespace
