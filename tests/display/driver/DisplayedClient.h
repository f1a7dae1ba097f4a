#pragma once
// The client program on a virtual X display of its own, the size of the
// tablet's screen: its environment (a home with its desktop folders, a
// runtime folder, a session bus, a sound server and a discovery port of its
// own, every logging category of it on), its log, its window, the input a person gives it in
// the client's screen points, and waits on what it shows and logs. Free of
// any test framework: the display journeys report its waits' failures as
// test failures, the benchmarks count them.
//
//     display::DisplayedClient client(folder);   // its files go there
//     if (!client.startDisplay()) ... client.error()
//     if (auto started = client.start(program, {}, serviceUrl); !started) ... started.failure()
//     const qsizetype mark = client.logMark();
//     client.tap({830, 30});
//     if (auto shown = client.waitForAppearedAfter(mark, "HomeViewController"); !shown) ...
//
// Waits are for conditions: a line in the client's log (the UI kit logs each
// page that appears, by its class) or a picture of the screen. Each has a
// bound in real seconds and says, when it ran out, what did not come.
#include "driver/InputMethod.h"
#include "driver/Program.h"
#include "driver/SelfMovingParts.h"
#include "driver/VirtualDisplay.h"
#include "driver/Waits.h"
#include "support/JourneyEnvironment.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <vector>

namespace display {

class DisplayedClient {
public:
    // The display's log, the client's home, runtime folder and log go into
    // `folder` (made when missing); its own environment is made at once.
    explicit DisplayedClient(const QString& folder) : m_folder(folder), m_environment(folder) {}
    DisplayedClient(const DisplayedClient&) = delete;
    DisplayedClient& operator=(const DisplayedClient&) = delete;

    // Starts the virtual display in the client's own environment. False
    // (with the reason in error()) when either is not there.
    bool startDisplay();
    QString error() const { return m_error; }
    // The environment the display and the client run in (JourneyEnvironment:
    // a home, a runtime folder, a session bus, a sound server, a discovery
    // port), for the other programs of the same journey (its service).
    const testing_support::JourneyEnvironment& ownEnvironment() const { return m_environment; }
    // Starts an input method with this engine on the display
    // (driver/InputMethod.h) for the clients started after it; without it,
    // keys reach the client as they are typed.
    WaitResult startInputMethod(const QString& engine);

    // Starts the client program with these arguments (action addresses),
    // talking to the service at `serviceUrl`, and waits until its window is
    // mapped: in a fresh home, or after stop() in the home of its last run,
    // with a new log. `environment`: "NAME=value" entries added to, or
    // replacing, its own.
    WaitResult start(const QString& program, const QStringList& arguments, const QString& serviceUrl,
                     const QStringList& environment = {});
    // Asks the client to end (SIGTERM), killing it after `timeoutMs`; true
    // when it ended by itself with status 0.
    bool stop(int timeoutMs = 20000);
    // Its process id (0 before it started or once it ended), whether it runs,
    // and how it ended.
    pid_t pid() const { return m_client.pid(); }
    // The display server's process id.
    pid_t displayPid() const { return m_display.serverPid(); }
    bool running() { return m_client.running(); }
    int exitStatus() const { return m_client.exitStatus(); }
    int endingSignal() const { return m_client.endingSignal(); }
    QString home() const;

    // --- what the display shows ---
    // The client's mapped top-level windows, and every one on the display.
    std::vector<TopLevelWindow> windows() const;
    std::vector<TopLevelWindow> allWindows() const { return m_display.mappedTopLevels(); }
    // The input method's mapped windows (its candidate window while a
    // composition is being typed).
    std::vector<TopLevelWindow> inputMethodWindows() const;
    // The client's screen now (its largest window's area of the display),
    // and the whole display.
    QImage screen() const;
    QImage wholeDisplay() const { return m_display.picture(); }

    // --- input, in the client's screen points ---
    void tap(QPoint point);
    void drag(QPoint from, QPoint to, int steps = 12, int milliseconds = 300);
    // A drag whose finger stays down at its end, until release().
    void dragAndHold(QPoint from, QPoint to, int steps = 12, int milliseconds = 300);
    void release() { m_display.release(); }
    void type(const QString& text) { m_display.type(text); }
    void key(const char* keysymName) { m_display.key(keysymName); }
    void controlKey(const char* keysymName) { m_display.controlKey(keysymName); }
    QString clipboardText() { return m_display.clipboardText(); }
    void wheel(QPoint point, WheelTurn turn, int notches = 1, WheelKey key = WheelKey::None);
    // The client's largest window takes the keyboard's focus; or (false) no window has it.
    void focus(bool on);

