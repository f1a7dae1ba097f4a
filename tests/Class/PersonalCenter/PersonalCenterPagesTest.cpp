// The about page's update row by the version check's state, and the
// log-in-first guide's layout by list type, with pictures of both.
#include "Class/PersonalCenter/About/PersonalCenterAboutViewController.h"
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "platform/foundation/NotificationCenter.h"
#include "Class/PersonalCenter/NoLoginViewController.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "Class/UserActionLogCapture.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Stands in for the application's shell: each override appends a word to `calls` instead of
// opening a screen. Tests compare the whole list, so a missing, doubled or different call fails
// them. The fixture installs it as the PersonalCenterShell service, which is how taps in the pages
// reach it without the tests passing it to them.
class PagesTestShell : public PersonalCenterShell {
public:
    void showLoginView() override { calls << QStringLiteral("login"); }
    void showAppStoreUpdateVC() override { calls << QStringLiteral("store update"); }
    QStringList calls;
};

// Shared ground for both pages. The shell and the log capture are in place before a test builds a
// page, and `logs` is filled through the capture while the test runs, so it can be cleared between
// taps. Members are destroyed in reverse order: the window goes first and the temporary home last.
class PersonalCenterPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Services::root().install<PersonalCenterShell>(shell);
        captureUserActionLogs(logs);
        // The about page's version label is built from this: "3.6" is expected there as "iPad
        // V3.6".
        ConfigurationCenter::sharedCenter().setAppVersion(QStringLiteral("3.6"));
        window.makeKeyAndVisible();
    }
    void TearDown() override { window.setRootViewController(nullptr); }

    testing_support::TemporaryHome home;
    std::shared_ptr<PagesTestShell> shell = std::make_shared<PagesTestShell>();
    QStringList logs;
    Window window;
};

// One state of the version check and what the row must show for it. `latest` and `text` are UTF-8,
// and `arrow` stands for an accessory view being present at all, whatever it looks like.
struct AboutRowCase {
    int state;
    const char* latest;
    const char* text;
    bool arrow;
    bool answered = true; // whether the version check was answered
};

TEST_F(PersonalCenterPagesTest, TheAboutRowFollowsTheUpdateStateAndLeadsToTheStoreOnlyWithAnUpdate)
{
    PersonalCenterAboutViewController about;
    window.setRootViewController(&about);
    about.view()->setFrame(Rect(204, 52, 823, 640));
    EXPECT_EQ(about.versionLabel()->text(), QStringLiteral("iPad V3.6"));
    // States 1 and 2 both offer the latest version, and the text takes its number from `latest`:
    // "4.0" gives "V4.0". State 0 shows a text only when the check was answered. State 7 stands
    // for a value with no text of its own: the row is blank and has no arrow.
    const AboutRowCase cases[] = {
        {1, "3.5", "升级到最新版本 V3.5", true},
        {2, "4.0", "升级到最新版本 V4.0", true},
        {0, "3.5", "已经是最新版本", false},
        {0, "", "", false, false}, // no answer says there is no update
        {7, "3.5", "", false},
    };
    // One page instance serves all the cases, so each also proves that the row drops what the case
    // before it showed, such as the arrow of state 2 when state 0 follows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ConfigurationCenter::sharedCenter().setUpdateState(c.state);
        ConfigurationCenter::sharedCenter().setLatestVersion(QString::fromUtf8(c.latest));
        ConfigurationCenter::sharedCenter().setHasUpdateAnswer(c.answered);
        // Appearing again is what makes the page take up the new settings here, as no notification
        // is posted in this test. The layout pass comes before the cell is fetched and read.
        about.myViewWillAppear();
        about.view()->layoutIfNeeded();
        TableViewCell* row = about.tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->textLabel()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(row->accessoryView() != nullptr, c.arrow);
        // Cleared just before the tap, so that what is recorded afterwards belongs to this case
        // alone.
        shell->calls.clear();
        logs.clear();
        about.didSelectRowAtIndexPath(about.tableView(), IndexPath::forRow(0, 0));
        // The tap depends on the state being other than 0, not on the row having a text: state 7
        // is blank yet is still expected to lead to the store and log 12012.
        if (c.state != 0) {
            EXPECT_EQ(shell->calls, QStringList{QStringLiteral("store update")});
            EXPECT_EQ(logs, QStringList{QStringLiteral("12012")});
        } else {
            EXPECT_TRUE(shell->calls.isEmpty());
            EXPECT_TRUE(logs.isEmpty());
        }
    }
    // The last case left the row blank, so an update is set again for the picture. The answer flag
    // is still true from that case and needs no setting.
    ConfigurationCenter::sharedCenter().setUpdateState(1);
    ConfigurationCenter::sharedCenter().setLatestVersion(QStringLiteral("3.5"));
    about.myViewWillAppear();
    about.view()->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("personal-centre-about-page"), about.view()).isEmpty());
}

