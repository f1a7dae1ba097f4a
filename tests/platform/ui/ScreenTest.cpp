#include "UiTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlsReport.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Testing.h"
#include "support/LogCapture.h"
#include "support/ScreenInput.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStringList>
#include <QWidget>

#include <functional>

using namespace platform::ui;

using ScreenTest = UiTest;

TEST_F(ScreenTest, TheMainScreenIsALandscapeTabletScreenWithAStatusBar)
{
    Screen* main = Screen::mainScreen();
    EXPECT_EQ(main->bounds(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(main->applicationFrame(), Rect(0, 20, 1024, 748));
    EXPECT_EQ(Application::shared().statusBarFrame(), Rect(0, 0, 1024, 20));
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    Application::shared().setStatusBarHidden(true);
    EXPECT_EQ(main->applicationFrame(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(Application::shared().statusBarFrame(), Rect());
    Application::shared().setStatusBarHidden(false);
    EXPECT_TRUE(main->isMain());
    EXPECT_EQ(Screen::screens().front(), main);
    EXPECT_EQ(window->screen(), main);
    EXPECT_EQ(Window::keyWindow(), window.get());
}

TEST_F(ScreenTest, ASecondScreenConnectsShowsItsOwnWindowAndDisconnects)
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    QStringList seen;
    const void* connected = nullptr;
    auto onConnect = centre.addObserver(UIScreenDidConnectNotification, nullptr, [&](const platform::Notification& n) {
        seen << "connect";
        connected = n.object;
    });
    auto onDisconnect = centre.addObserver(UIScreenDidDisconnectNotification, nullptr,
                                           [&](const platform::Notification& n) {
                                               seen << "disconnect";
                                               EXPECT_EQ(n.object, connected);
                                           });
    const auto before = Screen::screens().size();
    Screen* tv = Screen::connectScreen(Size(1920, 1080), "HDMI");
    EXPECT_EQ(seen, QStringList({"connect"}));
    EXPECT_EQ(connected, tv);
    EXPECT_EQ(Screen::screens().size(), before + 1);
    EXPECT_EQ(tv->bounds(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(tv->applicationFrame(), tv->bounds());  // no status bar outside the tablet

    // A window placed on the external screen draws there and not on the tablet.
    Window external(tv->bounds());
    external.setScreen(tv);
    external.setBackgroundColor(Qt::blue);
    external.setHidden(false);
    EXPECT_EQ(tv->windows(), std::vector<Window*>{&external});
    EXPECT_EQ(tv->render(0.1).pixelColor(50, 50), QColor(Qt::blue));
    EXPECT_NE(Screen::mainScreen()->render(0.1).pixelColor(50, 50), QColor(Qt::blue));

    Screen::disconnectScreen(tv);
    EXPECT_EQ(seen, QStringList({"connect", "disconnect"}));
    EXPECT_EQ(Screen::screens().size(), before);
    EXPECT_EQ(external.screen(), nullptr);
    flushDeletes();
}

// Closing the main screen's window asks the program to end as a stop signal
// does, the window still up until it ends; another screen's window just
// closes.
TEST_F(ScreenTest, ClosingTheMainWindowEndsTheProgramWithTheWindowStillUp)
{
    QList<int> exits;
    Application::shared().setExitHandler([&](int status) { exits << status; });
    QWidget* main = Screen::mainScreen()->surface();
    const bool wasVisible = main->isVisible();
    const auto restore = qScopeGuard([&] {
        Application::shared().setExitHandler({});
        main->setVisible(wasVisible);
    });
    main->show();
    EXPECT_FALSE(main->close());
    EXPECT_EQ(exits, QList<int>({0}));
    EXPECT_TRUE(main->isVisible());

    Screen* tv = Screen::connectScreen(Size(1920, 1080), "HDMI");
    QWidget* external = tv->surface();
    external->show();
    EXPECT_TRUE(external->close());
    EXPECT_FALSE(external->isVisible());
    EXPECT_EQ(exits, QList<int>({0}));
    Screen::disconnectScreen(tv);
    flushDeletes();
}

TEST_F(ScreenTest, TheSurfaceWidgetScalesTheScreenToFitAndTurnsClicksIntoTouches)
{
    auto* label = new Label(Rect(0, 0, 1024, 768));
    label->setBackgroundColor(Qt::red);
    window->addSubview(label);
    QWidget* surface = Screen::mainScreen()->surface();
    // The surface outlives the test: later tests compare its pixels with the
    // screen drawn at full size, so it gets its size back however this ends.
    const auto restoreSize = qScopeGuard([surface, before = surface->size()] { surface->resize(before); });
    surface->resize(512, 384);
    const QImage picture = surface->grab().toImage();
    EXPECT_EQ(picture.size(), QSize(512, 384));
    EXPECT_EQ(QColor(picture.pixel(256, 300)), QColor(Qt::red));
    EXPECT_EQ(QColor(picture.pixel(20, 4)), QColor(Qt::black));  // the status bar

    // A click on the half-size surface lands on the point it shows.
    auto* button = new Button(Rect(600, 400, 100, 100));
    window->addSubview(button);
    int taps = 0;
    button->addTarget(nullptr, [&](Control*, const Event*) { ++taps; }, ControlEventTouchUpInside);
    const QPointF at(325, 225);
    QMouseEvent press(QEvent::MouseButtonPress, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &press);
    QCoreApplication::sendEvent(surface, &release);
    EXPECT_EQ(taps, 1);
}

// A view that places its list anew in its layout pass, told to by
// setNeedsLayout (as a page does when its answer comes): a touch, a wheel,
// the test aids' hit and the controls report that come before the next
// paint all find the list where that pass puts it, not where it was.
TEST_F(ScreenTest, WhatComesBeforeALayoutPassFindsWhatThePassPlaces)
{
    class Placing : public View {
    public:
        using View::View;
        double left = 0;
        void layoutSubviews() override
        {
            for (View* s : subviews())
                s->setFrame(Rect(left, 0, 200, 200));
        }
    };
    auto* page = new Placing(Rect(0, 20, 1024, 400));
    auto* list = new ScrollView();
    list->setContentSize(Size(200, 2000));
    auto* button = new Button(Rect(0, 0, 200, 2000));
    button->setTitle(QStringLiteral("row"));
    int taps = 0;
    button->addTarget(nullptr, [&](Control*, const Event*) { ++taps; }, ControlEventTouchUpInside);
    list->addSubview(button);
    page->addSubview(list);
    window->addSubview(page);
    Screen* screen = Screen::mainScreen();
    screen->surface();
    page->layoutIfNeeded();

    QLoggingCategory::setFilterRules(QStringLiteral("nimb.ui.debug=true"));
    const auto debugOff = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const struct {
        const char* name;
        std::function<bool(Point)> reaches;
    } cases[] = {
        {"touch", [&](Point at) {
             const int before = taps;
             uitest::tapAt(at);
             return taps == before + 1;
         }},
        {"wheel", [&](Point at) {
             const double before = list->contentOffset().y;
             testing_support::wheelAt(at, QPoint(0, -120));
             time.advance(1);
             return list->contentOffset().y > before;
         }},
        {"viewAt", [&](Point at) { return uitest::viewAt(at) == button; }},
        {"controls report", [&](Point at) {
             testing_support::LogCapture capture;
             controlsreport::report();
             const QString listed = QStringLiteral("control button platform::ui::Button at %1,").arg(qRound(at.x));
             for (const auto& line : capture.lines(QtDebugMsg, QStringLiteral("nimb.ui")))
                 if (line.text.startsWith(listed))
                     return true;
             return false;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case to a place of its own, where no earlier one left the list.
        page->left += 200;
        page->setNeedsLayout();
        // The middle of where the pass puts the list.
        EXPECT_TRUE(c.reaches(uitest::screenPointOf(page, Point(page->left + 100, 100))));
    }
}

// A touch begun again under an id whose last touch never ended: that touch
// is cancelled first, and the new one finds what its cancel left there.
TEST_F(ScreenTest, ATouchBegunAgainFindsWhatTheCancelOfTheLastLeft)
{
    auto* under = new Button(Rect(0, 0, 100, 100));
    auto* over = new Button(Rect(0, 0, 100, 100));
    QStringList seen;
    under->addTarget(nullptr, [&](Control*, const Event*) { seen << QStringLiteral("under"); }, ControlEventTouchUpInside);
    over->addTarget(nullptr, [&](Control*, const Event*) { seen << QStringLiteral("over"); }, ControlEventTouchUpInside);
    // A press that is cancelled takes its button away (a panel that closes).
    over->addTarget(nullptr, [&](Control*, const Event*) { over->setHidden(true); }, ControlEventTouchCancel);
    window->addSubview(under);
    window->addSubview(over);
    const Point at = uitest::screenPointOf(over);
    uitest::pressAt(at);
    uitest::pressAt(at);
    uitest::releaseAt(at);
    EXPECT_EQ(seen, QStringList{QStringLiteral("under")});
}
