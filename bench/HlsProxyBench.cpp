// Fetches one HLS stream (120 one-second segments made by the `ffmpeg`
// command) segment by segment, once straight from a local origin and once
// through the on-device proxy, and prints the ratios: the proxy's
// throughput against the direct one (goal: at least 0.9) and its time to
// the first segment against the direct one (goal: at most 1.1).
//
// Two origins, both on 127.0.0.1: "loopback" answers from memory at once
// (it shows the proxy's own cost per segment: every byte is fetched, stored
// and served again), "network" answers like a content network would, after
// a delay per request and at a limited rate per connection
// (--origin-delay-ms, --origin-rate-mbit).
//
// It also prints the processor time of each run (the whole process, origin
// included) and the medians of the runs beside their means. The main thread
// sleeps while the proxy posts nothing to it. One untimed video goes each
// way before the timed runs (see the end of this comment).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_hls_proxy
//   build-bench/bench/bench_hls_proxy [--segments=120]
//
// Where one segment's time goes through the proxy (loopback origin, 40
// segments, 5 runs; timestamps taken at each step of the path; medians, on
// an 8-core machine loaded by several builds, so every hand-off between
// threads has a long tail):
//
//   segment the download window had already stored (137 of 200):
//     client request to route handler                     0.14 ms
//     handler finds the file, reads and copies it whole    0.10 ms
//     answer out to the client (a second copy)             0.48 ms
//     total                                                0.89 ms (p90 5.6)
//   segment the player had to wait for (63 of 200):
//     handler asks, download queue to the origin's headers 0.82 ms
//     body into "<n>.ts.part", renamed                     0.38 ms
//     download's end to its report on the main thread      0.14 ms (p90 0.63)
//     report to the handler's wake                         0.08 ms
//     file read and copied, answer out                     0.61 ms
//     total                                                2.45 ms (p90 9.4)
//   before the first segment, at each start of a video:
//     the server's start to its first accepted request     10 to 66 ms: the
//       listening loop made its 16 connection threads before it accepted
//       (thread creation is slow on this machine)
//     playlist from the origin                             1.5 to 2 ms
//     rewrite into the local playlist                      3.7 to 7 ms
//     first segment, waited for as above                   about 4 ms
//
// So the fixed costs were the connection threads made at every start, the
// hop through the main thread between a download's end and the waiting
// handler, and the two whole copies of every answer. The server now keeps
// its connection threads from one start to the next (made as connections
// need them), a waiting handler is woken from the download's own thread as
// soon as the file is in place, and files are answered in pieces read from
// the open file.
//
// Before and after, five runs of each build in turn on the same loaded
// machine (40 segments; medians, min to max): loopback first segment
// through the proxy 38 ms (32-46) before, 26 ms (16-82) after; processor
// time of a loopback proxy run 139 ms (116-154) before, 90 ms (73-146)
// after. (Network-origin ratios of that time are left out: see below.)
//
// Until the origin was bound like the project's own servers, it answered
// with Nagle's rule on: headers and body go out in two writes, so every
// answer on a kept-alive connection waited for the client's delayed
// acknowledgement. The direct client keeps its connection and paid that on
// every segment (about 27 ms a segment against the loopback origin), the
// proxy's downloads open a fresh connection each and never did: the old
// "proxy faster than direct" ratios (network throughput 1.5 to 1.75, first
// segment 0.67 to 0.84) measured that stall, not the proxy.
//
// With the origin fixed, one segment's path through the proxy (loopback,
// 40 segments, the project's timestamps at each step; a machine loaded by
// seven builds): the player's request to the route handler 0.05 to 0.3 ms,
// handler to the download's start 0.3 ms (the request thread's wake), the
// download itself 0.6 to 2 ms (a new connection, "<n>.ts.part", rename,
// registration in the pool), its arrival to the answer 0.1 ms. At each
// start: the local server 0.4 to 1.5 ms, the playlist from the origin about
// 2 ms, the step from its end to the rewrite 5 ms before (a thread made for
// each video) and 0.15 ms now (one worker the stream cache keeps), the
// rewrite 0.6 ms for 40 entries.
//
// Five paired runs of main's proxy and this one, both against the fixed
// origin, 120 segments, load average 12 to 21 (medians, runs in brackets):
//   loopback first segment through the proxy  58 ms (32-130) before,
//     33 ms (23-52) after; direct 5.5 ms; time proxy/direct 11.4 -> 5.2
//   loopback throughput proxy/direct          0.19 -> 0.22
//   processor time of a loopback proxy run    283 ms -> 238 ms
//   network origin: throughput proxy/direct   0.92 -> 0.92 (the window
//     downloads one segment at a time, as the direct client does, so it
//     cannot pass it); first segment 2.26 -> 2.47 of direct (50 ms)
//     within the spread; processor time 2.10 -> 2.18 of direct.
//
// The first frame through the proxy (bench_playback_start, eight starts a
// run, origin 40 ms a request): its mean of about 640 ms against about
// 290 ms direct was no fixed cost per start. With the player's own log and
// the system calls timed, seven starts of eight took 290 to 330 ms from the
// player's load to its first frame through the proxy, as direct ones did;
// one start in eight waited about 2.6 s for its first segment. The origin,
// like any server of the same library, keeps 8 connection threads and
// announces "Keep-Alive: timeout=5, max=5", too few exchanges for the HTTP
// client to reuse a connection, so each request opened a new one, but the
// transport kept the old one open and idle, holding one of the origin's
// threads for its 5 s. Every start's playlist download left one such
// connection, and the eighth start within 5 s found no thread free until
// the oldest timed out. The HTTP client now closes a connection it will not
// take again at the end of its exchange. What the player sees otherwise
// differs in ways it does not act on: the proxy answers a ranged request
// with 200 and a Content-Range (the origin with 206), names its playlist
// "application/x-mpegURL" and its segments without an extension; the player
// takes the same demuxer and the same requests both ways (the playlist
// twice, each with "Connection: close", then each segment together with the
// next one on new connections); on a quiet machine the playlist opened
// 51 ms after the player asked through the proxy, 49 ms directly.
//
// Paired runs of main and this change, alternated, load average 28 to 43
// (so every figure swings): first frame proxy/direct per run 0.64 to 0.83
// after, 0.58 to 0.86 before (direct is the slower one under such load;
// after, the slowest proxy start of 48 took 1.5 s, none waited 2.6 s);
// this benchmark with 120 segments, six runs each: network origin
// throughput proxy/direct median 0.92 after, 0.93 before; first segment
// 1.30 of direct after, 1.5 before; processor time 2.8 of direct after,
// 2.2 before; loopback proxy run 345 ms after, 166 ms before in those
// runs, but 254 ms after and 242 ms before when the loopback origin ran
// alone (six runs each; 82 and 87 ms with 40 segments), so within the
// noise. The whole loopback-only process took 0.65 of before (0.49 with
// 40 segments): the old one waited about 5 s at its end for origin threads
// held by idle connections.
//
// Where the proxy's own processor time goes (loopback origin, 120 segments
// of about 33 KiB, Release build, machine load 12 to 18): about 1.2 to 1.4 ms
// of processor time a segment against 0.2 ms straight from the origin.
// System calls of a proxy run counted (strace -f -c, five runs): per
// segment about 93 futex calls, 42 polls, 9 receives, 6 writes, 9 file-name
// look-ups (access, stat) and 6 socket-name queries; perf puts about 60 % of
// the run's processor time in the kernel, with no user-space hot spot
// (allocation, copies, strings). By thread, per segment: the request thread
// (about a third of the time) makes a new connection, polls about 10 times,
// writes "<n>.ts.part" in 16 KiB pieces, renames it and wakes the main
// thread 2 to 3 times; the main thread is woken about 5 times (the
// download's start, headers and end go to the queue and the download's
// blocks there, the pool's registration and the wait's time-out are
// scheduled from there) and makes 10 futex calls: the headers report takes
// the request's lock while the request thread holds it to write the body,
// so the two hand the lock back and forth once per piece written; the
// connection thread answers from the file (open, stat, read, send); the
// pool's worker registers the file. Hand-offs between threads, not work,
// are the cost.
//
// One segment's path (timestamps at each step, second and later runs,
// load about 15): the download from its start on the request thread to its
// file in place 0.6 to 0.8 ms (new connection, the origin's accept and its
// worker's wake, the file written and renamed); from there to the waiting
// handler's wake 0.02 to 0.1 ms; the answer out and the client's next
// request 0.4 to 0.6 ms. The window downloads one segment at a time and the
// client catches up with it at once: 515 to 535 of 600 segment requests
// waited for their download, so loopback throughput is the rate of one
// download after another (about 1 ms a segment against 0.2 to 0.3 ms for a
// segment straight from the origin); 0.5 of direct is out of reach while
// every segment takes a new connection and a file.
//
// At each start (second and later runs): the playlist from the origin
// 1.1 ms (the request made, handed to the request thread, a new connection),
// its rewrite 0.9 ms for 120 entries (0.55 ms of it parsing), the answer
// and the client's first segment request 0.4 ms, the first segment's
// download 1.4 ms: 4 to 5 ms in all against 0.3 to 0.5 ms direct. The first
// video of a process paid up to 65 ms more, which the mean of five runs
// spread over all of them: the HTTP client's first request reads the
// application's settings and the machine's id, and the request thread, the
// rewrite and pool workers and the server's connection threads are made.
// A client that plays a video has made requests long before, so one untimed
// video each way now goes first.
//
// Tried and not kept: the window leaving out segments already stored or
// already queued, and the queue holding the next download behind the
// running one (so that the request thread starts it without the main
// thread's report). Downloads started for 600 segments fell from about 1,030
// to 760 and the player's waits from about 520 to 370-450, but six paired
// runs (load 15 to 18) showed no gain: proxy run medians 150 ms before,
// 171 ms after; processor time 173 ms and 168 ms. Found on the way: a
// download being cancelled still counted as on its way for the player's
// segment (a cancel reaches the request on the request thread later), so
// the player's wait ran to its 15 s time-out; the downloads cancelled for a
// new segment are now marked at once.
//
// Not done: answering a segment still arriving as a stream from the bytes
// already written. Against the loopback origin a segment's body comes in one
// read and is written within about 0.1 ms, so a stream would save only the
// rename and the wake; against the network-like origin the player's first
// bytes would come 20 to 30 ms sooner, but the proxy would need to hear of
// each piece written on the request thread, and the HTTP client reports
// received data on the main thread only.
//
// Paired runs of main and this change, alternated, four each, load 15 to 18
// (medians; this benchmark with its untimed first video on both sides):
//   loopback throughput proxy/direct     0.147 before, 0.146 after
//   loopback first segment proxy/direct  19.1 before, 16.3 after (about
//     6 to 8 ms against 0.4 ms; spread 4.5 to 17.5 ms)
//   loopback processor time proxy/direct 9.1 before, 8.4 after
//   network throughput proxy/direct      0.985 before, 0.968 after
//   network first segment proxy/direct   1.63 before, 1.12 after (two runs
//     of main near 125 ms)
//   network processor time proxy/direct  3.08 before, 2.95 after
//
// System calls counted again with the threads of the `ffmpeg` child that
// makes the stream left out (the figures above counted its threads too:
// most of the 93 futex calls were the encoder's). Loopback origin, the
// untimed video and five timed ones (720 segments), per segment: the main
// thread 30 calls, the request thread 47 (a new connection, 8 polls, the
// "<n>.ts.part" file written, renamed and looked at), the connection
// thread 18; futex 21 in all. The 9 or 10 name look-ups a segment are file
// names (access and stat of "<n>.ts" and "<n>.ts.part"); no host name is
// resolved for 127.0.0.1, and no resolver thread is made.
//
// Changed then: a segment download reports neither its start nor its
// headers (nobody listens to them) and holds no blocks, so the copies of
// the window, made afresh at every segment and mostly let go of on a
// connection thread, no longer hand their blocks to the main thread as
// they go; the window keeps the copies still waiting in it; a parked
// handler keeps its own deadline instead of a delayed call on the main
// thread. Per segment after: main thread 17 calls, futex 15 in all, the
// headers report no longer takes the request's lock while the body is
// written. Twelve pairs of main's build and this one, alternated, load 14
// to 32 (medians of the runs, min to max; the ratio of this build to
// main's within each pair):
//   processor time of a network-origin proxy run  583 ms (508-680) before,
//     489 ms (456-553) after; after/before 0.80 (0.69-0.97, lower in every
//     pair); proxy/direct 3.3 before, 2.9 after (the goal of 2 is not met)
//   network throughput proxy/direct      0.92 before, 0.94 after
//   loopback throughput proxy/direct     0.16 (0.08-0.47) before,
//                                        0.16 (0.05-0.38) after
//   loopback first segment through the proxy 13.0 ms (6.1-55.6) before,
//     12.0 ms (6.4-17.1) after; direct 0.4 ms
//   processor time of a loopback proxy run 208 ms before, 206 ms after
// So the main thread's wakes were a part of the processor time (against
// the network-like origin, where a segment takes about 27 ms and the
// threads sleep in between), but not of the loopback path's time, which is
// the chain of hand-offs of one download after another: the player's
// request to the connection thread, the request thread, the origin's
// listening and worker threads (a new connection for every segment), the
// file, and the waiting handler's wake.
// Under such load every hand-off between threads waits for a processor,
// and the loopback figures swing by a factor of three between runs of one
// build.
//
// Where the loopback path's time goes now (this benchmark alone on two
// cores nothing else used; timestamps at each step, five timed runs of 120
// segments; medians, ranges over the runs):
//   first segment, 2.6 to 3.2 ms against 0.25 to 0.46 ms direct:
//     the player's playlist request to its handler   0.20-0.33 ms (a new
//       connection to the server started for this video: its listening
//       thread accepts, a connection thread takes it over)
//     handler to the playlist download's stream      0.10-0.18 ms (the
//       request thread's wake, the request set up)
//     the new connection to the origin's handler     0.17-0.27 ms
//     origin's handler to the first body bytes       0.13-0.23 ms
//     body, file closed and renamed, task told       0.11-0.24 ms
//     to the rewrite's start on its worker           0.05-0.14 ms
//     rewrite of 120 entries                         0.47-0.81 ms (file
//       read 0.05-0.34, parse 0.20-0.36, of which about 0.07 ms is
//       processor time, templates 0.10, write and rename 0.10-0.40)
//     playlist answered until the player has it      0.15-0.2 ms
//     the segment request to its handler             0.08-0.14 ms
//     handler to the segment download's start        0.09-0.12 ms
//     the download, as the playlist's, to its file   0.55-0.70 ms
//     file in place to the handler's wake            0.02 ms
//     answer out until the player has it             0.10-0.20 ms
//   later segments: 586 of 600 requests waited for their download; one
//   download to the start of the next took about 0.48 ms: the stream
//   opened 0.02, the new connection to the origin's handler 0.19, its first
//   body bytes 0.10, the body 0.06 (three 16 KiB reads written out), file
//   closed, renamed, reports handed on 0.06, the next download started 0.04.
//   Straight from the origin on a kept connection a segment took 0.12 ms.
// Nearly all of it is kernel time: system calls and thread switches cost
// much on this machine's virtual processors (a switch and its wake-up tens
// of microseconds), and a segment through the proxy made about 15 thread
// switches in the process against 2 direct (perf stat over five runs, less
// a run that timed nothing). User-space work is small in every step. Loopback throughput is the rate of one download
// after another, each on a new connection (the origin announces
// "Keep-Alive: timeout=5, max=5", which the HTTP client does not take for
// reuse, and a segment download asks for none): 0.5 of direct would need
// 0.24 ms a download, less than the new connection and the origin's two
// hand-offs alone take (about 0.3 ms). Nor can the first segment come
// within 2 ms of direct while it waits for two whole downloads in turn.
//
// Changed then, to cut system calls and wake-ups on the request thread:
// work that the request thread's loop posts to itself (the next download's
// start, a request's cancel) no longer raises the loop's wake signal, which
// cost a write, a wait that returned at once and a read (the loop looks for
// posted work before it waits); a download's file goes to its place in one
// rename that replaces what was there (four calls before: look-ups, remove,
// rename); and the task's handler on the request thread (the waiting
// player's wake, the pool's registration) runs before any report of the
// end goes to the main thread, whose progress, idle and end reports now
// leave together (one wake of the main thread a segment instead of two, and
// none of them between the file's arrival and the player's wake). Counted
// over 720 segments (strace): the main thread's wake signal raised 2378 ->
// 1777 times, the request loop's own 1367 -> 144, polls 31026 -> 28583.
// Nine pairs of main's build and this one, alternated, each run alone on
// the benchmark cores while the other cores ran builds (load about 10;
// medians of the runs, then this/main within each pair, min to max):
//   loopback throughput proxy/direct  0.220 -> 0.240; this/main 1.04
//     (0.95-1.29; higher in 7 pairs, equal in 1)
//   loopback first segment            3.23 ms -> 3.32 ms (direct 0.34 ms);
//     this/main 0.92 (0.81-1.32): no change shown. 2.9 ms more than
//     direct (goal 2 ms: not met)
//   loopback processor time per run   114 ms -> 112 ms; this/main 0.93
//     (0.83-1.08, lower in 8 of 9)
//   network throughput proxy/direct   0.96 -> 0.97; this/main 1.00
//   network first segment             54.8 ms -> 52.4 ms (direct 48.4 ms);
//     this/main 0.96 (0.87-1.00)
//   network processor time per run    364 ms -> 308 ms; this/main 0.78
//     (0.49-1.21, lower in 7 of 9); proxy/direct 4.8 -> 3.9 (goal 2: not
//     met). By thread, a network run now: the request thread 148 ms (7.4
//     switches a segment: each paced piece of the origin's answer wakes
//     it), the main thread 42 ms, the origin's eight threads 10 ms each,
//     two more of the proxy's lasting threads about 30 ms each.
//
// Changed then, on the playlist's path: the playlist download hands no
// report of its start or headers to the main thread (whether headers
// arrived is read from the request on the request thread, where its
// failure is reported too), and the rewrite works on the text that the
// download's check has just read and decoded instead of reading the file
// again. Counted over six video starts (strace): the rewrite worker's
// system calls 99 -> 55, the main thread's futex calls 74 -> 67, its wakes
// unchanged. Eight pairs of main's build and this one, alternated, each run
// alone on the benchmark cores (load 7 to 8 on the others; medians, then
// this/main within each pair):
//   loopback first segment   3.27 ms -> 2.83 ms (direct 0.31-0.36 ms);
//     this/main 0.93 (0.71-1.40, lower in 5 of 8): no change shown
//   loopback throughput proxy/direct  0.255 -> 0.235; this/main 0.94
//     (0.53-1.17)
//   twelve more loopback pairs (load 4 to 7): first segment 2.70 ->
//     3.10 ms, this/main 0.92 (0.65-1.58, lower in 7 of 12); throughput
//     0.250 -> 0.240: still no change shown
//   network throughput 0.970 -> 0.965, first segment 53.1 -> 53.3 ms
//     (direct 48.9 ms); processor time per proxy run 313 -> 337 ms, this/main
//     1.10 (0.81-2.14, runs of either build swing by 2x), proxy/direct 3.7
//     -> 4.3: no change shown (the change touches one download a run).
//   bench_playback_start, three pairs: first frame proxy/direct 0.76, 0.77,
//     0.73 before, 0.79, 0.97, 0.63 after; the proxy's median 249-291 ms
//     before, 257-379 ms after, each below direct's of the same run.
//
// Where a network-origin run's processor time goes, by thread (the
// scheduler's own runtime of each thread over two timed runs, less a
// process that ran only the untimed videos; alone on the benchmark cores):
//   through the proxy, a run: the origin's threads about 70 ms, the request
//     thread about 100 ms (0.85 ms a segment: a new connection, about 60
//     system calls with the file's, about 7 wakes), the local server's
//     connection thread about 30 ms, the player's client about 30 ms, the
//     main thread under 10 ms
//   direct, a run: the origin's threads about 70 ms, the client about 10 ms
// The origin alone takes about 0.9 of a whole direct run, so processor time
// within twice direct's would leave the proxy and the player's client
// about 70 ms a run together, against about 170 ms now. About half of the
// request thread's time is in the kernel (the fresh connection, the file
// and its rename, a wake for each of the origin's paced pieces); the rest
// is spread over the HTTP client, libcurl, Qt and the allocator with no
// hot spot (perf: the client's own code about a fifth of the thread).
#include "modules/VideoStreaming/QVVideoService.h"
#include "modules/VideoStreaming/VideoStreaming.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainThread.h"
#include "platform/net/LocalHttpServer.h"
#include "support/MediaClips.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <atomic>
#include <map>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int g_segments = 120;
std::atomic<int> g_delayMs{0};
std::atomic<double> g_bytesPerSecond{0}; // 0: no limit
int g_networkDelayMs = 20;
double g_networkMbit = 40;
std::map<std::string, QByteArray> g_files;
std::string g_origin;
int g_vid = 1000;

