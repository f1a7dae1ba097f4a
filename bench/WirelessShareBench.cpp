// Shares one large finished download between two clients on 127.0.0.1
// (each chunk of 80000 bytes waits for its acknowledgement) and fetches the
// same bytes with the `curl` command from a local server, and prints the
// ratio of their speeds (share / curl; the goal is at least 0.5).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_wireless_share
//   build-bench/bench/bench_wireless_share [--size-mb=200] [--runs=3]
#include "modules/WirelessShare/WirelessShare/WirelessShareController.h"
#include "platform/foundation/AppFolders.h"

#include <httplib.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Held in bytes: the default is 200 * 1,048,576 = 209,715,200. main() sets it before the content
// is built, and curlOnce() compares the fetched file with it.
qint64 g_size = 200LL << 20;
int g_runs = 3;

// One device's downloads: a folder of its own; what arrives is not listed.
class BenchShareLibrary : public WirelessShareLibrary {
public:
    explicit BenchShareLibrary(const QString& home)
        : m_home(home)
    {
        // QFile creates no missing folders, so shareOnce() could not open the sender's video file
        // without this.
        QDir().mkpath(downloadFolder());
        QDir().mkpath(cachesFolder());
    }
    DownloadTaskList completedTasks() const override { return tasks; }
    // Only counts the call; shareOnce() judges a transfer by the delegate's file count and the
    // size on disk.
    void importTask(const DownloadTaskPtr&) override { ++imported; }
    QString downloadFolder() const override { return m_home + QStringLiteral("/download"); }
    QString videoFileOf(const DownloadTask& task) const override
    {
        return downloadFolder() + u'/' + task.relativeSavePathVideoFile();
    }
    QString cachesFolder() const override { return m_home + QStringLiteral("/Caches"); }
    // A fixed 2^50 bytes, whatever the real disk has left.
    qint64 freeSpace() const override { return qint64(1) << 50; }
    QString keyBase() const override { return QStringLiteral("http://127.0.0.1/yule"); }

    DownloadTaskList tasks;
    int imported = 0;

private:
    QString m_home;
};

// Ends the share as soon as the receiver has the whole file.
struct BenchShareDelegate : WirelessShareControllerDelegate {
    void didConnectToPeer(const QString&, bool ok, int) override { connected = ok; }
    void didGetRemoteDownloadList(const QVariantList& list, bool, const QString&) override { offered = list; }
    void didFinishTransferringOneFileWithPeer(const QString&, const QString&) override { ++files; }
    // shareOnce() polls these fields through benchShareWait(); the callbacks above do nothing but
    // set them.
    bool connected = false;
    QVariantList offered;
    int files = 0;
};

