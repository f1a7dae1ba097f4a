// One 50 MB upload through the upload engine (form, 489 parts of 102400
// bytes sent one after another, end) against libcurl sending the same parts,
// read from the same file, one after another over one kept-alive connection,
// to the sample service's upload routes on 127.0.0.1, in one run. Prints the
// rate ratio (engine / curl; 1.0 the same pace, the goal is at least 0.9)
// of the best round of each and the median of the rounds' own ratios, and
// each round's page faults: on a virtual machine a fault can cost as much
// as a part's trip, so memory that either side (or the service) takes fresh
// for every part shows there. Each round also prints the context switches a
// part of the thread that sends the parts (the HTTP client's request
// thread, curl's calling thread) and of the main thread during the engine's
// upload: every switch is a sleep and a wake-up (or a preemption) on the way
// of a part, and these counts change little with the machine's load, unlike
// the rates.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_upload
//   build-bench/bench/bench_upload [--megabytes=50] [--rounds=3]
#include "SampleService.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shutdown.h"
#include "platform/net/NetworkMonitor.h"
#include "routes/uploads.h"

#include <curl/curl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

size_t uploadBenchDiscard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// A thread's context switches so far: voluntary (it waited) and involuntary
// (it was preempted).
struct UploadBenchSwitches {
    long voluntary = 0;
    long involuntary = 0;
    UploadBenchSwitches operator-(const UploadBenchSwitches& o) const
    {
        return {voluntary - o.voluntary, involuntary - o.involuntary};
    }
};

UploadBenchSwitches uploadBenchCallingThreadSwitches()
{
    struct rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

// The switches of this process's thread of that name (zero when none runs).
UploadBenchSwitches uploadBenchNamedThreadSwitches(const char* name)
{
    UploadBenchSwitches found;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return found;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string folder = std::string("/proc/self/task/") + entry->d_name;
        char comm[64] = {};
        if (FILE* f = std::fopen((folder + "/comm").c_str(), "r")) {
            if (!std::fgets(comm, sizeof comm, f))
                comm[0] = '\0';
            std::fclose(f);
        }
        comm[std::strcspn(comm, "\n")] = '\0';
        if (std::strcmp(comm, name) != 0)
            continue;
        if (FILE* f = std::fopen((folder + "/status").c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                std::sscanf(line, "voluntary_ctxt_switches: %ld", &found.voluntary);
                std::sscanf(line, "nonvoluntary_ctxt_switches: %ld", &found.involuntary);
            }
            std::fclose(f);
        }
        break;
    }
    closedir(tasks);
    return found;
}

// Seconds the engine takes for the whole upload; negative on failure.
double uploadThroughEngine(const QString& path, qint64 size)
{
    auto item = std::make_shared<PostMediaItem>(QStringLiteral("bench@example.test"));
    item->name = QStringLiteral("bench");
    item->categoryID = QStringLiteral("8");
    item->mediaPath = path;
    item->videoSize = quint64(size);
    item->videoStatus = QStringLiteral("0");
    QEventLoop loop;
    bool ok = false;
    auto finished = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNotificationPostMediaEndRequestFinish), nullptr, [&](const platform::Notification&) {
            ok = true;
            loop.quit();
        });
    auto failed = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNotificationPostMediaEndRequestFailed), nullptr,
        [&](const platform::Notification&) { loop.quit(); });
    // The engine is made once a session in the client (making it marks
    // every listed upload stopped): it is made before the clock starts.
    const PostMediaOperation::Ptr engine = PostMediaOperation::sharedPostMediaOperationWithPassport(item->passport);
    QElapsedTimer timer;
    timer.start();
    engine->postMedioWithItem(item, PostMediaTypeManual);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Half a second after an upload ended the engine looks for the next
    // waiting one, and would take the next round's upload as its own and
    // start it again: the round's engine ends with the round.
    PostMediaOperation::endPostMediaOperation();
    return ok ? seconds : -1;
}

