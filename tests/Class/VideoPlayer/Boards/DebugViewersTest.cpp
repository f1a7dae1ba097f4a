// The statistics report viewer, the loading-log viewer and the log window:
// the alert text of an entry, the coloured runs of a line, the viewer
// presented once per batch of entries, the log read into the viewer only
// when there is some, the mail address of the log, and the window keeping
// the newest 100 lines.
#include "Class/VideoPlayer/DebugLog/QMVPDebugLogViewController.h"
#include "Class/VideoPlayer/LogFormsManager/LFLogFormsManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Gives each test a visible window whose root page can present the viewers. The log manager and
// the log window are shared objects, so they are released after each test and carry no entries
// into the next.
class DebugViewers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without animations, presenting and dismissing take effect at once and can be checked on
        // the next line.
        View::setAnimationsEnabled(false);
        Application::shared().resetForTesting();
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        window->setRootViewController(&page);
    }
    void TearDown() override
    {
        LFLogFormsManager::releaseSharedLogFormsManager();
        PKLogWindow::resetInstance();
        // The page is a member of the fixture and not the window's own, so it is detached before
        // the window is destroyed.
        window->setRootViewController(nullptr);
        window.reset();
        Application::shared().resetForTesting();
        View::setAnimationsEnabled(true);
    }
    // Builds an entry whose lines keep the given order and have no description.
    static LFLogItemPtr entry(const QString& key, std::initializer_list<std::pair<QString, QString>> lines)
    {
        auto item = std::make_shared<LFLogItem>();
        item->key = key;
        for (const auto& [k, v] : lines)
            item->addLogCell(std::make_shared<LFLogCell>(k, v, QString()));
        return item;
    }
    testing_support::TemporaryHome home;
    ViewController page;
    std::unique_ptr<Window> window;
};

TEST_F(DebugViewers, AnEntryShowsItsLinesInAnAlert)
{
    // The lines are joined by a line break with none at the end. The key is not part of the
    // message; it becomes the title of the alert.
    EXPECT_EQ(entry("VV", {{"a", "1"}, {"b", "2"}})->logMessage(), QStringLiteral("a: 1\nb: 2"));
    EXPECT_EQ(entry("VV", {})->logMessage(), QStringLiteral("无记录"));
    entry("VV", {{"a", "1"}})->showLog();
    const auto alerts = uitest::findViews<AlertView>();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), QStringLiteral("a: 1"));
    EXPECT_EQ(alerts.front()->title(), QStringLiteral("VV"));
    EXPECT_EQ(alerts.front()->buttonTitleAtIndex(0), QStringLiteral("确定"));
    // Gone again, so that no alert is left over the screens of later tests.
    QPointer<AlertView> alert(alerts.front());
    // The alert becomes visible only as the event loop runs, so the test waits before dismissing
    // it.
    ASSERT_TRUE(testing_support::runUntil([&] { return alert->isVisible(); }, 2000));
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(alert->isVisible());
    // The dismissed alert is deleted later by a posted event. Sending such events here deletes it
    // now, and the guarded pointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alert);
}

TEST_F(DebugViewers, ALineIsDrawnInThreeRuns)
{
    auto cell = std::make_shared<LFLogCell>("vid", "12", QStringLiteral("视频"));
    // The caller owns the label that the function creates.
    std::unique_ptr<LFAttributedLabel> label(LFAttributedLabel::createLogCellLabel(cell));
    EXPECT_EQ(label->text(), QStringLiteral("vid:12(视频)"));
    // In "vid:12(视频)" the key takes positions 0 to 2, the colon 3, the value 4 and 5, and the
    // description with its brackets 6 to 9. Positions 1, 4 and 8 therefore sample one run each.
    const auto key = label->attributesAt(1);
    const auto value = label->attributesAt(4);
    const auto description = label->attributesAt(8);
    EXPECT_EQ(key.first, fonts::systemFont(16));
    EXPECT_EQ(key.second, QColor(Qt::black));
    EXPECT_EQ(label->attributesAt(3).second, QColor(Qt::red)); // the colon goes with the value
    EXPECT_EQ(value.first, fonts::systemFont(18));
    EXPECT_EQ(value.second, QColor(Qt::red));
    EXPECT_EQ(description.first, fonts::systemFont(16));
    EXPECT_EQ(description.second, QColor(Qt::darkGray));
}

