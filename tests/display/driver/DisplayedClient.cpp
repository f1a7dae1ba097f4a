/*
 * Runs one client process on a private virtual display and lets a test drive and watch it. The
 * display has to be up before an input method or the client starts, and both refuse with a result
 * that carries the display's error otherwise. Input is given in points of the client's largest
 * window and shifted to display points, and pictures are cut to that same window. Waits poll
 * either the client's log file or fresh pictures until a condition holds or a bound runs out. The
 * log waits share one position, m_waitedLines, so that successive waits match successive lines,
 * while the comparisons of pictures black out what the log says moved by itself.
 */
#include "driver/DisplayedClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace display {

namespace {

// The tablet's screen: the display is its size, so the client's window
// fills it at one pixel a point.
constexpr QSize kScreenSize(1024, 768);

// Prints the shortest form: 20 gives "20 s" and 0.5 gives "0.5 s".
QString secondsText(double value)
{
    return QString::number(value) + QStringLiteral(" s");
}

} // namespace

// The condition is tried before the clock is looked at, so it runs at least once even with a bound
// of 0, and once more after the last sleep. The bound is therefore no hard limit: a call can last
// longer by one poll and the time the condition itself takes.
bool waitUntil(const std::function<bool()>& condition, double seconds, int pollMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (condition())
            return true;
        if (clock.elapsed() > seconds * 1000)
            return false;
        QThread::msleep(pollMs);
    }
}

// The client may be in the middle of writing a line, so whatever follows the last newline is
// dropped: "a\nb\nc" gives a and b, and so does "a\nb\n", whose last piece is empty. A split
// yields at least one piece, so removeLast() holds for an empty file too. A file that can't be
// opened counts as having no lines yet.
QStringList completeLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

// The folder comes first because the display server's log is written into it. A failure stays in
// m_error, which start() checks before it launches anything.
bool DisplayedClient::startDisplay()
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("no folder for the client's files");
        return false;
    }
    if (!m_environment.ready()) {
        m_error = m_environment.whyNot();
        return false;
    }
    testing_support::ChildSetup server;
    m_environment.apply(server);
    if (!m_display.start(kScreenSize, m_folder + QStringLiteral("/xvfb.log"), server)) {
        m_error = m_display.error();
        return false;
    }
    return true;
}

// The new input method replaces the one held only once it has started; a failed one is destroyed
// on return and m_inputMethod stays as it was. A client already running doesn't get its
// environment, since start() reads that at launch.
WaitResult DisplayedClient::startInputMethod(const QString& engine)
{
    if (m_display.name().isEmpty())
        return WaitResult::ranOut(QStringLiteral("no display for the input method: ") + m_error);
    auto method = std::make_unique<InputMethod>(m_folder + QStringLiteral("/input-method"), engine);
    WaitResult started = method->start(m_display.name());
    if (started)
        m_inputMethod = std::move(method);
    return started;
}

std::vector<TopLevelWindow> DisplayedClient::inputMethodWindows() const
{
    std::vector<TopLevelWindow> its;
    if (m_inputMethod)
        for (const TopLevelWindow& w : m_display.mappedTopLevels())
            if (m_inputMethod->owns(w.pid))
                its.push_back(w);
    return its;
}

QString DisplayedClient::home() const
{
    // The environment's home: HOME and the application's home are one.
    return m_folder + QStringLiteral("/home");
}

QString DisplayedClient::logPath() const
{
    return m_folder + QStringLiteral("/client.log");
}

