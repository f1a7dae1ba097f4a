// The developer screen: channel grids, the console capture and its undoing,
// the token mail's address and the mail fallback, and how it is shown.
#include "Class/Controller/viewController/ChannelDebugerViewController.h"
#include "Class/Controller/viewController/ConsoleCapture.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/QVDDLog.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::ui;

namespace {

// Keeps this process's standard output and error on /dev/null for the
// test, so that captured and restored output never reaches the test log.
class QuietConsole {
public:
    // Saves duplicates of both descriptors before pointing them at /dev/null, and the destructor
    // puts those duplicates back. An instance must therefore outlive everything in the test that
    // redirects output.
    QuietConsole()
    {
        // Text still in the stdio buffers belongs to the test log. Without this flush it would be
        // written after the switch and vanish into /dev/null.
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = ::dup(STDOUT_FILENO);
        m_err = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietConsole()
    {
        // Flushed while the descriptors still lead to /dev/null, since text left in the buffers
        // would otherwise reach the test log after the restore.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_out, STDOUT_FILENO);
        ::dup2(m_err, STDERR_FILENO);
        ::close(m_out);
        ::close(m_err);
    }
    // Compares device and inode numbers, which identify the file behind a descriptor whichever way
    // it was opened or duplicated. A failed stat call counts as false.
    static bool pointsAtNull(int fd)
    {
        struct stat a {}, b {};
        return ::fstat(fd, &a) == 0 && ::stat("/dev/null", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

private:
    int m_out = -1;
    int m_err = -1;
};

// Polls the condition while running the main thread's queue and Qt's events, so work posted there
// can make it true. The condition is tested before the clock, so one that already holds succeeds
// without waiting. Returns false once the time is up.
bool waitFor(const std::function<bool()>& done, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        platform::mainthread::drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class DeveloperScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared().resetForTesting();
        // Records each address instead of opening it, and returns true as if it had been opened.
        // Tests read the addresses back in call order.
        Application::shared().setOpenURLHandler([this](const QString& url) {
            opened.push_back(url);
            return true;
        });
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        rootController = std::make_unique<ViewController>();
        rootController->view()->setFrame(Rect(0, 0, 1024, 768));
        window->addSubview(rootController->view());
        // Reads the pointer at each call, so it follows the fixture's current controller. It
        // captures the fixture, which is why TearDown replaces it with an empty provider.
        ChannelDebugerViewController::setRootControllerProvider([this] { return rootController.get(); });
        ChannelDebugerViewController::setPassportProvider([] { return QStringLiteral("user@example"); });
    }
    void TearDown() override
    {
        // The shared screen outlives a single test unless released. It goes first, while the
        // window and root view it may be shown in still exist.
        ChannelDebugerViewController::releaseInstanceForTesting();
        ChannelDebugerViewController::setRootControllerProvider({});
        ChannelDebugerViewController::setPassportProvider({});
        window.reset();
        rootController.reset();
        // Moves virtual time on so that pending timed work can finish, then delivers the deletions
        // Qt has deferred. No event loop runs here to do that by itself.
        time.advance(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application::shared().resetForTesting();
    }

    // Members are destroyed in reverse order, so the home folder and the virtual clock outlast the
    // window and controller declared below them.
    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    std::unique_ptr<Window> window;
    std::unique_ptr<ViewController> rootController;
    std::vector<QString> opened;
};

} // namespace

TEST_F(DeveloperScreenTest, CapturesTheConsoleAndRestoresItOnStop)
{
    // Makes /dev/null the place output went before the capture, which is what the checks after
    // each stop compare against.
    QuietConsole quiet;
    ChannelDebugerViewController& screen = ChannelDebugerViewController::sharedInstance();
    screen.showDeveloperViewController();
    screen.startRecordNSLog();
    ASSERT_TRUE(screen.isRecordingNSLog());
    std::printf("hello from stdout\n");
    // Once stdout is not a terminal, stdio holds text back until its buffer fills, so the line
    // must be pushed out for the capture to see it.
    std::fflush(stdout);
    // Writes straight to the descriptor, past stdio, so the capture has to work at descriptor
    // level. The text is 15 characters plus the newline, hence 16.
    ASSERT_EQ(::write(STDERR_FILENO, "and from stderr\n", 16), 16);
    ASSERT_TRUE(waitFor([&] {
        return screen.logText().contains("hello from stdout") && screen.logText().contains("and from stderr");
    }));
    EXPECT_TRUE(screen.logView()->text().contains("hello from stdout"));  // shown as it arrives

    screen.stopRecordNSLog();
    EXPECT_FALSE(screen.isRecordingNSLog());
    EXPECT_TRUE(QuietConsole::pointsAtNull(STDOUT_FILENO));
    EXPECT_TRUE(QuietConsole::pointsAtNull(STDERR_FILENO));

    // 1 MiB after the stop goes where output went before and never blocks:
    // written without blocking, a pipe nobody reads would refuse most of it.
    const std::string chunk(64 * 1024, 'x');
    size_t total = 0;
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        // Status flags belong to the open file, which duplicated descriptors share, so the old
        // flags are put back after the loop.
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        // Sixteen chunks of 64 KiB make 1 MiB per descriptor, 2 MiB for both. A failed write
        // returns -1, which is raised to 0 so that it shows as a shortfall in the total and not as
        // a huge unsigned number.
        for (int i = 0; i < 16; ++i)
            total += size_t(std::max<ssize_t>(0, ::write(fd, chunk.data(), chunk.size())));
        ::fcntl(fd, F_SETFL, flags);
    }
    EXPECT_EQ(total, size_t(2 * 1024 * 1024));
    // Runs anything still queued first, so that text arriving late would be noticed by the next
    // check.
    platform::mainthread::drain();
    EXPECT_FALSE(screen.logText().contains("xxxx"));

    // Capturing again works after a stop; closing the screen ends it too.
    screen.startRecordNSLog();
    std::printf("second round\n");
    std::fflush(stdout);
    EXPECT_TRUE(waitFor([&] { return screen.logText().contains("second round"); }));
    screen.closeDeveloperViewController();
    EXPECT_FALSE(screen.isRecordingNSLog());
    EXPECT_TRUE(QuietConsole::pointsAtNull(STDOUT_FILENO));
}

TEST_F(DeveloperScreenTest, ChannelGridsKeepTheFirstChannelAndCloseGaps)
{
    ChannelDebugerViewController& screen = ChannelDebugerViewController::sharedInstance();
    screen.showDeveloperViewController();
    const auto& all = screen.allChannelBt();
    ASSERT_GE(all.size(), 4u);
    // Six buttons to a row, each 107 after the last: 87 wide plus a gap of 20. With eight or more
    // channels this is index 7, column 1, so x is 122. The modulo keeps the index valid for
    // shorter lists.
    EXPECT_EQ(all[7 % all.size()]->frame().origin.x, 15 + 107 * int((7 % all.size()) % 6));
    ASSERT_EQ(screen.selectedChannelArray().size(), 1);
    EXPECT_EQ(screen.selectedChannelBt()[0]->frame(), Rect(15, 155, 87, 37));

    screen.didSelectedChannelBt(all[0]);  // the first channel always stays
    EXPECT_EQ(screen.selectedChannelArray().size(), 1);
    screen.didSelectedChannelBt(all[2]);
    screen.didSelectedChannelBt(all[3]);
    ASSERT_EQ(screen.selectedChannelBt().size(), 3u);
    EXPECT_EQ(screen.selectedChannelBt()[2]->frame(), Rect(15 + 2 * 107, 155, 87, 37));
    screen.didSelectedChannelBt(all[2]);  // deselect: the gap closes
    ASSERT_EQ(screen.selectedChannelBt().size(), 2u);
    // The button left is the one for all[3]. It moves from the third place, x 229, to the second,
    // x 122.
    EXPECT_EQ(screen.selectedChannelBt()[1]->tag(), 3);
    EXPECT_EQ(screen.selectedChannelBt()[1]->frame(), Rect(15 + 107, 155, 87, 37));

    int updates = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        "kNotificationChannelBasicInfoUpdate", nullptr, [&](const platform::Notification&) { ++updates; });
    screen.updateCustomChannelData();
    EXPECT_EQ(ChannelDataManager::sharedInstance().channelList(), screen.selectedChannelArray());
    // One update must post the notification exactly once.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(uitest::findViewWithText(QStringLiteral("发送成功")));
}

TEST_F(DeveloperScreenTest, TheTokenMailCarriesACleanTokenAndOpensAMailAddressWithoutAnAccount)
{
    EXPECT_EQ(ChannelDebugerViewController::cleanDeviceToken("<1a2b3c4d 5e6f7a8b 9c0d1e2f>"), "1a2b3c4d5e6f7a8b9c0d1e2f");
    ChannelDebugerViewController& screen = ChannelDebugerViewController::sharedInstance();
    // The denymsg value is the reverse of this setting: refusing push gives 1, wanting it gives 0.
    ConfigurationCenter::sharedCenter().setWantReceivePush(false);
    const QString url = screen.deviceTokenRegisterURL("abc");
    EXPECT_TRUE(url.contains("/mobile_user/push/uploadtoken.json?passport=user@example&"));
    EXPECT_TRUE(url.contains("&devicetoken=abc&devicekind=1&starttime=0&endtime=2400&denymsg=1&api_key="));
    ConfigurationCenter::sharedCenter().setWantReceivePush(true);
    EXPECT_TRUE(screen.deviceTokenRegisterURL("abc").contains("&denymsg=0&"));

    screen.view();
    screen.sendDeviceTokenToMail();
    screen.sendErrorLogToMail();
    screen.sendPlayingViaServerLogWithButton(nullptr);
    // One address per call, in the order of the calls, so index 0 is the token mail and index 1
    // the error log mail.
    ASSERT_EQ(opened.size(), 3u);
    for (const QString& mail : opened)
        EXPECT_TRUE(mail.startsWith("mailto:")) << mail.toStdString();
    EXPECT_TRUE(opened[0].contains("DeviceToken"));
    EXPECT_TRUE(opened[1].contains(ChannelDebugerViewController::kDeveloperMailbox));
}

TEST_F(DeveloperScreenTest, ThePlayerLogMailAttachesTheDiagnosticLogsFilesOnlyWhenAFileLoggerIsSet)
{
    // As at the program's start: no logger is set up, so the mail has no files.
    QVDDLog::load();
    ASSERT_EQ(QVDDLog::sharedInstance().fileLogger(), nullptr);
    ChannelDebugerViewController& screen = ChannelDebugerViewController::sharedInstance();
    EXPECT_TRUE(ChannelDebugerViewController::playingLogAttachments().isEmpty());
    screen.sendPlayingViaServerLogWithButton(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("mailto:%1,%2?subject=")
                                         .arg(ChannelDebugerViewController::kTeamMailboxes[0],
                                              ChannelDebugerViewController::kTeamMailboxes[1])))
        << opened[0].toStdString();
    // The subject is percent-encoded in the address, so it is decoded before looking for the
    // Chinese text.
    EXPECT_TRUE(QUrl::fromPercentEncoding(opened[0].toUtf8()).contains(QStringLiteral("播放体验优化日志收集")));

