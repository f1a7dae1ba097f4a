#include "driver/DisplayJourney.h"

#include "support/Pictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <iostream>

namespace display {

namespace {

// The tablet's screen: the display is its size, so the client's window
// fills it at one pixel a point.
constexpr QSize kScreenSize(1024, 768);

QStringList displayReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The last piece is a line still being written (or empty).
    lines.removeLast();
    return lines;
}

// A line of the client's log that reports a failure: its type is put first
// (QT_MESSAGE_PATTERN below).
bool displayIsFailureLine(const QString& line)
{
    return line.startsWith(QLatin1String("warning ")) || line.startsWith(QLatin1String("critical "))
        || line.startsWith(QLatin1String("fatal "));
}

bool displayWaitUntil(const std::function<bool()>& condition, double seconds, int pollMs = 50)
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

// The UI kit's line for a page that appeared.
QString displayAppearedPattern(const QString& controllerClass)
{
    return QStringLiteral("^debug nimb\\.ui: appeared %1$").arg(controllerClass);
}

} // namespace

DisplayJourney::DisplayJourney(const QString& name) : m_name(name)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (!m_display.start(kScreenSize, m_dir.filePath(QStringLiteral("xvfb.log")))) {
        m_error = m_display.error();
        return;
    }
    m_error = startService(0);
}

QString DisplayJourney::startService(int port)
{
    testing_support::ChildSetup service;
    service.standardOutputFile = m_dir.filePath(QStringLiteral("service-%1.out").arg(++m_serviceStarts));
    service.errorsWithOutput = true;
    if (!m_service.start(QStringLiteral(NIMB_SAMPLE_SERVICE_PROGRAM),
                         {QStringLiteral("--port"), QString::number(port), QStringLiteral("--state"),
                          m_dir.filePath(QStringLiteral("service-state")), QStringLiteral("--request-log"),
                          m_dir.filePath(QStringLiteral("requests.log"))},
                         service))
        return QStringLiteral("the sample service could not be started");
    static const QRegularExpression listening(QStringLiteral("^listening on (\\d+)$"));
    QString url;
    displayWaitUntil([&] {
        for (const QString& line : displayReadLines(service.standardOutputFile))
            if (const auto match = listening.match(line); match.hasMatch())
                url = QStringLiteral("http://127.0.0.1:") + match.captured(1);
        return !url.isEmpty() || !m_service.running();
    }, 20);
    if (url.isEmpty())
        return QStringLiteral("the sample service did not listen (see %1)").arg(service.standardOutputFile);
    if (!m_serviceUrl.isEmpty() && url != m_serviceUrl)
        return QStringLiteral("the sample service came back on %1, not %2").arg(url, m_serviceUrl);
    m_serviceUrl = url;
    return {};
}

bool DisplayJourney::logInAtTheCommentField()
{
    tap(QPoint(150, 390));
    // The login panel: light over the video, the page dimmed around it.
    const auto loginPanelShown = [](const QImage& s) {
        return qGray(s.pixel(240, 120)) > 230 && qGray(s.pixel(700, 250)) > 230 && qGray(s.pixel(150, 650)) < 225;
    };
    if (!waitForScreen(loginPanelShown, 10))
        return false;
    if (!waitForStillBesides(detailPageVideo()))
        return false;
    type(QStringLiteral("viewer@example.com"));
    tap(QPoint(508, 222));
    type(QStringLiteral("p&ss#w0rd=+%"));
    tap(QPoint(420, 308)); // 登录
    // The composer: white where the panel's fields were.
    return waitForRequest(QStringLiteral("^GET /passport/login\\.json\\S* 200$"))
        && waitForScreen([](const QImage& s) { return s.pixel(500, 300) == qRgb(255, 255, 255); }, 10);
}

bool DisplayJourney::restartService()
{
    if (!m_service.stop(10000)) {
        ADD_FAILURE() << "the sample service did not end by itself";
        return false;
    }
    const QString error = startService(QUrl(m_serviceUrl).port());
    if (!error.isEmpty())
        ADD_FAILURE() << error.toStdString();
    return error.isEmpty();
}

DisplayJourney::~DisplayJourney()
{
    // A failed journey keeps its logs (the client's, the service's requests).
    if (::testing::Test::HasFailure()) {
        m_dir.setAutoRemove(false);
        std::cerr << "the journey's logs are kept in " << m_dir.path().toStdString() << '\n';
    }
    m_client.stop(10000);
    m_service.stop(10000);
}