WaitResult DisplayedClient::start(const QString& program, const QStringList& arguments, const QString& serviceUrl,
                                  const QStringList& environment)
{
    if (!m_error.isEmpty() || m_display.name().isEmpty())
        return WaitResult::ranOut(QStringLiteral("no display for the client: ") + m_error);
    testing_support::ChildSetup setup;
    setup.standardOutputFile = logPath();
    // Qt's messages go to standard error by default, and the log waits read only this one file.
    setup.errorsWithOutput = true;
    // The waits' patterns rest on the message format set here: a line reads "debug nimb.ui:
    // appeared HomeViewController", and patterns such as "^debug nimb\\.ui:" are anchored to it. A
    // caller that replaces these entries through `environment` changes what the waits can match.
    setup.environment = {
        QStringLiteral("DISPLAY=") + m_display.name(),
        QStringLiteral("QT_QPA_PLATFORM=xcb"),
        QStringLiteral("NIMB_HOME=") + home(),
        QStringLiteral("NIMB_SERVICE_URL=") + serviceUrl,
        // Every category of the client on, each line led by its type so
        // that failures can be told from the rest.
        QStringLiteral("QT_LOGGING_RULES=nimb.*=true"),
        QStringLiteral("QT_MESSAGE_PATTERN=%{type} %{category}: %{message}"),
    };
    if (m_inputMethod)
        setup.environment += m_inputMethod->clientEnvironment();
    // Later entries of a name replace earlier ones.
    setup.environment += environment;
    m_environment.apply(setup);
    // A client started again writes a new log: its lines are read from the first.
    m_waitedLines = 0;
    m_selfMoving.follow(logPath());
    if (!m_client.start(program, arguments, setup))
        return WaitResult::ranOut(QStringLiteral("the client could not be started"));
    // A client that dies early ends the wait at once instead of using up the 30 s; the second
    // running() then turns that into a failure.
    const bool shown = waitUntil([&] { return !windows().empty() || !m_client.running(); }, 30) && m_client.running();
    if (!shown)
        return WaitResult::ranOut(QStringLiteral("the client's window was not mapped within 30 s; its log:\n")
                                  + log().join(QLatin1Char('\n')));
    return WaitResult::met();
}

// True needs both: the process ended within the timeout's stop, and its exit status was 0.
bool DisplayedClient::stop(int timeoutMs)
{
    const bool ended = m_client.stop(timeoutMs);
    return ended && m_client.exitStatus() == 0;
}

// The check for a pid above 0 keeps a client that has not started, whose pid is 0, from being
// matched with windows that report 0.
std::vector<TopLevelWindow> DisplayedClient::windows() const
{
    std::vector<TopLevelWindow> own;
    for (const TopLevelWindow& w : m_display.mappedTopLevels())
        if (m_client.pid() > 0 && w.pid == m_client.pid())
            own.push_back(w);
    return own;
}

// Size decides, so a 200x100 popup (20000) never displaces a 1024x768 window (786432). Of equal
// sizes the first listed wins, and with no window the rectangle is empty with its corner at 0,0.
QRect DisplayedClient::area() const
{
    // The largest of the client's windows is its screen.
    QRect largest;
    for (const TopLevelWindow& w : windows())
        if (w.geometry.width() * w.geometry.height() > largest.width() * largest.height())
            largest = w.geometry;
    return largest;
}

// The copy starts at the window's corner, so pixel coordinates in it are the client's screen
// points. Without a window the whole display is returned.
QImage DisplayedClient::screen() const
{
    const QRect own = area();
    const QImage whole = m_display.picture();
    return own.isEmpty() ? whole : whole.copy(own);
}

// With the window's corner at 10,20, a tap at 830,30 lands on the display at 840,50.
void DisplayedClient::tap(QPoint point)
{
    m_display.tap(area().topLeft() + point);
}

void DisplayedClient::drag(QPoint from, QPoint to, int steps, int milliseconds)
{
    // The corner is read once, so both ends of the drag shift by the same amount.
    const QPoint origin = area().topLeft();
    m_display.drag(origin + from, origin + to, steps, milliseconds);
}

void DisplayedClient::wheel(QPoint point, WheelTurn turn, int notches, WheelKey key)
{
    m_display.wheel(area().topLeft() + point, turn, notches, key);
}

// Off loops over an empty list, which leaves the id 0, no window, to be given the focus. On picks
// the largest window, as area() does, but needs its id rather than its geometry.
void DisplayedClient::focus(bool on)
{
    unsigned long largest = 0;
    qint64 most = 0;
    for (const TopLevelWindow& w : on ? windows() : std::vector<TopLevelWindow>{}) {
        const qint64 size = qint64(w.geometry.width()) * w.geometry.height();
        if (size > most) {
            most = size;
            largest = w.id;
        }
    }
    m_display.setInputFocus(largest);
}

void DisplayedClient::dragAndHold(QPoint from, QPoint to, int steps, int milliseconds)
{
    const QPoint origin = area().topLeft();
    m_display.dragAndHold(origin + from, origin + to, steps, milliseconds);
}

QStringList DisplayedClient::log() const
{
    return completeLines(logPath());
}

QStringList DisplayedClient::log(const QString& pattern) const
{
    return log().filter(QRegularExpression(pattern));
}