TEST_F(DebugViewers, TheViewerPresentsEachBatchOnce)
{
    auto& manager = LFLogFormsManager::defaultLogFormsManager();
    // The returned text is empty on success. With nothing to show it is a message, and no viewer
    // is presented.
    EXPECT_FALSE(manager.showReportFormsInContainer(&page).isEmpty());
    EXPECT_FALSE(page.presentedViewController());

    // Each report becomes one section with a row for each line: two rows for this map, one for the
    // entry after it.
    manager.reportLog(QVariantMap{{"vid", 12}, {"aid", 3}}, QStringLiteral("播放"));
    manager.reportLogItem(entry("VV", {{"a", "1"}}));
    // A null entry is ignored, so the table has two sections and not three.
    manager.reportLogItem(nullptr);
    EXPECT_TRUE(manager.showReportFormsInContainer(&page).isEmpty());
    auto* viewer = qobject_cast<LFLogFormsViewController*>(page.presentedViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    TableView* table = viewer->tableBoard();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    // A section that does not exist has no rows.
    EXPECT_EQ(viewer->numberOfRowsInSection(table, 7), 0);
    // The header is twice as high as the entry's own size at the width of the view.
    EXPECT_EQ(viewer->heightForHeaderInSection(table, 1),
              2 * viewer->logItemList().at(1)->logItemSizeWithMaxWidth(viewer->view()->bounds().width()).height);

    viewer->onDone();
    EXPECT_FALSE(page.presentedViewController());
    // The batch was shown once, so asking again without new reports presents nothing.
    EXPECT_FALSE(manager.showReportFormsInContainer(&page).isEmpty());
    EXPECT_FALSE(page.presentedViewController());
}

TEST_F(DebugViewers, TheLoadingLogViewerReadsOnlyRealSummariesAndMailsThem)
{
    // The source of the summary can have three states: no value, a null string, or text. The
    // viewer gets a function that reads this variable by reference, so each call sees its current
    // state.
    std::optional<QString> summary;
    auto owned = std::make_unique<QMVPDebugLogViewController>(nullptr, [&] { return summary; });
    // Taken before ownership passes to the page that presents the viewer.
    QMVPDebugLogViewController* viewer = owned.get();
    page.presentViewController(std::move(owned), false);
    ASSERT_TRUE(viewer->logView());
    const QString first = viewer->logView()->text();
    EXPECT_FALSE(first.isEmpty()); // the device information
    // No value and then a null string: neither may change the text.
    viewer->videoPlayerAccessLogMonitor();
    summary = QString();
    viewer->videoPlayerAccessLogMonitor();
    EXPECT_EQ(viewer->logView()->text(), first);
    summary = QStringLiteral("\nsegment 3 took 0.4 s");
    viewer->videoPlayerAccessLogMonitor();
    // The summary is appended as it is; its leading line break separates it from the device
    // information.
    EXPECT_EQ(viewer->logView()->text(), first + *summary);

    // The address is percent-encoded, so it is decoded before its text is compared.
    const QString mail = QUrl::fromPercentEncoding(viewer->mailURL().toLatin1());
    EXPECT_TRUE(mail.startsWith(QStringLiteral("mailto://") + kQMVPDebugLogSupportAddress
                                + QStringLiteral("?subject=视频加载日志&body=请提供您的IP:")));
    EXPECT_TRUE(mail.endsWith(QStringLiteral("视频日志:<br>") + first + *summary));
    QString opened;
    // Catches the address in place of opening it, and answers that it was handled.
    Application::shared().setOpenURLHandler([&](const QString& url) {
        opened = url;
        return true;
    });
    // Read before sending, because sending also closes the viewer.
    const QString address = viewer->mailURL();
    viewer->onSend();
    EXPECT_EQ(opened, address);
    EXPECT_FALSE(page.presentedViewController());
}

TEST_F(DebugViewers, TheLogWindowKeepsTheNewest100Lines)
{
    PKLogWindow* logWindow = PKLogWindow::getInstance();
    EXPECT_EQ(PKLogWindow::getInstance(), logWindow);
    EXPECT_TRUE(logWindow->isHidden());
    // One line more than the window keeps, so exactly the first one must drop out.
    for (int i = 1; i <= 101; ++i)
        logWindow->postLog(QStringLiteral("line %1").arg(i));
    const QStringList lines = logWindow->logs();
    ASSERT_EQ(lines.size(), 100);
    EXPECT_EQ(lines.first(), QStringLiteral("line 2"));
    EXPECT_EQ(lines.last(), QStringLiteral("line 101"));
    // The list of lines is current at once, but the table follows through the event loop, so the
    // test waits for it.
    ASSERT_TRUE(testing_support::runUntil([&] { return logWindow->table()->numberOfRowsInSection(0) == 100; }));
    logWindow->clear();
    EXPECT_TRUE(logWindow->logs().isEmpty());

    logWindow->setLogWndShow(true);
    EXPECT_EQ(logWindow->panel()->alpha(), 1);
    // At zero opacity the window stops taking input, so an invisible window does not catch
    // touches.
    logWindow->setLogWndAlpha(0);
    EXPECT_FALSE(logWindow->isUserInteractionEnabled());
    // Enabling the window stops the automatic scrolling to the newest line, and disabling it
    // starts the scrolling again.
    logWindow->setLogWndEnable(true);
    EXPECT_FALSE(logWindow->autoScrollToBottom());
    logWindow->setLogWndEnable(false);
    EXPECT_TRUE(logWindow->autoScrollToBottom());
}

} // namespace
