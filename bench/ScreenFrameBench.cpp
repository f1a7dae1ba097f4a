// Drawing cost of the client's first screen: the channel page of 30 posters
// under the header bar and above the tab bar, at 1024 x 768 on the offscreen
// platform, run by the application delegate in this process against the
// sample service on 127.0.0.1. Prints, as fractions of a 60 Hz frame
// (16.7 ms):
//  - a full frame (the whole surface painted), median of --frames;
//  - a frame after one poster's picture changes (the change, and the paint
//    the event loop then makes of it), median of --frames;
//  - the frames of a drag that scrolls the page through the kit's touch path
//    (screen touches, the pan recogniser, the scroll view), each move timed
//    as the touch's handling plus its paint: the slowest and the median, how
//    many went over the budget and how many moved the page without a paint,
//    and whether the surface then shows what a whole paint gives (the
//    scrolled pixels are moved, not painted);
// and the processor time of the whole process over --rest seconds left
// alone, with the update alert open and after it is answered, as a fraction
// of one core, for --rounds rounds each.
// Then the same rest on the screen the client itself shows first, the home
// page with its focus carousel (which steps every 5 s, so that 10 s hold two
// steps), started as the executable starts it (ClientStartup), in a process
// of its own (--home runs only that part). The machine's other load shows in
// all of these: read them from a quiet machine, or as a spread over runs.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_screen_frame
//   build-bench/bench/bench_screen_frame [--frames=20] [--rest=10] [--rounds=3] [--home]
#include "AppNeighbours.h"
#include "Class/Controller/viewController/BaseControl.h"
#include "Class/View/OtherViews/FocusScrollView.h"
#include "ClientStartup.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "QViPadAppDelegate.h"
#include "SampleService.h"
#include "platform/foundation/Shutdown.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewControllerRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace platform::ui;

constexpr double kFrameMs = 1000.0 / 60;
int g_frames = 20;
double g_rest = 10;
int g_rounds = 3;
bool g_homeOnly = false;

// Counts the paints of the screen's surface, the pixels they covered and
// the time the last one took (it delivers the paint itself to time it).
class PaintCounter : public QObject {
public:
    int paints = 0;
    long long pixels = 0;
    double lastPaintMs = 0;
    double allPaintsMs = 0;
    long long largest = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_delivering)
            return QObject::eventFilter(watched, event);
        ++paints;
        long long area = 0;
        for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
            area += 1LL * r.width() * r.height();
        pixels += area;
        largest = std::max(largest, area);
        QElapsedTimer t;
        t.start();
        m_delivering = true;
        QCoreApplication::sendEvent(watched, event);
        m_delivering = false;
        lastPaintMs = double(t.nsecsElapsed()) / 1e6;
        allPaintsMs += lastPaintMs;
        return true;
    }

private:
    bool m_delivering = false;
};