// Looks at the lines from index `from` on, reading the whole file anew at each poll. With
// `moveOn`, a match at index 7 sets m_waitedLines to 8, so the next waitForLog() starts behind it;
// the maximum keeps a wait from an older mark from moving that position back. A client that has
// ended makes the wait fail, even where a line matched.
WaitResult DisplayedClient::waitForLine(qsizetype from, const QString& pattern, double bound, bool moveOn)
{
    const QRegularExpression wanted(pattern);
    const bool found = waitUntil([&] {
        const QStringList lines = log();
        for (qsizetype i = from; i < lines.size(); ++i)
            if (wanted.match(lines[i]).hasMatch()) {
                if (moveOn)
                    m_waitedLines = std::max(m_waitedLines, i + 1);
                return true;
            }
        return !m_client.running();
    }, bound) && m_client.running();
    if (found)
        return WaitResult::met();
    return WaitResult::ranOut(QStringLiteral("no log line /%1/ within %2%3")
                                  .arg(pattern, secondsText(bound),
                                       m_client.running() ? QString() : QStringLiteral(" (the client ended)")));
}

WaitResult DisplayedClient::waitForLog(const QString& pattern, double seconds)
{
    return waitForLine(m_waitedLines, pattern, seconds, true);
}

// Starts at the caller's mark instead of the shared position, yet still moves that position on
// when it matches.
WaitResult DisplayedClient::waitForLogAfter(qsizetype mark, const QString& pattern, double seconds)
{
    return waitForLine(mark, pattern, seconds, true);
}

// The mark is taken before the signal: an answer logged quickly would otherwise lie before it and
// be missed. A pid of 0 must not reach kill(), which would signal the test's own process group.
// SIGUSR2 ends a process that doesn't handle it, so the client must have been started with the
// handler on.
WaitResult DisplayedClient::paintWhole(double seconds)
{
    if (pid() <= 0)
        return WaitResult::ranOut(QStringLiteral("no client to paint its screen whole"));
    const qsizetype mark = logMark();
    ::kill(pid(), SIGUSR2);
    return waitForLogAfter(mark, QStringLiteral("^debug nimb\\.ui: painted whole \\d+$"), seconds);
}

// Works as paintWhole() does, with a real-time signal, whose default action also ends a process
// that doesn't handle it.
WaitResult DisplayedClient::rest(double seconds)
{
    if (pid() <= 0)
        return WaitResult::ranOut(QStringLiteral("no client to rest"));
    const qsizetype mark = logMark();
    ::kill(pid(), SIGRTMIN + 1);
    return waitForLogAfter(mark, QStringLiteral("nimb\\.ui: at rest: giving back what is not shown$"), seconds);
}

// Searches from the first line and leaves the shared position alone. passFirstLaunch() needs this
// for the end of the launch picture, which may be logged before the alert it has already waited
// past.
WaitResult DisplayedClient::waitForLogged(const QString& pattern, double seconds)
{
    return waitForLine(0, pattern, seconds, false);
}

// The closing $ keeps a class name from matching a longer one that begins with it. The name goes
// into the expression unescaped.
QString DisplayedClient::appearedPattern(const QString& controllerClass)
{
    return QStringLiteral("^debug nimb\\.ui: appeared %1$").arg(controllerClass);
}

WaitResult DisplayedClient::waitForAppeared(const QString& controllerClass, double seconds)
{
    return waitForLog(appearedPattern(controllerClass), seconds);
}

WaitResult DisplayedClient::waitForAppearedAfter(qsizetype mark, const QString& controllerClass, double seconds)
{
    return waitForLogAfter(mark, appearedPattern(controllerClass), seconds);
}

WaitResult DisplayedClient::waitForScreen(const std::function<bool(const QImage&)>& test, double bound,
                                          const QString& what)
{
    if (waitUntil([&] { return test(screen()); }, bound, 100))
        return WaitResult::met();
    return WaitResult::ranOut(QStringLiteral("%1 did not show within %2").arg(what, secondsText(bound)));
}

// The picture is taken by value, so painting leaves the caller's image untouched. Blacking out the
// same areas in two pictures makes them equal there, whatever they showed.
QImage DisplayedClient::besides(QImage picture, const QRect& moving, const QRegion& selfMoving)
{
    if (moving.isEmpty() && selfMoving.isEmpty())
        return picture;
    QPainter painter(&picture);
    if (!moving.isEmpty())
        painter.fillRect(moving, Qt::black);
    for (const QRect& part : selfMoving)
        painter.fillRect(part, Qt::black);
    return picture;
}