    // Asks the client, started with NIMB_WHOLE_PAINT_ON_SIGNAL=1, to paint
    // its screen whole (SIGUSR2), and waits until it has.
    WaitResult paintWhole(double seconds = 10);
    // Asks the client, started with NIMB_REST_ON_SIGNAL=1, to rest at once
    // (SIGRTMIN + 1) as it does after a minute untouched: the views of the
    // pages not shown go. Waits until its log says it rested.
    WaitResult rest(double seconds = 10);

    // --- its log ---
    // Every line so far, or those matching `pattern`.
    QStringList log() const;
    QStringList log(const QString& pattern) const;
    // The number of lines so far: a mark to wait for lines written after it.
    qsizetype logMark() const { return log().size(); }

    // --- waits ---
    // A line matching `pattern` after the line the last wait matched; the
    // wait runs out early when the client ends.
    WaitResult waitForLog(const QString& pattern, double seconds = 20);
    // The same after the line `mark` (from logMark()), for lines that may
    // come in either order after an input.
    WaitResult waitForLogAfter(qsizetype mark, const QString& pattern, double seconds = 20);
    // A line matching `pattern` among all so far; later waits go on from
    // where they were.
    WaitResult waitForLogged(const QString& pattern, double seconds = 20);
    // The page of that class appeared (the UI kit's "appeared <class>"),
    // after the last wait's line, or after `mark`.
    WaitResult waitForAppeared(const QString& controllerClass, double seconds = 20);
    WaitResult waitForAppearedAfter(qsizetype mark, const QString& controllerClass, double seconds = 20);
    static QString appearedPattern(const QString& controllerClass);
    // A picture of the client's screen that satisfies `test`; `what` names
    // it in the failure.
    WaitResult waitForScreen(const std::function<bool(const QImage&)>& test, double seconds = 10,
                             const QString& what = QStringLiteral("the screen looked for"));
    // The screen the same in two pictures `quietMs` apart (animations
    // over), leaving out `moving` (where a video plays, in screen points)
    // and what moves by itself on a clock (a caret blinking in a field that
    // edits, the status bar's clock: see SelfMovingParts).
    WaitResult waitForStillBesides(const QRect& moving, double seconds = 10, int quietMs = 400);
    // A picture of the screen to wait for a change from, with the mark of
    // what moved by itself on it.
    struct MarkedScreen {
        QImage picture;
        qsizetype selfMoving = 0;
    };
    MarkedScreen markedScreen();
    // What the client's log tells of the parts that move by themselves.
    SelfMovingParts& selfMoving() { return m_selfMoving; }
    // A picture of the screen that differs from `before` outside `moving`
    // and what moved by itself since (a caret's blink is no change).
    WaitResult waitForChangeBesides(const MarkedScreen& before, const QRect& moving, double seconds = 10,
                                    const QString& what = QStringLiteral("a change of the screen"));

    // A new user's first minute: the home page with the update question
    // over it, answered "later" (`atQuestion` is called while it shows and
    // the screen holds still), and the guidance hints over the home page
    // tapped away. `moving`: where a video may play meanwhile.
    WaitResult passFirstLaunch(const QRect& moving = QRect(), const std::function<void()>& atQuestion = {});
    // Whether the page is dimmed (a hint or a panel over it): the header
    // right of its middle is light unless something lies over it.
    static bool headerDimmed(const QImage& screen);
    // Where a detail page's inline player plays, with its control bar.
    static QRect detailPageVideo() { return QRect(296, 76, 728, 406); }

private:
    QString logPath() const;
    QRect area() const;
    WaitResult waitForLine(qsizetype from, const QString& pattern, double seconds, bool moveOn);
    // The picture with `moving` and `selfMoving` blacked out.
    static QImage besides(QImage picture, const QRect& moving, const QRegion& selfMoving);

    QString m_folder;
    QString m_error;
    // Outlives every program started in it.
    testing_support::JourneyEnvironment m_environment;
    // The display outlives the client shown on it.
    VirtualDisplay m_display;
    // Started on request; it outlives the client typing through it.
    std::unique_ptr<InputMethod> m_inputMethod;
    Program m_client;
    // The log lines the waits have passed.
    qsizetype m_waitedLines = 0;
    // What the log tells of the parts that move by themselves.
    SelfMovingParts m_selfMoving;
};

} // namespace display
