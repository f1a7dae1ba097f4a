// Time from asking for pre-roll adverts to the first advert being ready to
// play, through the advert system (the advert manager's request to the
// sample service, its reply, the pre-roll player's queue over the movie
// player), against the movie player opening the same video directly, and
// the ratio of the two (advert system / direct; the goal is at most 1.1).
// The sample service's pre-roll reply starts with an advert without video,
// as the service sends it.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_advert_start
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_advert_start
#include "SampleService.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertManagerImpl.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertPlayerViewController.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/Shutdown.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <map>

namespace {

std::map<std::string, double> g_seconds;
QString g_videoURL;

// Runs the main loop until `done` or 20 s.
template <class Done>
bool spin(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
    return done();
}

double directStart()
{
    using namespace platform::media;
    MoviePlayer player;
    player.setShouldAutoplay(false);
    QElapsedTimer timer;
    timer.start();
    player.setContentURL(QUrl(g_videoURL));
    const bool ready = spin([&] { return player.isPreparedToPlay() || (player.loadState() & MovieLoadStatePlayable); });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    player.stop();
    return ready ? seconds : -1;
}

struct AdvertStartDelegate : ASAdvertPlayerViewControllerDelegate {
    void advertPlayerViewControllerShowWebView(ASAdvertPlayerViewController_iPad*, const ASAdvertItemPtr&) override {}
    void advertPlayerViewControllerPlaybackFinished(ASAdvertPlayerViewController_iPad*) override { ended = true; }
    void advertPlayerViewControllerPlaybackFailed(ASAdvertPlayerViewController_iPad*) override { ended = true; }
    void advertPlayerViewControllerDelegateAlertSkipAdvert(ASAdvertPlayerViewController_iPad*) override {}
    void advertPlayerViewControllerPreparedLoadDidFinished(ASAdvertPlayerViewController_iPad*) override { ready = true; }
    bool advertPlayerViewControllerResponedToClick(ASAdvertPlayerViewController_iPad*, platform::ui::Point) override
    {
        return true;
    }
    bool ready = false;
    bool ended = false;
};

double advertSystemStart()
{
    auto manager = ASAdvertManagerImpl::defaultAdvertManager();
    AdvertStartDelegate delegate;
    platform::ui::View host(platform::ui::Rect(0, 0, 1024, 576));
    std::unique_ptr<ASAdvertPlayerViewController> player;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ASAdvertManagerNotificationAdRequestFinished), nullptr,
        [&](const platform::Notification& note) {
            const auto adverts =
                note.userInfo.value(QString::fromLatin1(ASAdvertManagerNotificationKeyAdvertInfo)).value<ASAdvertItemList>();
            player = std::make_unique<ASAdvertPlayerViewController>(host.bounds(), &delegate);
            host.addSubview(player->view());
            player->loadAdvert(adverts);
        });
    QElapsedTimer timer;
    timer.start();
    AdRequestItem request;
    request.setAdvertType(ASAdvertTypePreRoll);
    manager->requestAdvertInfo(request);
    const bool ready = spin([&] { return delegate.ready || delegate.ended; }) && delegate.ready;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (player)
        player->exitPlayer();
    return ready ? seconds : -1;
}

template <class Start>
void run(benchmark::State& state, const std::string& name, Start start)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds = start();
        if (seconds < 0) {
            state.SkipWithError("the video did not become ready");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (state.iterations() > 0)
        g_seconds[name] = total / double(state.iterations());
}

void BM_direct(benchmark::State& state) { run(state, "direct", directStart); }
void BM_advertSystem(benchmark::State& state) { run(state, "adverts", advertSystemStart); }

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::media::MoviePlayer::setOutputs({false, false});
    QTemporaryDir home;
    platform::folders::setHome(home.path());
    sample::SampleService service;
    if (!service.start()) {
        std::fprintf(stderr, "the sample service did not start\n");
        return 1;
    }
    platform::Bundle::main().setServiceBase(QString::fromStdString(service.baseUrl()));
    ConfigurationCenter::sharedCenter().load();
    ConfigurationCenter::sharedCenter().setMaxLoadOadAdvertTime(60);
    platform::Services::root().install<ASAdvertManager>(ASAdvertManagerImpl::defaultAdvertManager());
    platform::ui::Application::shared().becomeActive();
    // The first video of the service's pre-roll reply.
    g_videoURL = QString::fromStdString(service.baseUrl()) + QStringLiteral("/videos/1/whole.mp4");

    // One discarded start of each first: libmpv's and the service's first-use costs.
    directStart();
    advertSystemStart();

    benchmark::RegisterBenchmark("first-advert-frame/direct", BM_direct)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
    benchmark::RegisterBenchmark("first-advert-frame/advert-system", BM_advertSystem)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The manager and the players go in the program's shutdown order, before the service.
    QCoreApplication::processEvents();
    platform::shutdown::runAll();
    service.stop();

    if (g_seconds.count("direct") && g_seconds.count("adverts") && g_seconds["direct"] > 0)
        std::printf("\nfirst advert frame: direct %.1f ms, advert system %.1f ms, ratio %.2f (goal <= 1.10)\n",
                    g_seconds["direct"] * 1000, g_seconds["adverts"] * 1000,
                    g_seconds["adverts"] / g_seconds["direct"]);
    return 0;
}