WaitResult DisplayedClient::waitForStillBesides(const QRect& moving, double bound, int quietMs)
{
    // Each picture is taken after a mark of the log: what moved by itself
    // between two pictures was told after the first one's mark.
    qsizetype lastMark = m_selfMoving.mark();
    QImage last = screen();
    // Each round compares with the round before, not with the first picture, so an animation may
    // run for a while and the wait ends one quiet interval after it. The condition sleeps for
    // `quietMs` itself, hence the poll of 0, and even a still screen takes at least that long.
    const bool still = waitUntil([&] {
        QThread::msleep(quietMs);
        const qsizetype mark = m_selfMoving.mark();
        QImage now = screen();
        // Counted from the mark before the older picture, so a caret that blinked between the two
        // is left out of both.
        const QRegion selfMoving = m_selfMoving.since(lastMark);
        const bool same = besides(now, moving, selfMoving) == besides(last, moving, selfMoving);
        last = std::move(now);
        lastMark = mark;
        return same;
    }, bound, 0);
    if (still)
        return WaitResult::met();
    return WaitResult::ranOut(QStringLiteral("the screen did not hold still for %1 ms within %2%3")
                                  .arg(QString::number(quietMs), secondsText(bound),
                                       moving.isEmpty() ? QString() : QStringLiteral(" (outside the video)")));
}

// The mark must come before the picture; taken after it, a movement logged in between would later
// pass for a real change.
DisplayedClient::MarkedScreen DisplayedClient::markedScreen()
{
    const qsizetype mark = m_selfMoving.mark();
    return {screen(), mark};
}

WaitResult DisplayedClient::waitForChangeBesides(const MarkedScreen& before, const QRect& moving, double bound,
                                                 const QString& what)
{
    // The self-moving areas are gathered again for each new picture, since more of them may have
    // been told since `before`.
    return waitForScreen([&](const QImage& now) {
        const QRegion selfMoving = m_selfMoving.since(before.selfMoving);
        return besides(now, moving, selfMoving) != besides(before.picture, moving, selfMoving);
    }, bound, what);
}

// Each stage returns its own failed wait, so the caller learns which one did not come. `moving` is
// left out of every stillness check here.
WaitResult DisplayedClient::passFirstLaunch(const QRect& moving, const std::function<void()>& atQuestion)
{
    // The home page comes first, the question over it.
    if (auto home = waitForAppeared(QStringLiteral("HomeViewController"), 30); !home)
        return home;
    if (auto question = waitForLog(QStringLiteral("alert shown: 提示"), 30); !question)
        return question;
    if (auto still = waitForStillBesides(moving); !still)
        return still;
    // The callback runs while the question is up and still; the tap that follows dismisses it.
    if (atQuestion)
        atQuestion();
    tap(QPoint(578, 417)); // 3天内不再提醒
    // The launch picture lies over the home page (darkening it as a hint
    // does) until its time is up, longer on a busy machine; taps on it are
    // lost. The guidance comes once it has gone.
    if (auto launched = waitForLogged(QStringLiteral("^debug nimb\\.network: launch picture ended$"), 60); !launched)
        return launched;
    // The guidance comes over the home page once; each tap on it turns to
    // the next hint until none is left.
    if (auto guidance = waitForScreen(headerDimmed, 10, QStringLiteral("the guidance over the home page")); !guidance)
        return guidance;
    // The point where headerDimmed() takes its lower sample, and the one the log line below must
    // name.
    const QPoint hint(600, 45);
    // The header is checked before each tap, so with three hints there are three taps and the
    // fourth round finds the header light and returns.
    for (int taps = 0; taps < 10; ++taps) {
        if (auto still = waitForStillBesides(moving); !still)
            return still;
        if (!headerDimmed(screen()))
            return WaitResult::met();
        tap(hint);
        // The client's word that it took the tap: a screen that held still
        // before the tap was handled is not the next hint.
        if (auto taken = waitForLog(QStringLiteral("^debug nimb\\.ui: touch ended at %1,%2 ").arg(hint.x()).arg(hint.y()), 10);
            !taken)
            return taken;
    }
    return WaitResult::ranOut(QStringLiteral("a hint stays over the home page after 10 taps"));
}

// Both points must be darker than 200 of 255: a light header of 240 under a half-black layer falls
// to about 120. Black title text at the lower point alone is not enough, as the upper one stays
// light. A null picture counts as not dimmed.
bool DisplayedClient::headerDimmed(const QImage& screen)
{
    // Two points: a detail page's title, centred, can reach the lower one
    // with its episode number; the upper one lies above any title.
    return !screen.isNull() && qGray(screen.pixel(600, 45)) < 200 && qGray(screen.pixel(600, 26)) < 200;
}

} // namespace display