// Polls the condition while running this thread's event loop, so that both controllers can make
// progress in between. The condition is tested before the clock, so one that already holds returns
// true without handling an event. After 120 seconds the answer is false, which shareOnce() turns
// into -1.
bool benchShareWait(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Seconds of one share of the file, or a negative value on failure.
double shareOnce(const QString& root, const QByteArray& content)
{
    // Each run starts from an empty folder, so a file received in an earlier run cannot satisfy
    // the size check at the end.
    QDir(root).removeRecursively();
    auto discovery = std::make_shared<platform::net::LoopbackPeerRegistry>();
    auto senderLibrary = std::make_shared<BenchShareLibrary>(root + QStringLiteral("/sender"));
    auto receiverLibrary = std::make_shared<BenchShareLibrary>(root + QStringLiteral("/receiver"));
    auto task = DownloadTask::create();
    // These two ids return in the name 9_99.mp4 that is looked up after the transfer; change them
    // together.
    task->categoryID = 9;
    task->videoID = 99;
    task->videoDefinition = 4;
    task->downloadState = DownloadTaskStateFinished;
    task->lowMp4UrlString = QStringLiteral("http://127.0.0.1/99.mp4");
    QFile file(senderLibrary->videoFileOf(*task));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return -1;
    // Flushes QFile's buffer, so the whole file is on disk before the task is listed and offered.
    file.close();
    senderLibrary->tasks = {task};

    WirelessShareController sender(discovery, senderLibrary, QStringLiteral("sender"));
    WirelessShareController receiver(discovery, receiverLibrary, QStringLiteral("receiver"));
    BenchShareDelegate senderScreen, receiverScreen;
    sender.setDelegate(&senderScreen);
    receiver.setDelegate(&receiverScreen);
    sender.startService();
    receiver.startService();
    const QString to = receiver.session()->peerID();
    // The steps from here depend on each other: invite, accept, wait for the connection, fetch the
    // list, and then share what that list offered. Each wait gives the event loop time to deliver
    // the previous step's result.
    sender.connectToPeer(to);
    if (!benchShareWait([&] { return receiver.shareState() == 2; }))
        return -1;
    // Answers the invitation in code, where a user would otherwise accept it, and only after the
    // receiver has reached state 2.
    receiver.respondToInvitationFromPeer(sender.session()->peerID(), true);
    if (!benchShareWait([&] { return senderScreen.connected; }))
        return -1;
    sender.getAvailableListFromPeer(to);
    if (!benchShareWait([&] { return !senderScreen.offered.isEmpty(); }))
        return -1;

    // Started only now, so connecting and fetching the list do not count towards the transfer
    // time.
    QElapsedTimer timer;
    timer.start();
    sender.shareVideos(senderScreen.offered, to);
    // Waits for the receiver's callback, not the sender's, so the time runs until the receiving
    // side reports the file.
    if (!benchShareWait([&] { return receiverScreen.files == 1; }))
        return -1;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const QString received = receiverLibrary->downloadFolder() + QStringLiteral("/9_99.mp4");
    // Compares the size only, not the bytes. A missing file has size 0 and so also gives -1 for
    // any non-empty content.
    return QFileInfo(received).size() == content.size() ? seconds : -1;
}

// Seconds of one curl download, or -1 on failure. The time includes starting the process.
// execute() blocks this thread, which works because the server answers from a thread of its own. A
// curl that cannot be started gives a negative code and so fails the check for 0.
double curlOnce(const QString& url, const QString& target)
{
    // A file left by the previous run would otherwise pass the size check.
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    // The "--noproxy *" pair keeps a proxy set in the environment out of the measurement.
    const int rc = QProcess::execute(QStringLiteral("curl"), {"-s", "--noproxy", "*", "-o", target, url});
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return rc == 0 && QFileInfo(target).size() == g_size ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed; with
    // this one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        // The prefix is 10 characters long, so "--size-mb=50" leaves "50", and 50 << 20 is
        // 52,428,800 bytes.
        if (std::strncmp(argv[i], "--size-mb=", 10) == 0)
            g_size = std::atoll(argv[i] + 10) << 20;
        // Text that is no number reads as 0 and is raised to 1, so at least one run takes place.
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            g_runs = std::max(1, std::atoi(argv[i] + 7));
    }
    QTemporaryDir dir;
    platform::folders::setHome(dir.filePath(QStringLiteral("home")));

    // Left uninitialized because the loop below writes each byte.
    QByteArray content(qsizetype(g_size), Qt::Uninitialized);
    // A cheap repeatable pattern instead of a constant fill: index 0 gives 0x00, index 1 gives
    // 0xBB (2654435761 >> 13 = 324027, low byte 187) and index 2 gives 0x77.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((quint64(i) * 2654435761u) >> 13);

    httplib::Server server;
    server.Get("/video.mp4", [&](const httplib::Request&, httplib::Response& res) {
        // Hands out at most 1 MiB per call; httplib calls again with a higher offset until the
        // full length is sent. The bytes are read straight from content, which must therefore
        // outlive the serving thread.
        res.set_content_provider(size_t(content.size()), "video/mp4",
                                 [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                     sink.write(content.constData() + offset, std::min<size_t>(length, 1 << 20));
                                     return true;
                                 });
    });
    // Binding happens before the thread starts, so the port is already known when the URL is
    // built.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const QString url = QStringLiteral("http://127.0.0.1:%1/video.mp4").arg(port);

    double share = 0, curl = 0;
    bool ok = true;
    // Stops at the first failure. The -1 is still added to a sum, but the sums are not used once
    // ok is false.
    for (int run = 0; run < g_runs && ok; ++run) {
        const double s = shareOnce(dir.filePath(QStringLiteral("share")), content);
        const double c = curlOnce(url, dir.filePath(QStringLiteral("curl.bin")));
        ok = s > 0 && c > 0;
        share += s;
        curl += c;
    }
    // stop() makes listen_after_bind() return, and the join has to follow on both paths:
    // destroying a joinable std::thread ends the program.
    server.stop();
    serving.join();
    if (!ok) {
        std::fprintf(stderr, "a share or a curl download failed\n");
        return 1;
    }
    // Both sides moved the same number of bytes, so the speed ratio is the inverse ratio of the
    // times: 4 s for sharing and 2 s for curl print 0.50.
    std::printf("%lld MiB over 127.0.0.1, %d runs: speed ratio share/curl %.2f\n", g_size >> 20, g_runs, curl / share);
    return 0;
}