bool DisplayJourney::startClient(const QStringList& arguments, const QStringList& environment)
{
    if (!ready())
        return false;
    const QString home = clientHome();
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testing_support::ChildSetup client;
    client.standardOutputFile = m_dir.filePath(QStringLiteral("client.log"));
    client.errorsWithOutput = true;
    client.environment = {
        QStringLiteral("DISPLAY=") + m_display.name(),
        QStringLiteral("QT_QPA_PLATFORM=xcb"),
        QStringLiteral("NIMB_HOME=") + home,
        QStringLiteral("NIMB_SERVICE_URL=") + m_serviceUrl,
        QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
        // Every category of the client on, each line led by its type so
        // that failures can be told from the rest.
        QStringLiteral("QT_LOGGING_RULES=nimb.*=true"),
        QStringLiteral("QT_MESSAGE_PATTERN=%{type} %{category}: %{message}"),
    };
    for (const QString& entry : environment) {
        const QString name = entry.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        client.environment.removeIf([&](const QString& own) { return own.startsWith(name); });
        client.environment.append(entry);
    }
    // A client started again writes a new log: its lines are read from the first.
    m_waitedLines = 0;
    m_checkedLines = 0;
    if (!m_client.start(QStringLiteral(NIMB_CLIENT_PROGRAM), arguments, client)) {
        ADD_FAILURE() << "the client could not be started";
        return false;
    }
    const bool shown = displayWaitUntil([&] { return !clientWindows().empty() || !m_client.running(); }, 30)
        && m_client.running();
    if (!shown)
        ADD_FAILURE() << "the client's window was not mapped; its log:\n"
                      << clientLog().join(QLatin1Char('\n')).toStdString();
    return shown;
}

bool DisplayJourney::stopClient()
{
    const bool ended = m_client.stop(20000);
    return ended && m_client.exitStatus() == 0;
}

std::vector<TopLevelWindow> DisplayJourney::clientWindows() const
{
    std::vector<TopLevelWindow> windows;
    for (const TopLevelWindow& w : m_display.mappedTopLevels())
        if (m_client.pid() > 0 && w.pid == m_client.pid())
            windows.push_back(w);
    return windows;
}

QRect DisplayJourney::clientArea() const
{
    const auto windows = clientWindows();
    // The largest of them is the client's screen.
    QRect area;
    for (const TopLevelWindow& w : windows)
        if (w.geometry.width() * w.geometry.height() > area.width() * area.height())
            area = w.geometry;
    return area;
}

bool DisplayJourney::passFirstLaunch(const QRect& moving)
{
    // The home page comes first, the question over it.
    if (!waitForAppeared(QStringLiteral("HomeViewController"), 30)
        || !waitForLog(QStringLiteral("alert shown: 提示"), 30))
        return false;
    if (!waitForStillBesides(moving))
        return false;
    step(QStringLiteral("update-alert"));
    tap(QPoint(578, 417)); // 3天内不再提醒
    // The guidance comes over the home page once; each tap on it turns to
    // the next hint until none is left.
    if (!waitForScreen(headerDimmed, 10)) {
        ADD_FAILURE() << "no guidance over the home page";
        return false;
    }
    for (int taps = 0; taps < 10; ++taps) {
        if (!waitForStillBesides(moving))
            return false;
        if (!headerDimmed(screen()))
            return true;
        tap(QPoint(600, 45));
    }
    ADD_FAILURE() << "a hint stays over the home page";
    return false;
}

bool DisplayJourney::headerDimmed(const QImage& screen)
{
    return !screen.isNull() && qGray(screen.pixel(600, 45)) < 200;
}

bool DisplayJourney::homeHeaderShown(const QImage& screen)
{
    if (screen.isNull() || headerDimmed(screen))
        return false;
    const QColor button = screen.pixelColor(1010, 30);
    return button.red() > 180 && button.green() < 90 && button.blue() < 90;
}

int DisplayJourney::darkPixels(const QImage& screen, const QRect& area)
{
    int dark = 0;
    const QRect inside = area & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += qGray(screen.pixel(x, y)) < 64;
    return dark;
}

void DisplayJourney::tap(QPoint point)
{
    m_display.tap(clientArea().topLeft() + point);
}

void DisplayJourney::drag(QPoint from, QPoint to, int steps, int milliseconds)
{
    const QPoint origin = clientArea().topLeft();
    m_display.drag(origin + from, origin + to, steps, milliseconds);
}

void DisplayJourney::dragAndHold(QPoint from, QPoint to, int steps, int milliseconds)
{
    const QPoint origin = clientArea().topLeft();
    m_display.dragAndHold(origin + from, origin + to, steps, milliseconds);
}

QStringList DisplayJourney::clientLog() const
{
    return displayReadLines(m_dir.filePath(QStringLiteral("client.log")));
}

QStringList DisplayJourney::logLines(const QString& pattern) const
{
    return clientLog().filter(QRegularExpression(pattern));
}

QStringList DisplayJourney::serviceRequests(const QString& pattern) const
{
    return displayReadLines(m_dir.filePath(QStringLiteral("requests.log"))).filter(QRegularExpression(pattern));
}