// Seconds libcurl takes for the same parts of a registered video.
double uploadThroughCurl(const std::string& partBase, const std::string& vid, const QString& path, qint64 size)
{
    CURL* curl = curl_easy_init();
    QFile file(path);
    if (!curl || !file.open(QIODevice::ReadOnly))
        return -1;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &uploadBenchDiscard);
    struct curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const int parts = PostFileManager::partCountForSize(quint64(size));
    bool ok = true;
    QElapsedTimer timer;
    timer.start();
    for (int partNo = 0; partNo < parts && ok; ++partNo) {
        file.seek(qint64(partNo) * kUploadPartSize);
        const QByteArray data = file.read(kUploadPartSize);
        const std::string url = partBase + "?id=" + vid + "&type=6&partNo=" + std::to_string(partNo + 1)
            + "&partsize=" + std::to_string(kUploadPartSize);
        curl_mime* mime = curl_mime_init(curl);
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, "--FILE-FILE-FORM-DATA-BOUNDARY");
        curl_mime_filename(part, "");
        curl_mime_type(part, "multipart/form-data");
        curl_mime_data(part, data.constData(), size_t(data.size()));
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
        long status = 0;
        ok = curl_easy_perform(curl) == CURLE_OK
            && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
        curl_mime_free(mime);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int megabytes = 50;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strncmp(argv[i], "--megabytes=", 12))
            megabytes = std::max(1, std::atoi(argv[i] + 12));
        else if (!std::strncmp(argv[i], "--rounds=", 9))
            rounds = std::max(1, std::atoi(argv[i] + 9));
    }
    QTemporaryDir home;
    platform::folders::setHome(home.path());
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    sample::SampleService service;
    if (!service.start()) {
        std::fprintf(stderr, "cannot start the sample service\n");
        return 1;
    }
    platform::Bundle::main().setServiceBase(QString::fromStdString(service.baseUrl()));
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const qint64 size = qint64(megabytes) * 1000 * 1000;
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) & 0xff);
    double bestEngine = 1e9;
    double bestCurl = 1e9;
    std::vector<double> roundRatios;
    for (int round = 0; round < rounds; ++round) {
        // The engine removes its media at the end: a new copy each round.
        const QString path = PostFileManager::uploadFolder() + QStringLiteral("/bench.MOV");
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        for (qint64 written = 0; written < size; written += block.size())
            out.write(block.constData(), std::min<qint64>(block.size(), size - written));
        out.close();
        const QString copy = home.path() + QStringLiteral("/curl.MOV");
        QFile::remove(copy);
        QFile::copy(path, copy);

        sample::uploads::reset();
        struct rusage u0, u1, u2;
        getrusage(RUSAGE_SELF, &u0);
        const UploadBenchSwitches request0 = uploadBenchNamedThreadSwitches("nimb-requests");
        const UploadBenchSwitches main0 = uploadBenchCallingThreadSwitches();
        const double engine = uploadThroughEngine(path, size);
        const UploadBenchSwitches request1 = uploadBenchNamedThreadSwitches("nimb-requests") - request0;
        const UploadBenchSwitches main1 = uploadBenchCallingThreadSwitches() - main0;
        getrusage(RUSAGE_SELF, &u1);
        const auto vids = sample::uploads::registeredVids();
        if (engine < 0 || vids.empty()) {
            std::fprintf(stderr, "the engine's upload failed\n");
            return 1;
        }
        const UploadBenchSwitches curl0 = uploadBenchCallingThreadSwitches();
        const double curl = uploadThroughCurl(service.baseUrl() + "/upload/part", vids.front(), copy, size);
        const UploadBenchSwitches curl1 = uploadBenchCallingThreadSwitches() - curl0;
        getrusage(RUSAGE_SELF, &u2);
        std::printf("faults: engine %ld, curl %ld\n", u1.ru_minflt - u0.ru_minflt, u2.ru_minflt - u1.ru_minflt);
        const double parts = PostFileManager::partCountForSize(quint64(size));
        std::printf("switches a part (waits + preemptions): engine's request thread %.2f + %.2f, main thread %.2f + "
                    "%.2f; curl's thread %.2f + %.2f\n",
                    request1.voluntary / parts, request1.involuntary / parts, main1.voluntary / parts,
                    main1.involuntary / parts, curl1.voluntary / parts, curl1.involuntary / parts);
        if (curl < 0) {
            std::fprintf(stderr, "curl's upload failed\n");
            return 1;
        }
        bestEngine = std::min(bestEngine, engine);
        bestCurl = std::min(bestCurl, curl);
        roundRatios.push_back(curl / engine);
        std::printf("round %d: engine %.3f s, curl %.3f s\n", round + 1, engine, curl);
    }
    std::printf("upload of %d MB in 102400-byte parts: engine %.1f MB/s, curl %.1f MB/s, ratio %.2f (goal >= 0.9)\n",
                megabytes, megabytes / bestEngine, megabytes / bestCurl, bestCurl / bestEngine);
    // Each round's two uploads run a moment apart, so the machine's drift
    // between rounds cancels out of a round's own ratio: their median moves
    // less from run to run than the ratio of the best rounds.
    std::sort(roundRatios.begin(), roundRatios.end());
    std::printf("the rounds' own ratios: median %.3f, from %.3f to %.3f\n", roundRatios[roundRatios.size() / 2],
                roundRatios.front(), roundRatios.back());
    curl_global_cleanup();
    PostMediaOperation::endPostMediaOperation();
    service.stop();
    platform::shutdown::runAll();
    return 0;
}