void spin(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

double processSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the event loop until the surface has painted what is marked (at most
// 200 ms); answers whether it painted.
bool paintPending(const PaintCounter& counter)
{
    const int before = counter.paints;
    return spinUntil([&] { return counter.paints > before; }, 0.2);
}

BaseControl* channelPage()
{
    for (View* v : uitest::allViews())
        if (auto* page = dynamic_cast<BaseControl*>(v->viewController()); page && uitest::isShown(v))
            return page;
    return nullptr;
}

// With a carousel, the steps it made in each round are printed too.
void restRounds(const char* what, PaintCounter& counter, const FocusScrollView* carousel = nullptr)
{
    for (int round = 1; round <= g_rounds; ++round) {
        const int paints = counter.paints;
        const double paintsMs = counter.allPaintsMs;
        const long long pixels = counter.pixels;
        counter.largest = 0;
        const int item = carousel ? carousel->selectedIndex() : 0;
        const double before = processSeconds();
        spin(g_rest);
        const double used = processSeconds() - before;
        std::printf("at rest, %s, round %d: %.4f of a core (%.3f s of processor in %.0f s), %d paints (%.0f ms, "
                    "%lld pixels, the largest %lld)",
                    what, round, used / g_rest, used, g_rest, counter.paints - paints, counter.allPaintsMs - paintsMs,
                    counter.pixels - pixels, counter.largest);
        if (carousel && carousel->itemCount() > 0)
            std::printf(", %d carousel steps",
                        (carousel->selectedIndex() - item + carousel->itemCount()) % carousel->itemCount());
        std::printf("\n");
    }
}

void fullFrames(QWidget* surface)
{
    std::vector<double> ms;
    for (int i = 0; i < g_frames + 2; ++i) {
        QElapsedTimer t;
        t.start();
        surface->repaint();
        if (i >= 2) // the first frames scale the pictures that are kept from then on
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double m = median(ms);
    std::printf("full frame: %.3f of a 60 Hz frame (median of %d: %.2f ms)\n", m / kFrameMs, g_frames, m);
}

void posterFrames(PaintCounter& counter)
{
    std::vector<ImageView*> pictures;
    // A poster wholly on the screen (a row reaches beyond its right edge).
    const Rect screen = Screen::mainScreen()->bounds();
    for (VideoPosterView* poster : uitest::findViews<VideoPosterView>()) {
        ImageView* picture = poster->videoImageView();
        if (uitest::isShown(poster) && picture && !picture->image().isNull()
            && screen.contains(picture->convertRectToView(picture->bounds(), nullptr)))
            pictures.push_back(picture);
    }
    if (pictures.empty()) {
        std::printf("single poster: no poster with a picture on screen\n");
        return;
    }
    ImageView* picture = pictures[pictures.size() / 2];
    const Image first = picture->image();
    QImage other = first.pixels().copy();
    other.invertPixels(QImage::InvertRgb);
    const Image second(other, first.scale());
    std::vector<double> ms;
    long long pixels = 0;
    int painted = 0;
    for (int i = 0; i < g_frames + 2; ++i) {
        const long long before = counter.pixels;
        QElapsedTimer t;
        t.start();
        picture->setImage(i % 2 ? first : second);
        const double change = double(t.nsecsElapsed()) / 1e6;
        const bool didPaint = paintPending(counter);
        if (i < 2)
            continue;
        // The work of the frame: the change and its paint, not the wait for the paint.
        ms.push_back(change + (didPaint ? counter.lastPaintMs : 0));
        painted += didPaint ? 1 : 0;
        pixels += counter.pixels - before;
    }
    const double m = median(ms);
    std::printf("single poster: %.3f of a 60 Hz frame (median of %d: %.3f ms; %d of %d changes painted, %lld pixels "
                "a paint of %d)\n",
                m / kFrameMs, g_frames, m, painted, g_frames, painted ? pixels / painted : 0, 1024 * 768);
}

// Whether the surface holds the pixels a paint of the whole screen gives.
bool surfaceShowsWholePaint(QWidget* surface)
{
    const QImage shown =
        surface->windowHandle()->screen()->grabWindow(surface->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    return shown == Screen::mainScreen()->render(1.0).convertToFormat(QImage::Format_RGB32);
}

void dragFrames(BaseControl* page, PaintCounter& counter, QWidget* surface)
{
    TableView* table = page->tableView();
    const Point start = uitest::screenPointOf(table);
    std::vector<double> ms;
    int over = 0;
    int missed = 0;
    bool same = true;
    const double step = 6;
    const int moves = 60;
    uitest::pressAt(start);
    paintPending(counter);
    Point at = start;
    for (int i = 0; i < 2 * moves; ++i) {
        // Up, then back down.
        at.y += i < moves ? -step : step;
        const Point offset = table->contentOffset();
        QElapsedTimer t;
        t.start();
        uitest::moveTo(at);
        const double touch = double(t.nsecsElapsed()) / 1e6;
        const bool moved = !(table->contentOffset() == offset);
        const bool didPaint = paintPending(counter);
        if (!moved)
            continue; // the pan has not begun yet: nothing to draw
        // The work of the frame: the touch through the kit and the paint.
        const double elapsed = touch + (didPaint ? counter.lastPaintMs : 0);
        ms.push_back(elapsed);
        over += elapsed > kFrameMs ? 1 : 0;
        missed += didPaint ? 0 : 1;
        if (i == moves - 1)
            same = surfaceShowsWholePaint(surface);
        // A finger moves at most once a frame.
        const double rest = kFrameMs - elapsed;
        if (rest > 1)
            spin(rest / 1000);
    }
    uitest::releaseAt(at);
    paintPending(counter);
    spinUntil([&] { return !table->isDecelerating(); }, 3);
    paintPending(counter);
    same = same && surfaceShowsWholePaint(surface);
    const double slowest = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    std::printf("drag scroll: %zu frames, slowest %.3f and median %.3f of a 60 Hz frame (%.2f / %.2f ms); %d over "
                "the budget, %d without a paint\n",
                ms.size(), slowest / kFrameMs, median(ms) / kFrameMs, slowest, median(ms), over, missed);
    std::printf("drag scroll: the surface %s a whole paint at the turn and after the drag\n",
                same ? "matches" : "DIFFERS FROM");
}

void parseArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strncmp(argv[i], "--frames=", 9))
            g_frames = std::max(1, std::atoi(argv[i] + 9));
        else if (!std::strncmp(argv[i], "--rest=", 7))
            g_rest = std::max(1.0, std::atof(argv[i] + 7));
        else if (!std::strncmp(argv[i], "--rounds=", 9))
            g_rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (!std::strcmp(argv[i], "--home"))
            g_homeOnly = true;
    }
}

// The home page's rest, in this process: the client started as its
// executable starts it, against the sample service main started.
int homePageRest()
{
    ClientStartup client;
    client.start();

    QWidget* surface = Screen::mainScreen()->surface();
    PaintCounter counter;
    surface->installEventFilter(&counter);
    FocusScrollView* carousel = nullptr;
    const bool stepping = spinUntil(
        [&] {
            for (FocusScrollView* view : uitest::findViews<FocusScrollView>())
                if (uitest::isShown(view) && !view->focusVideoArray().isEmpty() && view->isAutoScrolling())
                    carousel = view;
            return carousel != nullptr;
        },
        30);
    Button* answer = nullptr;
    spinUntil([&] { return (answer = uitest::findButtonWithTitle(QStringLiteral("3天内不再提醒"))); }, 10);
    if (!stepping || !answer) {
        std::fprintf(stderr, "the home page's carousel (%s) or the update alert (%s) did not come\n",
                     stepping ? "yes" : "no", answer ? "yes" : "no");
        return 1;
    }
    // The pictures arrive, the launch animations end.
    spin(6);
    std::printf("home page: %d focus items, update alert open\n", carousel->itemCount());
    QPointer<FocusScrollView> shown(carousel);
    restRounds("home page, update alert open", counter, shown.data());
    uitest::tap(answer);
    spin(2);
    restRounds("home page, update alert answered", counter, shown.data());
    client.stop();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    parseArguments(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("NIMB_HOME", home.path().toUtf8());
    sample::SampleService service;
    if (!service.start()) {
        std::fprintf(stderr, "the sample service did not start\n");
        return 1;
    }
    qputenv("NIMB_SERVICE_URL", QByteArray::fromStdString(service.baseUrl()));
    QApplication app(argc, argv);
    if (g_homeOnly)
        return homePageRest();

    // As the executable does: the first tab lists its channel's posters.
    registry::registerClassIfAbsent(QStringLiteral("HomeViewController"), [] { return new BaseControl(); });
    auto delegate = std::make_unique<QViPadAppDelegate>();
    Application::shared().launch();

    QWidget* surface = Screen::mainScreen()->surface();
    PaintCounter counter;
    surface->installEventFilter(&counter);

    BaseControl* page = nullptr;
    const bool loaded = spinUntil(
        [&] {
            page = channelPage();
            return page && page->videoAlbums().size() >= 30 && page->videoListRequestId() == 0;
        },
        30);
    Button* answer = nullptr;
    spinUntil([&] { return (answer = uitest::findButtonWithTitle(QStringLiteral("3天内不再提醒"))); }, 10);
    if (!loaded || !answer) {
        std::fprintf(stderr, "the channel page (%s) or the update alert (%s) did not come\n", loaded ? "yes" : "no",
                     answer ? "yes" : "no");
        return 1;
    }
    // The pictures arrive, the launch animations end.
    spin(6);
    std::printf("first screen: %d posters, update alert open\n", int(page->videoAlbums().size()));

    restRounds("update alert open", counter);
    uitest::tap(answer);
    spin(2);
    restRounds("update alert answered", counter);

    fullFrames(surface);
    posterFrames(counter);
    dragFrames(page, counter, surface);

    delegate->joinCacheClearing();
    platform::shutdown::runAll(platform::shutdown::Network);
    delegate.reset();

    // The home page in a process of its own: one process launches one client.
    std::fflush(stdout);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    arguments << QStringLiteral("--home");
    QProcess homePage;
    homePage.setProcessChannelMode(QProcess::ForwardedChannels);
    homePage.start(QCoreApplication::applicationFilePath(), arguments);
    if (!homePage.waitForFinished(int((2 * g_rounds * g_rest + 120) * 1000)) || homePage.exitCode() != 0) {
        std::fprintf(stderr, "the home page's rest did not finish\n");
        return 1;
    }
    return 0;
}
