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
// Each step of the session is an input and the condition that shows it
// landed (a page appeared, a video played, a request went out, the screen
// changed besides what moves by itself). The steps that build on a missed
// one are skipped and count as missed too; a miss skips only the rest of
// its own chain, and a step that puts the screen back after it (closes a
// sheet left open) is tallied apart from the script's steps. The session counts only when at most 5 % of its steps missed,
// every kind of step (each of the script's steps, counted over the rounds)
// landed at least once, and the used client played videos, else the
// comparison would be of an unused client with a fresh one.
//
// Goal: the used client within 1 % of a core and 1.3 times the resident
// memory of the fresh one, and both ending by themselves with status 0 when
// asked to quit. Prints the figures and the verdict; exits 1 when the goal
// is missed or the session could not be driven.
//   bench_rest_after_use [SESSION_MINUTES [CLIENT_PROGRAM]]
#include "SampleService.h"

#include "driver/DisplayedClient.h"
#include "driver/StepTally.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRestSeconds = 60;
// The share of the session's steps that may miss (a tap a moment early, a
// page slow on a loaded machine): more, and the used client was not used
// as scripted.
constexpr double kMostMissed = 0.05;
const QString kPlaying = QStringLiteral("nimb\\.player: playing video ");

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

// The used client's session: its steps, each of a kind (what it does in
// the script), an input and the conditions that show it landed (ending with
// the screen holding still), tallied by display::StepTally: steps that
// build on each other form a chain (Session::Chain, a scope), and after a
// miss the chain's later steps are not tried and count as missed.
class Session {
public:
    class Chain : public display::StepTally::Chain {
    public:
        explicit Chain(Session& session) : display::StepTally::Chain(session.m_tally) {}
    };

    // A missed step's picture of the screen goes into `folder`.
    Session(display::DisplayedClient& client, const QString& folder) : m_client(client), m_folder(folder) {}

    const display::StepTally& tally() const { return m_tally; }

    // Every step names its kind; a null kind is a step that only puts the
    // screen back after a miss of a chain, tallied apart.

    // A tap that opens the page of that class; `moving`: where a video may
    // play on the page, left out of the stillness waited for.
    bool tapForPage(const char* kind, QPoint at, const QString& controllerClass, const QRect& moving = QRect())
    {
        if (skip(kind))
            return false;
        const qsizetype mark = m_client.logMark();
        tap(at);
        return count(kind, then(m_client.waitForAppearedAfter(mark, controllerClass), moving));
    }
    // A tap that opens a page where a video plays in `moving` (its player
    // may start before the page has appeared, or after): by default a poster
    // that opens its detail page.
    bool tapToPlay(const char* kind, QPoint at,
                   const QString& controllerClass = QStringLiteral("MidPageDetailsViewController"),
                   const QRect& moving = display::DisplayedClient::detailPageVideo())
    {
        if (skip(kind))
            return false;
        const qsizetype mark = m_client.logMark();
        tap(at);
        display::WaitResult result = m_client.waitForAppearedAfter(mark, controllerClass);
        if (result)
            result = m_client.waitForLogAfter(mark, kPlaying, 30);
        return count(kind, then(result, moving));
    }
    // A tap after which the client logs a line matching `pattern`.
    bool tapForLog(const char* kind, QPoint at, const QString& pattern, double seconds = 20,
                   const QRect& moving = QRect())
    {
        if (skip(kind))
            return false;
        const qsizetype mark = m_client.logMark();
        tap(at);
        return count(kind, then(m_client.waitForLogAfter(mark, pattern, seconds), moving));
    }
    // A tap that changes the screen outside `moving`.
    // What moves by itself (a caret blinking, the clock) is no change.
    bool tapForChange(const char* kind, QPoint at, const QRect& moving = QRect())
    {
        if (skip(kind))
            return false;
        const display::DisplayedClient::MarkedScreen before = m_client.markedScreen();
        tap(at);
        return count(kind, then(m_client.waitForChangeBesides(before, moving), moving));
    }
    // A drag that scrolls the screen.
    bool dragForChange(const char* kind, QPoint from, QPoint to)
    {
        if (skip(kind))
            return false;
        const display::DisplayedClient::MarkedScreen before = m_client.markedScreen();
        m_lastInput = QStringLiteral("a drag");
        m_client.drag(from, to);
        return count(kind, then(m_client.waitForChangeBesides(before, QRect(), 10,
                                                              QStringLiteral("a scroll after the drag"))));
    }
    // Typed text and the Return key, after which the client logs a line
    // matching `pattern`.
    bool typeForLog(const char* kind, const QString& text, const QString& pattern)
    {
        if (skip(kind))
            return false;
        const qsizetype mark = m_client.logMark();
        m_lastInput = QStringLiteral("typing");
        m_client.type(text);
        m_client.key("Return");
        return count(kind, then(m_client.waitForLogAfter(mark, pattern)));
    }
    // Real time of use: a video plays on, as a person watches it.
    void use(int seconds)
    {
        if (!m_tally.skipping())
            QThread::sleep(seconds);
    }