    // A file logger set from outside: its files, newest first as it lists them.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto logger = std::make_shared<platform::diagnostics::FileLogger>(folder.path());
    const QDate day(2026, 3, 4);
    // Two records on consecutive days yield two files, each named after its record's date.
    logger->logMessage({QStringLiteral("第一天"), 4, QDateTime(day, QTime(9, 0)), {}});
    logger->logMessage({QStringLiteral("the next day"), 2, QDateTime(day.addDays(1), QTime(9, 0)), {}});
    QVDDLog::sharedInstance().setFileLogger(logger);
    const auto attachments = ChannelDebugerViewController::playingLogAttachments();
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments[0].fileName, "2026-03-05.log");
    EXPECT_EQ(attachments[1].fileName, "2026-03-04.log");
    EXPECT_EQ(attachments[1].data, "2026/03/04 09:00:00:000  第一天\n");
    for (const auto& attachment : attachments)
        EXPECT_EQ(attachment.mimeType, "text/plain");
    // The shared instance outlives this test while the folder is removed at its end, so the logger
    // must not stay set.
    QVDDLog::sharedInstance().setFileLogger(nullptr);
}

TEST_F(DeveloperScreenTest, ShownOverTheRootControllerOnceAndClosed)
{
    ChannelDebugerViewController& screen = ChannelDebugerViewController::sharedInstance();
    EXPECT_FALSE(screen.viewIsShowing());
    screen.showDeveloperViewController();
    EXPECT_EQ(screen.view()->superview(), rootController->view());
    // The root view is 768 high and the screen starts 20 down, which leaves 748.
    EXPECT_EQ(screen.view()->frame(), Rect(0, 20, 1024, 748));
    EXPECT_TRUE(screen.viewIsShowing());
    const size_t count = rootController->view()->subviews().size();
    screen.showDeveloperViewController();  // already on display: nothing
    EXPECT_EQ(rootController->view()->subviews().size(), count);

    screen.simulateMemoryWarningAction();
    EXPECT_TRUE(uitest::findViewWithText(QStringLiteral("模拟成功")));
    EXPECT_FALSE(testing_support::saveViewPicture("developer-screen", screen.view()).isEmpty());
    // The notice goes by virtual time, and its view is gone only after the deferred deletion is
    // delivered.
    time.advance(1.6);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(uitest::findViewWithText(QStringLiteral("模拟成功")));

    ViewController* shownIn = nullptr;
    ChannelDebugerViewController::setLogFormsPresenter([&](ViewController* container) { shownIn = container; });
    screen.showLogForms();
    EXPECT_EQ(shownIn, &screen);
    // The presenter holds a reference to a local variable, so it is cleared before the test
    // returns.
    ChannelDebugerViewController::setLogFormsPresenter({});

    screen.closeDeveloperViewController();
    EXPECT_FALSE(screen.viewIsShowing());
}
