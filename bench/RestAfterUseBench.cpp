// What the client costs standing still on its home page after a long use,
// beside a fresh client, in one run. Two virtual X displays, the sample
// service on 127.0.0.1 and the client program itself, driven by real taps:
//
//  1. the used client passes its first launch, then goes round a scripted
//     session for at least NIMB_BENCH_SESSION_MINUTES (10): detail pages
//     played and left by their back button and by a tab switch, an episode
//     downloaded from a detail page's download sheet, channel pages
//     scrolled, a search, the download page, the live page playing,
//     the personal centre with its web pages; then back to the home page;
//  2. a fresh client starts on the second display and passes its first
//     launch;
//  3. both stand still for SETTLE seconds (20), then for 60 s their
//     processor time (the process and the web engine's processes it
//     started) and resident memory are read side by side (a minute after
//     its last input a client comes to rest and gives back what is not on
//     screen: within the 60 s, so its cost is counted and the memory read
//     at their end is the rested client's);
//  4. both are asked to quit (SIGTERM) and the time each takes to end is
//     printed.
//
// Goal: the used client within 1 % of a core and 1.3 times the resident
// memory of the fresh one. Prints the figures and the verdict; exits 1 when
// the goal is missed or the session could not be driven.
//   bench_rest_after_use [SESSION_MINUTES [CLIENT_PROGRAM]]
#include "SampleService.h"

#include "driver/Program.h"
#include "driver/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRestSeconds = 60;

// What the processes of one client have used and hold.
struct Usage {
    double cpuSeconds = 0; // user and system, the client and the processes it started
    long residentKb = 0;   // the client alone
    long residentWithChildrenKb = 0;
};

std::string procText(pid_t pid, const char* file)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process and every process below it.
std::vector<pid_t> processTree(pid_t root)
{
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i) {
        const std::string tasks = "/proc/" + std::to_string(tree[i]) + "/task";
        const QStringList threads = QDir(QString::fromStdString(tasks)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& thread : threads) {
            std::istringstream children(procText(tree[i], ("task/" + thread.toStdString() + "/children").c_str()));
            for (pid_t child; children >> child;)
                tree.push_back(child);
        }
    }
    return tree;
}