    QImage screen() const { return m_client.screen(); }

private:
    // Every tap of the session goes through here.
    void tap(QPoint at)
    {
        m_lastInput = QStringLiteral("the tap at %1,%2").arg(at.x()).arg(at.y());
        m_client.tap(at);
    }
    // A step's first condition, then the screen holding still outside `moving`.
    display::WaitResult then(display::WaitResult first, const QRect& moving = QRect())
    {
        return first ? m_client.waitForStillBesides(moving, 15) : first;
    }
    // True when the step is to be skipped after a miss of its chain.
    bool skip(const char* kind)
    {
        if (!m_tally.skip(kind))
            return false;
        std::printf("  skipped after the miss: %s\n", kind ? kind : "a step putting the screen back");
        std::fflush(stdout);
        return true;
    }
    // Counts a step's outcome; a missed one is printed and its screen kept.
    bool count(const char* kind, const display::WaitResult& result)
    {
        m_tally.count(kind, bool(result));
        if (!result) {
            const QString picture = QStringLiteral("%1/missed-%2.png").arg(m_folder).arg(++m_pictures);
            std::printf("  missed %s after %s: %s (%s)\n", kind ? kind : "a step putting the screen back",
                        qPrintable(m_lastInput), qPrintable(result.failure()),
                        m_client.screen().save(picture) ? qPrintable(picture) : "no picture");
            std::fflush(stdout);
        }
        return bool(result);
    }

    display::DisplayedClient& m_client;
    QString m_folder;
    QString m_lastInput = QStringLiteral("the first launch");
    int m_pictures = 0;
    display::StepTally m_tally;
};

// Tab bar and header places, in the client's screen points.
const QPoint kHomeTab(110, 740), kFilmsTab(224, 740), kSeriesTab(339, 740), kAnimationTab(569, 740),
    kMoreTab(684, 740), kDownloadsTab(977, 740), kBack(50, 45), kSearch(743, 47), kPersonalCentre(970, 45);
// The live page right of its channel list: the playing channel and its programmes.
const QRect kLiveVideoAndProgrammes(245, 53, 779, 715);
const QString kHome = QStringLiteral("HomeViewController");
const QString kChannel = QStringLiteral("VLayoutVideoViewController");

// Where a poster lies in the column at `x` of a scrolled channel list: the
// middle of the first run of 60 points darker than the page's light
// background (a title or a score is a shorter run); by default 300.
int posterRowAt(const QImage& screen, int x)
{
    int run = 0;
    for (int y = 130; y < std::min(700, screen.height()); ++y) {
        run = qGray(screen.pixel(x, y)) < 225 ? run + 1 : 0;
        if (run == 60)
            return y - 30;
    }
    return 300;
}

// A detail page opened from a poster at `poster` (a step of kind `played`),
// played for a while, left by its back button (of kind `left`).
void playAndGoBack(Session& session, const char* played, const char* left, QPoint poster, const QString& returnsTo)
{
    Session::Chain chain(session);
    session.tapToPlay(played, poster);
    session.use(8);
    session.tapForPage(left, kBack, returnsTo);
}

// The series channel's first album (13 episodes): its detail page, one
// episode from its download sheet downloaded in the sheet's default
// definition (the sample service answers at full speed), another each
// round; then back. Should no download start, the sheet is closed by its
// button.
void downloadAnEpisode(Session& session, int round)
{
    const QRect video = display::DisplayedClient::detailPageVideo();
    Session::Chain chain(session);
    session.tapForPage("the series channel by its tab", kSeriesTab, kChannel);
    session.tapToPlay("the series channel's first album played", QPoint(92, 220));
    bool sheetMissed = false;
    {
        Session::Chain sheet(session);
        session.tapForChange("its download sheet opened", QPoint(983, 45), video);
        session.tapForChange("an episode picked in the download sheet", QPoint(238 + 60 * (round % 10), 299), video);
        session.tapForLog("a download started (立即缓存)", QPoint(511, 512), QStringLiteral("nimb\\.http: GET \\S*/downloads/"),
                          10, video);
        sheetMissed = sheet.missed();
    }
    // Whichever of its steps missed (those after it skipped), the sheet
    // may be open: closed, the album's page goes on.
    if (sheetMissed)
        session.tapForChange(nullptr, QPoint(815, 231), video);
    session.tapForPage("the series album left by its back button", kBack, kChannel);
}

