// A process that let go of a player whose handle the library does not
// destroy in time must still end promptly, and keep its settings. The
// program runs itself as a child that serves an HLS playlist naming itself
// as its only stream on 127.0.0.1 (libmpv keeps fetching it and never opens
// it), plays it until the load fails at its open limit (on a virtual clock),
// lets the player go and marks that in a file: its last work. The library's
// destroying of a handle is made to take a minute (its function replaced),
// so the exit always leaves that work behind. It then exits as the client's
// main does: its settings saved early, one more changed by a step of the
// exit's last stage (as a singleton may as it goes).
// The parent waits for the mark and then for the child's end: exit status 0
// within 10 s of the mark, and the setting changed last in the child's
// settings file, or the test fails (the child is then killed).
//   exit_after_letting_a_player_go            the test
//   exit_after_letting_a_player_go --child HOME MARK
#include "ClientRuns.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayer.h"
#include "platform/media/MpvFunctions.h"
#include "platform/net/LocalHttpServer.h"

#include <QApplication>
#include <QUrl>

#include <httplib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

using clientruns::Clock;

constexpr const char* kLastSettingKey = "ExitTestSettingChangedLast";

// The library's own destroying of a handle, called by the slow one below.
decltype(&::mpv_terminate_destroy) g_terminateDestroy = nullptr;

void slowTerminateDestroy(mpv_handle* handle)
{
    std::this_thread::sleep_for(std::chrono::seconds(60));
    g_terminateDestroy(handle);
}

// Serves the main thread's work until `done` or `limit` of real time passed.
bool serveUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        platform::mainthread::drain(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int child(int argc, char** argv, const char* home, const char* mark)
{
    QApplication app(argc, argv);
    platform::folders::setHome(QString::fromLocal8Bit(home));
    platform::media::MpvFunctions& library = platform::media::libmpvForReplacing();
    g_terminateDestroy = library.mpv_terminate_destroy;
    library.mpv_terminate_destroy = &slowTerminateDestroy;

    httplib::Server origin;
    std::atomic<int> asked{0};
    origin.Get("/self.m3u8", [&](const httplib::Request&, httplib::Response& response) {
        ++asked;
        response.set_content("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nself.m3u8\n", "application/x-mpegURL");
    });
    platform::net::ServerLoop loop(origin);
    const int port = loop.start();
    if (port <= 0) {
        std::fprintf(stderr, "the origin could not listen\n");
        return 1;
    }

    using platform::media::MoviePlayer;
    MoviePlayer::setOutputs({false, false});
    platform::Scheduler::shared().useVirtualTime();
    auto player = std::make_unique<MoviePlayer>();
    bool failed = false;
    platform::ObserverToken finish = platform::NotificationCenter::defaultCenter().addObserver(
        platform::media::MoviePlayerPlaybackDidFinishNotification, player.get(),
        [&](const platform::Notification&) { failed = true; });
    player->setContentURL(QUrl(QStringLiteral("http://127.0.0.1:%1/self.m3u8").arg(port)));
    if (!serveUntil([&] { return asked > 20; }, std::chrono::seconds(30))) {
        std::fprintf(stderr, "libmpv did not keep fetching the playlist\n");
        return 1;
    }
    platform::Scheduler::shared().advance(MoviePlayer::kOpenTimeLimit + 1);
    if (!serveUntil([&] { return failed; }, std::chrono::seconds(10))) {
        std::fprintf(stderr, "the load did not fail at its open limit\n");
        return 1;
    }
    finish.reset();
    player.reset();
    std::ofstream(mark) << "let go\n";

    // As the client's main ends: the settings saved first, one changed later.
    platform::UserDefaults::standard().setObject(QStringLiteral("saved early"), QStringLiteral("ExitTestSettingSavedEarly"));
    platform::UserDefaults::standard().synchronize();
    platform::shutdown::addStep(platform::shutdown::Services, "a setting changed as the exit ends", [] {
        platform::UserDefaults::standard().setObject(QStringLiteral("changed last"), QString::fromLatin1(kLastSettingKey));
    });
    platform::shutdown::runAll();
    platform::shutdown::endProcessIfWorkLeftBehind(0);
    return 0;
}

int parent(const char* self)
{
    char folder[] = "/tmp/exit-after-letting-a-player-go-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::string mark = std::string(folder) + "/let-go";
    const std::string home = std::string(folder) + "/home";
    const pid_t pid = clientruns::spawnClient(self, {"--child", home, mark}, {"QT_QPA_PLATFORM=offscreen"});
    if (pid < 0) {
        std::fprintf(stderr, "could not start %s\n", self);
        return 1;
    }
    std::error_code ignored;
    int status = 0;
    bool ended = false;
    const auto markDeadline = Clock::now() + std::chrono::seconds(90);
    while (!std::filesystem::exists(mark, ignored) && Clock::now() < markDeadline)
        if ((ended = clientruns::waitFor(pid, std::chrono::milliseconds(20), status)))
            break;
    const bool marked = std::filesystem::exists(mark, ignored);
    const auto letGo = Clock::now();
    if (!ended)
        ended = clientruns::waitFor(pid, std::chrono::seconds(10), status);
    const long tookMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - letGo).count());
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    // The child's settings as the next start of the program reads them.
    platform::folders::setHome(QString::fromStdString(home));
    const QString lastSetting = platform::UserDefaults::standard().stringForKey(QString::fromLatin1(kLastSettingKey));
    std::filesystem::remove_all(folder, ignored);
    if (!marked) {
        std::printf("the child did not let its player go: %s (FAILED)\n",
                    ended ? clientruns::describe(status).c_str() : "killed");
        return 1;
    }
    if (!ended) {
        std::printf("still running 10 s after it let its player go (FAILED)\n");
        return 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%s (FAILED)\n", clientruns::describe(status).c_str());
        return 1;
    }
    if (lastSetting != QLatin1String("changed last")) {
        std::printf("exit status 0, %ld ms after it let its player go, but the setting changed last was not "
                    "written (FAILED)\n",
                    tookMs);
        return 1;
    }
    std::printf("exit status 0, %ld ms after it let its player go, the setting changed last written\n", tookMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, argv[2], argv[3]);
    return parent("/proc/self/exe");
}
