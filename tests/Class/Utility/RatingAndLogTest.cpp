// The rating prompt over virtual days, and the on-device text log with its viewer.
#include "platform/ui/UiTestSupport.h"

#include "Class/Utility/CQVLog.h"
#include "Class/Utility/userDefaultUtility.h"
#include "Class/Utility/userScoreUtility.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"

#include <QFile>

#include <memory>

using namespace platform::ui;

// Drives the rating prompt and the text log under virtual time and a temporary home. The rating
// tests repeat a launch on chosen days: the stored count of consecutive days decides whether the
// prompt shows, and the tapped button decides what later launches do. The log tests write lines
// that stay in a buffer until the fiftieth or until the file is closed; opening the viewer closes
// it, so the whole text can be read back. Both features keep shared state between tests, which
// each fixture's teardown clears before the base one runs.
class RatingPromptTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Application::shared().setOpenURLHandler([this](const QString& url) { opened << url; return true; });
    }
    void TearDown() override
    {
        // The singleton can still hold a shown alert, so it goes before the base teardown.
        userScoreUtility::releaseInstance();
        UiTest::TearDown();
    }
    // One launch on the next day (or the same day with `days` 0); answers whether the prompt showed.
    bool launchAfterDays(int days)
    {
        time.advance(days * 86400.0);
        userScoreUtility::sharedInstance()->checkUserScore();
        QCoreApplication::processEvents();
        return userScoreUtility::sharedInstance()->shownAlert() != nullptr;
    }
    // Taps a button of the shown prompt. A failed ASSERT leaves only this method, so the calling
    // test goes on after it.
    void answer(const QString& title)
    {
        Button* b = uitest::findButtonWithTitle(title);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(uitest::tap(b));
        // Half a virtual second lets the alert close, and the flush runs its deferred deletes, so
        // that the next launch does not meet the old one.
        time.advance(0.5);
        flushDeletes();
    }
    testing_support::TemporaryHome home;
    QStringList opened;
};

TEST_F(RatingPromptTest, ThirdConsecutiveDayPromptsUntilAnswered)
{
    EXPECT_FALSE(launchAfterDays(0));
    EXPECT_EQ(userDefaultUtility::getUserUseVideoClientTimes(), 1);
    EXPECT_FALSE(launchAfterDays(0));  // same day: nothing changes
    EXPECT_EQ(userDefaultUtility::getUserUseVideoClientTimes(), 1);
    EXPECT_FALSE(launchAfterDays(1));
    EXPECT_EQ(userDefaultUtility::getUserUseVideoClientTimes(), 2);
    EXPECT_TRUE(launchAfterDays(1));  // day 3
    EXPECT_NE(uitest::findViewWithText(userScoreUtility::kTitle), nullptr);
    answer(userScoreUtility::kLaterButton);  // "稍后再说": counting restarts at 1
    EXPECT_EQ(userDefaultUtility::getUserUseVideoClientTimes(), 1);
    EXPECT_FALSE(launchAfterDays(1));
    // Counting from 1 again, the two launches reach 2 and 3, so the prompt is back on the second.
    EXPECT_TRUE(launchAfterDays(1));
    answer(userScoreUtility::kRateButton);  // "立即评分": flag set and the review page opens
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith("itms-apps://"));
    EXPECT_TRUE(opened[0].contains("/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id="));
    EXPECT_FALSE(launchAfterDays(1));
    EXPECT_FALSE(launchAfterDays(1));
}

TEST_F(RatingPromptTest, AGapRestartsAndAPushActivationSkipsOnePrompt)
{
    launchAfterDays(0);
    // Days 0 and 2 are not consecutive, so the count starts at 1 again instead of going to 2.
    launchAfterDays(2);  // a gap
    EXPECT_EQ(userDefaultUtility::getUserUseVideoClientTimes(), 1);
    launchAfterDays(1);
    // The launches above have already created the singleton, so it can note this message; the
    // stored count is 2 at this point.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("APNsAppWillBeActive"));
    EXPECT_FALSE(launchAfterDays(1));  // skipped once
    EXPECT_TRUE(launchAfterDays(1));   // the next day prompts again (the count was not stored)
    answer(userScoreUtility::kNeverButton);
    EXPECT_TRUE(userDefaultUtility::getNotNoticeUserScore());
    EXPECT_FALSE(launchAfterDays(1));
}