// The personal centre: its play history, favourites, the feedback and
// application web pages, the about page; then back to the page under it,
// where a video may play again in `under`.
void personalCentre(Session& session, const QRect& under)
{
    Session::Chain chain(session);
    session.tapForPage("the personal centre", kPersonalCentre, QStringLiteral("PersonalCenterViewController"));
    {
        Session::Chain rows(session);
        session.tapForChange("its play history", QPoint(120, 163));
        session.tapForChange("its favourites", QPoint(120, 225));
        session.tapForChange("its feedback web page", QPoint(120, 473));
        session.use(2); // the web page shown a while
        session.tapForChange("its application web page", QPoint(120, 597));
        session.use(2);
        session.tapForChange("its about page", QPoint(120, 535));
    }
    session.tapForChange("the personal centre left by its back button", kBack, under);
}

// One round of the session: about two minutes of use.
void sessionRound(Session& session, int round)
{
    // The home page: the carousel's picture.
    playAndGoBack(session, "the carousel's album played", "the carousel's album left by its back button",
                  QPoint(400, 250), kHome);

    downloadAnEpisode(session, round);

    // A channel, scrolled down its list, a film played and left by its back
    // button (the series channel shows already after the download).
    const QPoint channel = round % 3 == 0 ? kFilmsTab : round % 3 == 1 ? kSeriesTab : kAnimationTab;
    {
        Session::Chain chain(session);
        if (channel != kSeriesTab)
            session.tapForPage("a channel by its tab", channel, kChannel);
        playAndGoBack(session, "a channel's album played", "a channel's album left by its back button",
                      QPoint(92 + 169 * (round % 6), 220), kChannel);
        {
            Session::Chain scrolls(session);
            for (int i = 0; i < 3; ++i)
                session.dragForChange("the channel's list scrolled", QPoint(500, 600), QPoint(500, 150));
        }
        // Another film, left by a tab switch and the home tab.
        session.tapToPlay("a film further down the list played", QPoint(430, posterRowAt(session.screen(), 430)));
        session.use(5);
        session.tapForPage("a detail page left by a tab switch", channel == kFilmsTab ? kSeriesTab : kFilmsTab, kChannel);
    }
    session.tapForPage("the home page by its tab", kHomeTab, kHome);

    // A search (its field opens with the words searched most), its results, cancelled.
    {
        Session::Chain chain(session);
        session.tapForLog("the search field opened", kSearch, QStringLiteral("nimb\\.http: GET \\S*/searcher/hot\\.json"));
        session.typeForLog("a search typed", round % 2 ? QStringLiteral("Mossy") : QStringLiteral("Willow"),
                           QStringLiteral("nimb\\.http: GET \\S*/search2/keyword/"));
        session.tapForChange("the search cancelled", QPoint(65, 47)); // 取消
    }

    // The download page.
    session.tapForPage("the download page", kDownloadsTab, QStringLiteral("DownloadViewController"));

    // The live page, its first channel playing.
    const bool live = round % 2 == 0;
    if (live) {
        Session::Chain chain(session);
        session.tapForChange("the more tab", kMoreTab);
        session.tapToPlay("the live page playing", QPoint(800, 680), QStringLiteral("LiveTVViewController"), // 直播
                          kLiveVideoAndProgrammes);
        session.use(8);
    }

    personalCentre(session, live ? kLiveVideoAndProgrammes : QRect());
    session.tapForPage("the home page by its tab", kHomeTab, kHome);
}

void printUsage(const char* name, const Usage& before, const Usage& after)
{
    const double share = (after.cpuSeconds - before.cpuSeconds) / kRestSeconds;
    std::printf("%-6s %6.2f %% of a core, resident %5ld MB (with the web engine's processes %5ld MB)\n", name,
                share * 100, after.residentKb / 1024, after.residentWithChildrenKb / 1024);
}