struct Run {
    double total = 0;
    double first = 0;
    qint64 bytes = 0;
    bool ok = true;
    double cpu = 0; // processor time of the whole process (origin included) over the run
};

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
std::map<std::string, std::vector<Run>> g_runs;

// Fetches the playlist, then every segment it lists, one after the other.
Run fetchStream(const std::string& base, const std::string& playlistPath)
{
    Run run;
    const auto start = Clock::now();
    httplib::Client client(base);
    client.set_read_timeout(60, 0);
    client.set_keep_alive(true);
    auto playlist = client.Get(playlistPath.c_str());
    if (!playlist || playlist->status != 200)
        return Run{0, 0, 0, false};
    std::vector<std::string> entries;
    for (const QByteArray& line : QByteArray::fromStdString(playlist->body).split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            entries.push_back(line.startsWith('/') ? line.toStdString() : "/media/" + line.toStdString());
    for (size_t i = 0; i < entries.size(); ++i) {
        auto segment = client.Get(entries[i].c_str());
        if (!segment || segment->status != 200) {
            run.ok = false;
            break;
        }
        run.bytes += qint64(segment->body.size());
        if (i == 0)
            run.first = std::chrono::duration<double>(Clock::now() - start).count();
    }
    run.ok = run.ok && int(entries.size()) == g_segments;
    run.total = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

void record(benchmark::State& state, const std::string& name, const Run& run)
{
    if (!run.ok)
        state.SkipWithError("the stream did not come through whole");
    state.SetIterationTime(run.total);
    g_runs[name].push_back(run);
}

// Sets the origin's behaviour for one benchmark.
void useOrigin(bool network)
{
    g_delayMs = network ? g_networkDelayMs : 0;
    g_bytesPerSecond = network ? g_networkMbit * 1e6 / 8 : 0;
}

void BM_direct(benchmark::State& state, bool network, std::string name)
{
    useOrigin(network);
    for (auto _ : state) {
        const double cpu = processorSeconds();
        Run run = fetchStream(g_origin, "/media/index.m3u8");
        run.cpu = processorSeconds() - cpu;
        record(state, name, run);
    }
}

// Plays one video through the proxy: starts it, fetches its stream, stops.
Run proxyRun()
{
    auto& service = QVVideoService::sharedVideoService();
    const int vid = ++g_vid;
    service.startForCDNWithVid(vid, 2, QString::fromStdString(g_origin + "/media/index.m3u8"), nullptr);
    const std::string base = service.httpServer()->serverURL().toStdString();
    const double cpu = processorSeconds();
    Run run;
    std::atomic<bool> fetched{false};
    std::thread fetcher([&] {
        run = fetchStream(base, "/playing/m3u8/" + std::to_string(vid) + ".m3u8");
        fetched = true;
        platform::mainthread::async([] {}); // wakes the main thread's wait below
    });
    // The main thread serves what the proxy posts to it, sleeping while
    // nothing is posted (a loop that polled would keep a core busy and
    // count as the proxy's processor time).
    while (!fetched)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    fetcher.join();
    run.cpu = processorSeconds() - cpu;
    service.stop();
    return run;
}

void BM_proxy(benchmark::State& state, bool network, std::string name)
{
    useOrigin(network);
    for (auto _ : state)
        record(state, name, proxyRun());
}

double mean(const std::vector<Run>& runs, double Run::*field)
{
    double sum = 0;
    for (const Run& r : runs)
        sum += r.*field;
    return runs.empty() ? 0 : sum / double(runs.size());
}

double median(const std::vector<Run>& runs, double Run::*field)
{
    std::vector<double> values;
    for (const Run& r : runs)
        values.push_back(r.*field);
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--segments=", 11) == 0)
            g_segments = std::atoi(argv[i] + 11);
        else if (std::strncmp(argv[i], "--origin-delay-ms=", 18) == 0)
            g_networkDelayMs = std::atoi(argv[i] + 18);
        else if (std::strncmp(argv[i], "--origin-rate-mbit=", 19) == 0)
            g_networkMbit = std::atof(argv[i] + 19);

    QTemporaryDir dir;
    platform::folders::setHome(dir.filePath("home"));
    const QString media = dir.filePath("media");
    const testing_support::ClipSpec clip{double(g_segments), QStringLiteral("640x360"), false};
    if (!testing_support::makeHls(clip, {media + "/index.m3u8", 1, QStringLiteral("seg%d.ts"), false})) {
        std::fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }
    for (const QString& name : QDir(media).entryList(QDir::Files)) {
        QFile file(media + "/" + name);
        file.open(QIODevice::ReadOnly);
        g_files["/media/" + name.toStdString()] = file.readAll();
    }

    // The origin serves from memory, so the disk does not weigh on its side.
    httplib::Server origin;
    origin.Get(R"(/media/.*)", [](const httplib::Request& request, httplib::Response& response) {
        auto it = g_files.find(request.path);
        if (it == g_files.end()) {
            response.status = 404;
            return;
        }
        const char* type = request.path.ends_with(".m3u8") ? "application/x-mpegURL" : "video/MP2T";
        if (const int delay = g_delayMs; delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        const double rate = g_bytesPerSecond;
        if (rate <= 0) {
            response.set_content(it->second.constData(), size_t(it->second.size()), type);
            return;
        }
        // Paced in slices of 16 KiB so that the rate holds over the body.
        const QByteArray body = it->second;
        const auto begin = Clock::now();
        response.set_content_provider(size_t(body.size()), type,
                                      [body, rate, begin](size_t offset, size_t, httplib::DataSink& sink) {
                                          const size_t n = std::min<size_t>(16384, size_t(body.size()) - offset);
                                          std::this_thread::sleep_until(
                                              begin + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(double(offset + n) / rate)));
                                          sink.write(body.constData() + offset, n);
                                          return true;
                                      });
    });
    // Bound as the project's servers are (no Nagle delay on its answers,
    // whose headers and body go out in two writes): otherwise the direct
    // client, which keeps its connection, waits for delayed acknowledgements
    // that the proxy's fresh connections never meet.
    platform::net::ServerLoop serving(origin);
    const int port = serving.start();
    g_origin = "http://127.0.0.1:" + std::to_string(port);

    // One untimed video each way first. The process's first request, first
    // local server start and first playlist rewrite make threads and read
    // files once (the request thread and the client's identity, the rewrite
    // and pool workers, the server's connection threads), up to about 65 ms
    // on a loaded machine, which the first timed start through the proxy
    // paid alone. A client that plays a video has made requests long before.
    useOrigin(false);
    if (!fetchStream(g_origin, "/media/index.m3u8").ok || !proxyRun().ok) {
        std::fprintf(stderr, "the warm-up stream did not come through whole\n");
        return 1;
    }

    for (const bool network : {false, true}) {
        const std::string origin = network ? "network" : "loopback";
        benchmark::RegisterBenchmark(("hls/" + origin + "/direct").c_str(), BM_direct, network, origin + "/direct")
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(network ? 2 : 5);
        benchmark::RegisterBenchmark(("hls/" + origin + "/proxy").c_str(), BM_proxy, network, origin + "/proxy")
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(network ? 2 : 5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    VideoStreaming::resetForTesting();
    serving.stop();

    for (const char* origin : {"loopback", "network"}) {
        const auto& direct = g_runs[std::string(origin) + "/direct"];
        const auto& proxy = g_runs[std::string(origin) + "/proxy"];
        if (direct.empty() || proxy.empty())
            continue;
        std::printf("\n%s origin", origin);
        if (std::string(origin) == "network")
            std::printf(" (%d ms per request, %.0f Mbit/s)", g_networkDelayMs, g_networkMbit);
        const double directTotal = mean(direct, &Run::total), proxyTotal = mean(proxy, &Run::total);
        const double directFirst = mean(direct, &Run::first), proxyFirst = mean(proxy, &Run::first);
        std::printf(":\n%d segments, %.1f MiB: direct %.1f ms, proxy %.1f ms; throughput proxy/direct %.2f\n",
                    g_segments, double(direct.front().bytes) / (1 << 20), directTotal * 1000, proxyTotal * 1000,
                    directTotal / proxyTotal);
        std::printf("first segment: direct %.2f ms, proxy %.2f ms; time proxy/direct %.2f\n", directFirst * 1000,
                    proxyFirst * 1000, proxyFirst / directFirst);
        std::printf("medians of the runs: total direct %.1f ms, proxy %.1f ms; first segment direct %.2f ms, "
                    "proxy %.2f ms\n",
                    median(direct, &Run::total) * 1000, median(proxy, &Run::total) * 1000,
                    median(direct, &Run::first) * 1000, median(proxy, &Run::first) * 1000);
        const double directCpu = mean(direct, &Run::cpu), proxyCpu = mean(proxy, &Run::cpu);
        std::printf("processor time per run: direct %.1f ms, proxy %.1f ms; proxy/direct %.2f\n", directCpu * 1000,
                    proxyCpu * 1000, proxyCpu / directCpu);
    }
    return 0;
}