bool DisplayJourney::waitForLog(const QString& pattern, double seconds)
{
    const QRegularExpression wanted(pattern);
    const bool found = displayWaitUntil([&] {
        const QStringList lines = clientLog();
        for (int i = m_waitedLines; i < lines.size(); ++i)
            if (wanted.match(lines[i]).hasMatch()) {
                m_waitedLines = i + 1;
                return true;
            }
        return !m_client.running();
    }, seconds) && m_client.running();
    if (!found)
        ADD_FAILURE() << "no log line /" << pattern.toStdString() << "/ within " << seconds << " s"
                      << (m_client.running() ? "" : " (the client ended)");
    return found;
}

bool DisplayJourney::waitForRequest(const QString& pattern, double seconds, int count)
{
    const bool found = displayWaitUntil([&] { return serviceRequests(pattern).size() >= count; }, seconds);
    if (!found)
        ADD_FAILURE() << (count == 1 ? std::string("no request") : std::to_string(count) + " requests") << " /"
                      << pattern.toStdString() << "/ within " << seconds << " s";
    return found;
}

bool DisplayJourney::waitForAppeared(const QString& controllerClass, double seconds)
{
    return waitForLog(displayAppearedPattern(controllerClass), seconds);
}

bool DisplayJourney::waitForAppearedSinceStart(const QString& controllerClass, double seconds)
{
    const QString pattern = displayAppearedPattern(controllerClass);
    const bool found = displayWaitUntil([&] { return !logLines(pattern).isEmpty() || !m_client.running(); }, seconds)
        && m_client.running();
    if (!found)
        ADD_FAILURE() << "no log line /" << pattern.toStdString() << "/ within " << seconds << " s"
                      << (m_client.running() ? "" : " (the client ended)");
    return found;
}

QImage DisplayJourney::screen() const
{
    const QRect area = clientArea();
    const QImage whole = m_display.picture();
    return area.isEmpty() ? whole : whole.copy(area);
}

bool DisplayJourney::waitForScreen(const std::function<bool(const QImage&)>& test, double seconds)
{
    return displayWaitUntil([&] { return test(screen()); }, seconds, 100);
}

bool DisplayJourney::waitForStill(double seconds, int quietMs)
{
    return waitForStillBesides(QRect(), seconds, quietMs);
}

bool DisplayJourney::waitForStillBesides(const QRect& moving, double seconds, int quietMs)
{
    const auto picture = [&] {
        QImage now = screen();
        if (!moving.isEmpty()) {
            QPainter painter(&now);
            painter.fillRect(moving, Qt::black);
        }
        return now;
    };
    QImage last = picture();
    const bool still = displayWaitUntil([&] {
        QThread::msleep(quietMs);
        QImage now = picture();
        const bool same = now == last;
        last = std::move(now);
        return same;
    }, seconds, 0);
    if (!still)
        ADD_FAILURE() << "the screen did not hold still for " << quietMs << " ms within " << seconds << " s"
                      << (moving.isEmpty() ? "" : " (outside the video)");
    return still;
}

void DisplayJourney::pass(double seconds)
{
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

void DisplayJourney::step(const QString& stepName, const QStringList& shownFailures)
{
    SCOPED_TRACE(stepName.toStdString());
    ++m_steps;
    const QImage whole = m_display.picture();
    const QString pictureName = QStringLiteral("%1-%2-%3").arg(m_name).arg(m_steps, 2, 10, QLatin1Char('0')).arg(stepName);
    if (testing_support::savePicture(pictureName, [&](const QString& path) { return whole.save(path, "PNG"); })
            .isEmpty())
        ADD_FAILURE() << "could not write the picture " << pictureName.toStdString();

    // One window: the client's screen. Anything else mapped on the display
    // is a widget shown outside the window's tree.
    const auto all = m_display.mappedTopLevels();
    const auto own = clientWindows();
    EXPECT_TRUE(m_client.running()) << "the client ended: status " << m_client.exitStatus() << ", signal "
                                    << m_client.endingSignal();
    EXPECT_EQ(own.size(), 1u) << "client windows mapped at step " << stepName.toStdString();
    if (all.size() != 1)
        for (const TopLevelWindow& w : all)
            ADD_FAILURE() << "mapped window " << w.id << " (" << w.name.toStdString() << ", pid " << w.pid << ") at "
                          << w.geometry.x() << ',' << w.geometry.y() << ' ' << w.geometry.width() << 'x'
                          << w.geometry.height();

    const QStringList lines = clientLog();
    QList<QRegularExpression> shown;
    for (const QString& pattern : shownFailures)
        shown.append(QRegularExpression(pattern));
    for (int i = m_checkedLines; i < lines.size(); ++i) {
        if (!displayIsFailureLine(lines[i]))
            continue;
        const bool isShown = std::any_of(shown.begin(), shown.end(),
                                         [&](const QRegularExpression& p) { return p.match(lines[i]).hasMatch(); });
        if (!isShown)
            ADD_FAILURE() << "a failure in the log that the screen does not show: " << lines[i].toStdString();
    }
    m_checkedLines = int(lines.size());
}

} // namespace display