// Starts the client on its display, in a folder of its own, and passes its
// first launch; a failure is printed.
bool startAndPassFirstLaunch(display::DisplayedClient& client, const QString& program, const std::string& serviceUrl)
{
    const QString url = QString::fromStdString(serviceUrl);
    if (!client.startDisplay()) {
        std::fprintf(stderr, "%s\n", qPrintable(client.error()));
        return false;
    }
    display::WaitResult result = client.start(program, {}, url, {QStringLiteral("NIMB_PUBLIC_IP_URL=") + url + QStringLiteral("/ip")});
    if (result)
        result = client.passFirstLaunch();
    if (!result)
        std::fprintf(stderr, "%s\n", qPrintable(result.failure()));
    return bool(result);
}

// Asks the client to quit; the milliseconds it took to end, or -1 when it
// had to be killed after 20 s or did not end with status 0 (said on the
// standard error).
long quit(display::DisplayedClient& client, const char* name)
{
    QElapsedTimer clock;
    clock.start();
    if (client.stop(20000))
        return long(clock.elapsed());
    if (client.endingSignal() == SIGKILL)
        std::fprintf(stderr, "the %s client had to be killed: it had not ended 20 s after SIGTERM\n", name);
    else if (client.endingSignal() != 0)
        std::fprintf(stderr, "the %s client ended by signal %d at its quit\n", name, client.endingSignal());
    else
        std::fprintf(stderr, "the %s client ended with status %d at its quit\n", name, client.exitStatus());
    return -1;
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

    display::DisplayedClient used(folder.filePath(QStringLiteral("used")));
    if (!startAndPassFirstLaunch(used, program, service.baseUrl())) {
        std::fprintf(stderr, "the used client did not start (see %s)\n", qPrintable(folder.path()));
        folder.setAutoRemove(false);
        return 1;
    }
    std::printf("a session of %g minutes\n", minutes);
    std::fflush(stdout);
    Session session(used, folder.path());
    QElapsedTimer clock;
    clock.start();
    int rounds = 0;
    while (clock.elapsed() < minutes * 60000 && used.running()) {
        sessionRound(session, rounds++);
        std::printf("  round %d done at %.1f min\n", rounds, clock.elapsed() / 60000.0);
        std::fflush(stdout);
    }
    // The session counts when nearly all its steps landed (those skipped
    // after a miss count as missed), every kind of step landed at least
    // once, and videos played.
    const display::StepTally& tally = session.tally();
    const int steps = tally.landed() + tally.missed();
    const double missedShare = double(tally.missed()) / double(std::max(1, steps));
    const qsizetype played = used.log(kPlaying).size();
    const std::vector<std::string> neverLanded = tally.kindsNeverLanded();
    std::printf("%d rounds in %.1f minutes: %d steps, %d landed, %d missed (%d of them skipped after a miss; "
                "%.1f %%, at most %.0f %%); %lld videos played\n",
                rounds, clock.elapsed() / 60000.0, steps, tally.landed(), tally.missed(), tally.skipped(),
                missedShare * 100, kMostMissed * 100, static_cast<long long>(played));
    std::printf("steps putting the screen back after a miss (not among the steps): %d landed, %d missed, %d skipped\n",
                tally.cleanups().landed, tally.cleanups().missed, tally.cleanups().skipped);
    for (const std::string& kind : neverLanded)
        std::printf("  never landed: %s\n", kind.c_str());
    std::fflush(stdout);
    if (!used.running() || steps == 0 || missedShare > kMostMissed || !neverLanded.empty() || played == 0) {
        std::fprintf(stderr, "the session was not driven as scripted: %s (see %s)\n",
                     !used.running()        ? "the used client ended"
                     : played == 0          ? "no video played"
                     : !neverLanded.empty() ? "a kind of step never landed"
                                            : "too many steps missed",
                     qPrintable(folder.path()));
        folder.setAutoRemove(false);
        std::printf("goal not measured\n");
        return 1;
    }

    display::DisplayedClient fresh(folder.filePath(QStringLiteral("fresh")));
    if (!startAndPassFirstLaunch(fresh, program, service.baseUrl())) {
        std::fprintf(stderr, "the fresh client did not start (see %s)\n", qPrintable(folder.path()));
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

    const long usedQuit = quit(used, "used");
    const long freshQuit = quit(fresh, "fresh");
    std::printf("quit (SIGTERM to end): used %ld ms, fresh %ld ms\n", usedQuit, freshQuit);
    service.stop();
    // A client that had to be killed at its quit fails the run, whatever it cost at rest.
    const bool quitCleanly = usedQuit >= 0 && freshQuit >= 0;
    const bool met = extraShare <= 0.01 && memoryRatio <= 1.3 && quitCleanly;
    std::printf("%s\n", met ? "goal met" : quitCleanly ? "goal missed" : "goal missed: a client did not quit cleanly");
    return met ? 0 : 1;
}