TEST_F(PersonalCenterPagesTest, TheAboutRowSaysNothingUntilTheVersionCheckIsAnsweredThenFollowsTheAnswer)
{
    auto& config = ConfigurationCenter::sharedCenter();
    // The configuration centre is a shared object, so the unanswered state is set explicitly
    // instead of relying on what another test left.
    config.setHasUpdateAnswer(false);
    config.setUpdateState(0);
    PersonalCenterAboutViewController about;
    window.setRootViewController(&about);
    about.view()->setFrame(Rect(204, 52, 823, 640));
    about.myViewWillAppear();
    about.view()->layoutIfNeeded();
    // A missing row gives a text of its own. An empty string would pass the checks for a blank row
    // even if the table had no row at all.
    const auto rowText = [&] {
        TableViewCell* row = about.tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
        return row ? row->textLabel()->text() : QStringLiteral("(no row)");
    };
    EXPECT_EQ(rowText(), QString());

    // An answer that cannot be read says nothing either.
    config.storeUpdateInfo({}, true);
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationGotUpdateResult));
    about.view()->layoutIfNeeded();
    EXPECT_EQ(rowText(), QString());

    // The check asked again once the service answers: the open page shows it.
    config.storeUpdateInfo({{QStringLiteral("upgrade"), 1}, {QStringLiteral("latestver"), QStringLiteral("3.7")}}, false);
    // The page is not told to appear again, so the new text has to come by way of this
    // notification. The stored answer supplies both parts: `upgrade` 1 chooses the wording and
    // `latestver` the "3.7" in it.
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationGotUpdateResult));
    about.view()->layoutIfNeeded();
    EXPECT_EQ(rowText(), QStringLiteral("升级到最新版本 V3.7"));
}

// Expected layout for one list type. `picture` only tells whether an image must be there: the test
// compares its emptiness with the image being null, not the file name with the image.
struct GuideCase {
    int type;
    const char* picture;
    Rect pictureFrame, titleFrame, textFrame, buttonFrame;
};

TEST_F(PersonalCenterPagesTest, TheGuideIsLaidOutByListTypeWithItsLoginButtonHidden)
{
    // Types 2 and 4 differ only in the button's x, 400 against 430. In all three known types the
    // text starts 35 below the title, as 32 + 35 = 67 and 85 + 35 = 120. Type 9 is unknown to the
    // guide: no picture, and empty frames throughout.
    const GuideCase cases[] = {
        {2, "Collection-Nodecision.png", Rect(86, 103, 650, 466), Rect(95, 32, 300, 25), Rect(95, 67, 350, 20),
         Rect(400, 52, 127, 48)},
        {3, "Upload-Nodecision.png", Rect(86, 135, 650, 466), Rect(275, 85, 300, 25), Rect(275, 120, 350, 20),
         Rect(465, 70, 127, 48)},
        {4, "Subscribe-Nodecision.png", Rect(86, 103, 650, 466), Rect(95, 32, 300, 25), Rect(95, 67, 350, 20),
         Rect(430, 52, 127, 48)},
        {9, "", Rect(), Rect(), Rect(), Rect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        NoLoginViewController guide(c.type);
        guide.view()->setFrame(Rect(0, 0, 823, 640));
        EXPECT_EQ(guide.pictureView()->frame(), c.pictureFrame);
        EXPECT_EQ(guide.pictureView()->image().isNull(), QString::fromUtf8(c.picture).isEmpty());
        EXPECT_EQ(guide.titleLabel()->frame(), c.titleFrame);
        EXPECT_EQ(guide.textLabel()->frame(), c.textFrame);
        EXPECT_EQ(guide.loginButton()->frame(), c.buttonFrame);
        // Hidden holds for every type, the unknown one included; a host has to show the button
        // itself.
        EXPECT_TRUE(guide.loginButton()->isHidden());
        EXPECT_EQ(guide.titleLabel()->textColor(), QColor(68, 68, 68));
        EXPECT_EQ(guide.textLabel()->textColor(), QColor(93, 93, 93));
    }
    // The host sets the texts and shows the button; a tap asks for the login overlay.
    NoLoginViewController guide(NoLoginViewController::kFavourites);
    window.setRootViewController(&guide);
    guide.titleLabel()->setText(QStringLiteral("登录后可以同步收藏"));
    guide.textLabel()->setText(QStringLiteral("在任何设备上都能看到您收藏的视频"));
    guide.loginButton()->setHidden(false);
    // Fires the button's action directly, without a touch. Nothing was tapped in the loop above,
    // so the single "login" in `calls` comes from here.
    guide.loginButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(shell->calls, QStringList{QStringLiteral("login")});
    guide.view()->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("personal-centre-login-guide"), guide.view()).isEmpty());
}

} // namespace
