#include "UiTestSupport.h"

#include "platform/foundation/IdleTimer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/RestWatch.h"
#include "platform/ui/ViewController.h"

#include <QMouseEvent>

using namespace platform::ui;

namespace {
class RestWatchTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            UIApplicationDidReceiveMemoryWarningNotification, nullptr,
            [this](const platform::Notification&) { ++warnings; });
    }
    void TearDown() override
    {
        platform::idletimer::setDisabled(false);
        UiTest::TearDown();
    }
    // A move of the pointer, as the window system delivers it.
    static void input()
    {
        QObject target;
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &move);
    }

    int warnings = 0;

private:
    platform::ObserverToken m_token;
};
} // namespace

TEST_F(RestWatchTest, AQuietIntervalLetsHiddenViewsGoOnceAndInputStartsTheNextRest)
{
    ViewController shown, hidden;
    window->setRootViewController(&shown);
    hidden.view(); // loaded, on no screen: a page of a tab not chosen
    RestWatch watch(60);

    time.advance(59);
    EXPECT_EQ(warnings, 0);
    time.advance(2);
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(hidden.isViewLoaded());
    EXPECT_TRUE(shown.isViewLoaded());

    time.advance(600); // one warning per rest, however long it lasts
    EXPECT_EQ(watch.restCount(), 1);

    input();
    time.advance(30);
    input(); // each input starts the quiet interval again
    time.advance(59);
    EXPECT_EQ(warnings, 1);
    time.advance(2);
    EXPECT_EQ(warnings, 2);
    window->setRootViewController(nullptr);
}

TEST_F(RestWatchTest, WhileTheIdleTimerIsHeldOffTheRestWaits)
{
    RestWatch watch(60);
    platform::idletimer::setDisabled(true); // a video in full screen
    time.advance(600);
    EXPECT_EQ(warnings, 0);
    platform::idletimer::setDisabled(false);
    time.advance(61);
    EXPECT_EQ(warnings, 1);
}

// A program driving the client asks for the rest by a signal, rather than
// waiting a quiet minute: it comes at the loop's next pass, even while the
// idle timer is held off, and the quiet interval starts again after it.
TEST_F(RestWatchTest, TheSignalBringsTheRestAtOnce)
{
    ViewController hidden;
    hidden.view();
    RestWatch watch(60);
    watch.restOnSignal();
    platform::idletimer::setDisabled(true);
    time.advance(10);
    ::raise(SIGRTMIN + 1);
    EXPECT_TRUE(testing_support::runUntil([&] { return warnings == 1; }));
    EXPECT_FALSE(hidden.isViewLoaded());
    EXPECT_EQ(watch.restCount(), 1);
    platform::idletimer::setDisabled(false);
    time.advance(600); // one warning for that rest
    EXPECT_EQ(warnings, 1);
}