class TextLogTest : public UiTest {
protected:
    // QFile::size reports what is on disk, not what the stream still holds, and 0 for a file that
    // does not exist.
    static qint64 fileSize() { return QFile(CQVLog::filePath()).size(); }
    static QByteArray fileBytes()
    {
        QFile f(CQVLog::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The viewer presented over a plain page, which keeps it.
    LogViewController* presentViewer()
    {
        base = std::make_unique<ViewController>();
        window->setRootViewController(base.get());
        viewer = std::make_unique<LogViewController>(base.get());
        base->presentViewController(viewer.get(), false);
        return viewer.get();
    }
    void TearDown() override
    {
        // The open file is static state and would otherwise last into the next test, which has a
        // home of its own.
        CQVLog::closeFile();
        // The window holds a bare pointer, so it must let go of base before base is destroyed. The
        // viewer, built with base, goes before it.
        if (window)
            window->setRootViewController(nullptr);
        viewer.reset();
        base.reset();
        UiTest::TearDown();
    }
    testing_support::TemporaryHome home;
    std::unique_ptr<ViewController> base;
    std::unique_ptr<LogViewController> viewer;
};

TEST_F(TextLogTest, TheFiftiethLineFlushesTheFortyNinthDoesNot)
{
    EXPECT_EQ(CQVLog::filePath(), platform::folders::documents() + "/log.txt");
    EXPECT_FALSE(CQVLog::isFileOpen());
    for (int i = 1; i <= 49; ++i)
        CQVLog::instance().log(QStringLiteral("line %1").arg(i));
    EXPECT_TRUE(CQVLog::isFileOpen());
    EXPECT_EQ(CQVLog::instance().logTimes(), 49);
    EXPECT_EQ(fileSize(), 0); // still in the stream's buffer
    CQVLog::instance().log(QStringLiteral("line 50"));
    EXPECT_EQ(CQVLog::instance().logTimes(), 0);
    EXPECT_TRUE(fileBytes().endsWith("line 49\nline 50\n"));
    const qint64 flushed = fileSize();
    for (int i = 51; i <= 99; ++i)
        CQVLog::instance().log(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(fileSize(), flushed);
    CQVLog::instance().log(QStringLiteral("line 100"));
    EXPECT_TRUE(fileBytes().endsWith("line 100\n"));
}

TEST_F(TextLogTest, OpeningTheViewerClosesTheFileAndTheNextLineOpensItAgainAndAppends)
{
    CQVLog::instance().log(QStringLiteral("before"));
    EXPECT_EQ(fileSize(), 0);
    presentViewer();
    // Closed: what was written is on disk, and shown.
    EXPECT_FALSE(CQVLog::isFileOpen());
    EXPECT_EQ(fileBytes(), "before\n");
    EXPECT_EQ(viewer->textView()->text(), "before\n");

    CQVLog::instance().log(QStringLiteral("after"));
    EXPECT_TRUE(CQVLog::isFileOpen());
    // One line is far from the fiftieth, so closing is what brings it to disk for the comparison.
    CQVLog::closeFile();
    EXPECT_EQ(fileBytes(), "before\nafter\n");
}

TEST_F(TextLogTest, TheViewerShowsTheFilesUtf8TextWholeLaysOutBothOrientationsAndClosesOnItsButton)
{
    CQVLog::instance().log(QStringLiteral("播放开始: 第1集 (高清)"));
    CQVLog::instance().log(QStringLiteral("segment 3 took 120 ms"));
    // Loaded, it lays itself out for the application's landscape.
    LogViewController loaded(nullptr);
    // Asking for the view loads the page without presenting it; the text view itself is the root
    // view.
    ASSERT_EQ(loaded.view(), loaded.textView());
    EXPECT_EQ(loaded.textView()->frame(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(loaded.closeBtn()->frame(), Rect(900, 20, 70, 40));

    presentViewer();
    ASSERT_NE(viewer->textView(), nullptr);
    EXPECT_EQ(viewer->textView()->text(), QStringLiteral("播放开始: 第1集 (高清)\nsegment 3 took 120 ms\n"));
    EXPECT_FALSE(viewer->textView()->isEditable());
    EXPECT_EQ(viewer->closeBtn()->frame(), Rect(900, 20, 70, 40));
    EXPECT_EQ(viewer->closeBtn()->titleForState(ControlStateNormal), "close");
    EXPECT_EQ(viewer->closeBtn()->titleColorForState(ControlStateNormal), QColor(Qt::red));
    EXPECT_EQ(viewer->supportedInterfaceOrientations(), 24);
    EXPECT_FALSE(testing_support::saveViewPicture("text-log-viewer", viewer->textView()).isEmpty());

    // Called directly with no time advanced, so the new frames must be set at once, not when a
    // rotation ends.
    viewer->willRotateToInterfaceOrientation(InterfaceOrientation::Portrait, 0.3);
    EXPECT_EQ(viewer->textView()->frame(), Rect(0, 0, 768, 1024));
    // The button's place is set per orientation, not by a fixed margin: it ends at 710 of 768 here
    // and at 970 of 1024 in landscape, leaving 58 and 54.
    EXPECT_EQ(viewer->closeBtn()->frame(), Rect(640, 20, 70, 40));
    viewer->willRotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_EQ(viewer->textView()->frame(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(viewer->closeBtn()->frame(), Rect(900, 20, 70, 40));

    EXPECT_EQ(base->presentedViewController(), viewer.get());
    ASSERT_TRUE(uitest::tap(viewer->closeBtn()));
    // Gives the dismissal time to finish before the check.
    time.advance(1);
    EXPECT_EQ(base->presentedViewController(), nullptr);
}