double cpuSecondsOf(pid_t pid)
{
    // Fields 14 and 15 (utime, stime) follow the command name in parentheses.
    const std::string stat = procText(pid, "stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stoll(field);
        if (index == 15) {
            system = std::stoll(field);
            break;
        }
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

long residentKbOf(pid_t pid)
{
    std::istringstream status(procText(pid, "status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

Usage usageOf(pid_t client)
{
    Usage usage;
    for (pid_t pid : processTree(client)) {
        usage.cpuSeconds += cpuSecondsOf(pid);
        usage.residentWithChildrenKb += residentKbOf(pid);
    }
    usage.residentKb = residentKbOf(client);
    return usage;
}

bool waitUntil(const std::function<bool()>& condition, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// One client program on a virtual display of its own, with its log.
class BenchClient {
public:
    BenchClient(const QString& name, const QString& program, const QString& folder, const std::string& serviceUrl)
        : m_name(name), m_program(program), m_folder(folder), m_serviceUrl(serviceUrl)
    {
    }

    bool start()
    {
        QDir().mkpath(m_folder);
        if (!m_display.start(QSize(1024, 768), m_folder + QStringLiteral("/xvfb.log"))) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(m_name), qPrintable(m_display.error()));
            return false;
        }
        QDir().mkpath(m_folder + QStringLiteral("/home"));
        QDir().mkpath(m_folder + QStringLiteral("/runtime"));
        QFile::setPermissions(m_folder + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        testing_support::ChildSetup setup;
        setup.standardOutputFile = logPath();
        setup.errorsWithOutput = true;
        setup.environment = {
            QStringLiteral("DISPLAY=") + m_display.name(),
            QStringLiteral("QT_QPA_PLATFORM=xcb"),
            QStringLiteral("NIMB_HOME=") + m_folder + QStringLiteral("/home"),
            QStringLiteral("NIMB_SERVICE_URL=") + QString::fromStdString(m_serviceUrl),
            QStringLiteral("NIMB_PUBLIC_IP_URL=") + QString::fromStdString(m_serviceUrl) + QStringLiteral("/ip"),
            QStringLiteral("XDG_RUNTIME_DIR=") + m_folder + QStringLiteral("/runtime"),
            QStringLiteral("QT_LOGGING_RULES=nimb.*=true"),
            QStringLiteral("QT_MESSAGE_PATTERN=%{type} %{category}: %{message}"),
        };
        if (!m_client.start(m_program, {}, setup))
            return false;
        return waitUntil([&] { return !windows().empty() || !m_client.running(); }, 30) && m_client.running();
    }

    // The update question answered "later", the guidance tapped away.
    bool passFirstLaunch()
    {
        if (!waitForLog(QStringLiteral("alert shown: 提示"), 30))
            return false;
        QThread::msleep(800);
        tap(578, 417); // 3天内不再提醒
        for (int taps = 0; taps < 10; ++taps) {
            QThread::msleep(900);
            if (qGray(screen().pixel(600, 45)) >= 200)
                return true;
            tap(600, 45);
        }
        return false;
    }

    void tap(int x, int y) { m_display.tap(origin() + QPoint(x, y)); }
    void drag(QPoint from, QPoint to) { m_display.drag(origin() + from, origin() + to); }
    void type(const QString& text) { m_display.type(text); }
    void key(const char* name) { m_display.key(name); }

    // The number of log lines so far, to wait for lines written from here on.
    qsizetype logMark() const { return logLines().size(); }
    // A log line matching `pattern` after the line `from` (by default after
    // the one the last wait found); counts the steps that landed.
    bool waitForLog(const QString& pattern, double seconds = 20, qsizetype from = -1)
    {
        const QRegularExpression wanted(pattern);
        const bool found = waitUntil([&] {
            const QStringList lines = logLines();
            for (qsizetype i = from >= 0 ? from : m_seenLines; i < lines.size(); ++i)
                if (wanted.match(lines[i]).hasMatch()) {
                    m_seenLines = std::max(m_seenLines, i + 1);
                    return true;
                }
            return !m_client.running();
        }, seconds) && m_client.running();
        ++(found ? m_landed : m_missed);
        if (!found)
            std::printf("  %s: no log line /%s/ in %.0f s\n", qPrintable(m_name), qPrintable(pattern), seconds);
        return found;
    }
    bool waitForPage(const QString& controllerClass, double seconds = 20, qsizetype from = -1)
    {
        return waitForLog(QStringLiteral("nimb\\.ui: appeared %1$").arg(controllerClass), seconds, from);
    }

    QImage screen() const
    {
        const auto own = windows();
        const QImage whole = m_display.picture();
        return own.empty() ? whole : whole.copy(own.front().geometry);
    }
    pid_t pid() const { return m_client.pid(); }
    bool running() { return m_client.running(); }
    int landed() const { return m_landed; }
    int missed() const { return m_missed; }
    // Asks the client to quit; the milliseconds it took to end (-1: killed after 20 s, or not status 0).
    long quit()
    {
        QElapsedTimer clock;
        clock.start();
        const bool ended = m_client.stop(20000);
        return ended && m_client.exitStatus() == 0 ? long(clock.elapsed()) : -1;
    }

private:
    QString logPath() const { return m_folder + QStringLiteral("/client.log"); }
    QStringList logLines() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }
    std::vector<display::TopLevelWindow> windows() const
    {
        std::vector<display::TopLevelWindow> own;
        for (const auto& w : m_display.mappedTopLevels())
            if (w.pid == m_client.pid())
                own.push_back(w);
        return own;
    }
    QPoint origin() const
    {
        const auto own = windows();
        return own.empty() ? QPoint() : own.front().geometry.topLeft();
    }

    QString m_name;
    QString m_program;
    QString m_folder;
    std::string m_serviceUrl;
    display::VirtualDisplay m_display;
    display::Program m_client;
    qsizetype m_seenLines = 0;
    int m_landed = 0;
    int m_missed = 0;
};

// Tab bar and header places, in the client's screen points.
const QPoint kHomeTab(110, 740), kFilmsTab(224, 740), kSeriesTab(339, 740), kAnimationTab(569, 740),
    kMoreTab(684, 740), kDownloadsTab(977, 740), kBack(50, 45), kSearch(743, 47), kPersonalCentre(970, 45);
const char* const kPlaying = "nimb\\.player: playing video ";

void tapAt(BenchClient& client, QPoint at)
{
    client.tap(at.x(), at.y());
}

// Opens a detail page by a tap on a poster and waits until it plays (its
// player may start before the page has appeared, or after).
bool openAndPlay(BenchClient& client, QPoint poster)
{
    const qsizetype mark = client.logMark();
    tapAt(client, poster);
    if (!client.waitForPage(QStringLiteral("MidPageDetailsViewController"), 20, mark))
        return false;
    client.waitForLog(QString::fromLatin1(kPlaying), 30, mark);
    return true;
}

// A detail page opened from a poster at `poster`, played for a while, left by its back button.
void playAndGoBack(BenchClient& client, QPoint poster, const QString& returnsTo)
{
    if (!openAndPlay(client, poster))
        return;
    QThread::sleep(8);
    tapAt(client, kBack);
    client.waitForPage(returnsTo);
}

// The series channel's first album (13 episodes): its detail page, one
// episode from its download sheet downloaded in the sheet's default
// definition (the sample service answers at full speed), another each
// round; then back. Should no download start, the sheet is closed by its
// button.
void downloadAnEpisode(BenchClient& client, int round)
{
    tapAt(client, kSeriesTab);
    client.waitForPage(QStringLiteral("VLayoutVideoViewController"));
    QThread::sleep(2);
    if (!openAndPlay(client, QPoint(92, 220)))
        return;
    QThread::sleep(3);
    tapAt(client, QPoint(983, 45));
    QThread::sleep(3);
    const qsizetype mark = client.logMark();
    tapAt(client, QPoint(238 + 60 * (round % 10), 299));
    QThread::sleep(1);
    tapAt(client, QPoint(511, 512)); // 立即缓存
    if (!client.waitForLog(QStringLiteral("nimb\\.http: GET \\S*/downloads/"), 10, mark))
        tapAt(client, QPoint(815, 231));
    QThread::sleep(2);
    tapAt(client, kBack);
    client.waitForPage(QStringLiteral("VLayoutVideoViewController"));
}

// One round of the session: about a minute and a half of use.
void sessionRound(BenchClient& client, int round)
{
    // The home page: the carousel's picture.
    playAndGoBack(client, QPoint(400, 250), QStringLiteral("HomeViewController"));

    downloadAnEpisode(client, round);

    // A channel, scrolled down its list, a film played and left by its back button.
    const QPoint channel = round % 3 == 0 ? kFilmsTab : round % 3 == 1 ? kSeriesTab : kAnimationTab;
    tapAt(client, channel);
    client.waitForPage(QStringLiteral("VLayoutVideoViewController"));
    QThread::sleep(2);
    playAndGoBack(client, QPoint(92 + 169 * (round % 6), 220), QStringLiteral("VLayoutVideoViewController"));
    for (int i = 0; i < 3; ++i) {
        client.drag(QPoint(500, 600), QPoint(500, 150));
        QThread::sleep(1);
    }
    // Another film, left by a tab switch and the home tab.
    QThread::sleep(3);
    openAndPlay(client, QPoint(430, 300));
    QThread::sleep(5);
    tapAt(client, channel == kFilmsTab ? kSeriesTab : kFilmsTab);
    QThread::sleep(3);
    tapAt(client, kHomeTab);
    client.waitForPage(QStringLiteral("HomeViewController"));

    // A search, its results, cancelled.
    tapAt(client, kSearch);
    QThread::sleep(2);
    client.type(round % 2 ? QStringLiteral("Mossy") : QStringLiteral("Willow"));
    client.key("Return");
    client.waitForLog(QStringLiteral("nimb\\.http: GET \\S*/search2/keyword/"));
    QThread::sleep(3);
    tapAt(client, QPoint(65, 47)); // 取消
    QThread::sleep(2);

    // The download page.
    tapAt(client, kDownloadsTab);
    client.waitForPage(QStringLiteral("DownloadViewController"));
    QThread::sleep(3);

    // The live page, its first channel playing.
    if (round % 2 == 0) {
        tapAt(client, kMoreTab);
        QThread::sleep(2);
        const qsizetype mark = client.logMark();
        tapAt(client, QPoint(800, 680)); // 直播
        if (client.waitForPage(QStringLiteral("LiveTVViewController"), 20, mark))
            client.waitForLog(QString::fromLatin1(kPlaying), 30, mark);
        QThread::sleep(8);
    }

    // The personal centre: its play history, favourites, the feedback and
    // application web pages, the about page; then back.
    tapAt(client, kPersonalCentre);
    client.waitForPage(QStringLiteral("PersonalCenterViewController"));
    for (int row : {163, 225, 473, 597, 535}) {
        QThread::sleep(1);
        client.tap(120, row);
        QThread::sleep(row == 473 || row == 597 ? 4 : 2);
    }
    tapAt(client, kBack);
    QThread::sleep(2);
    tapAt(client, kHomeTab);
    client.waitForPage(QStringLiteral("HomeViewController"), 5);
    QThread::sleep(2);
}

void printUsage(const char* name, const Usage& before, const Usage& after)
{
    const double share = (after.cpuSeconds - before.cpuSeconds) / kRestSeconds;
    std::printf("%-6s %6.2f %% of a core, resident %5ld MB (with the web engine's processes %5ld MB)\n", name,
                share * 100, after.residentKb / 1024, after.residentWithChildrenKb / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double minutes = argc > 1 ? std::atof(argv[1])
                                    : qEnvironmentVariable("NIMB_BENCH_SESSION_MINUTES", QStringLiteral("10")).toDouble();
    // A copy of the client program may be measured instead of the one built beside.
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(NIMB_CLIENT_PROGRAM);
    const int settle = qEnvironmentVariable("SETTLE", QStringLiteral("20")).toInt();
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;

    sample::SampleService service;
    if (!service.start(0)) {
        std::fprintf(stderr, "the sample service could not listen\n");
        return 1;
    }

    BenchClient used(QStringLiteral("used"), program, folder.filePath(QStringLiteral("used")), service.baseUrl());
    if (!used.start() || !used.passFirstLaunch()) {
        std::fprintf(stderr, "the used client did not start (see %s)\n", qPrintable(folder.path()));
        folder.setAutoRemove(false);
        return 1;
    }
    std::printf("a session of %.0f minutes\n", minutes);
    std::fflush(stdout);
    QElapsedTimer session;
    session.start();
    int rounds = 0;
    while (session.elapsed() < minutes * 60000 && used.running()) {
        sessionRound(used, rounds++);
        std::printf("  round %d done at %.1f min\n", rounds, session.elapsed() / 60000.0);
        std::fflush(stdout);
    }
    std::printf("%d rounds in %.1f minutes, %d steps landed, %d did not\n", rounds, session.elapsed() / 60000.0,
                used.landed(), used.missed());

    BenchClient fresh(QStringLiteral("fresh"), program, folder.filePath(QStringLiteral("fresh")), service.baseUrl());
    if (!fresh.start() || !fresh.passFirstLaunch()) {
        std::fprintf(stderr, "the fresh client did not start\n");
        folder.setAutoRemove(false);
        return 1;
    }
    QThread::sleep(settle);
    if (!used.running() || !fresh.running()) {
        std::fprintf(stderr, "a client ended before its rest\n");
        folder.setAutoRemove(false);
        return 1;
    }
    const Usage usedBefore = usageOf(used.pid()), freshBefore = usageOf(fresh.pid());
    QThread::sleep(kRestSeconds);
    const Usage usedAfter = usageOf(used.pid()), freshAfter = usageOf(fresh.pid());
    std::printf("the home page standing still for %d s:\n", kRestSeconds);
    printUsage("fresh", freshBefore, freshAfter);
    printUsage("used", usedBefore, usedAfter);
    const double extraShare = ((usedAfter.cpuSeconds - usedBefore.cpuSeconds)
                               - (freshAfter.cpuSeconds - freshBefore.cpuSeconds))
                              / kRestSeconds;
    const double memoryRatio = double(usedAfter.residentKb) / double(std::max(1L, freshAfter.residentKb));
    std::printf("used - fresh: %+.2f %% of a core (goal within 1 %%); resident memory %.2f times (goal 1.3)\n",
                extraShare * 100, memoryRatio);

    const long usedQuit = used.quit();
    const long freshQuit = fresh.quit();
    std::printf("quit (SIGTERM to end): used %ld ms, fresh %ld ms\n", usedQuit, freshQuit);
    service.stop();
    const bool met = extraShare <= 0.01 && memoryRatio <= 1.3;
    std::printf("%s\n", met ? "goal met" : "goal missed");
    return met ? 0 : 1;
}
