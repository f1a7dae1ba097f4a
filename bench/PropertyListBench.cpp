// Reading binary property lists: a list of 60,000 small dictionaries read
// into Qt values by our reader, against libplist's own reading of the same
// bytes into its nodes (the work underneath ours), and the ratio of the two
// (ours / libplist; reading each item by index walking the list from its
// start made it grow with the length). And the refusal of a list that is
// small on disk but stands for 8 million values, against reading an honest
// list of 13 values (the refusal must come before any value is made).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_property_list
//   build-bench/bench/bench_property_list
#include "platform/foundation/PropertyList.h"
#include "support/RepeatedReferenceList.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <QVariantMap>

#include <cstdio>
#include <map>
#include <string>

namespace {

namespace plist = platform::plist;

std::map<std::string, double> g_seconds;

const QByteArray& longList()
{
    static const QByteArray data = [] {
        QVariantList entries;
        for (int i = 0; i < 60000; ++i)
            entries.append(QVariantMap{{"n", i}});
        return *plist::serialize(entries, plist::Format::Binary);
    }();
    return data;
}

void BM_OursLongList(benchmark::State& state)
{
    const QByteArray& data = longList();
    for (auto _ : state) {
        auto back = plist::parse(data);
        benchmark::DoNotOptimize(back);
        if (!back || back->toList().size() != 60000)
            state.SkipWithError("the list did not read back whole");
    }
}

void BM_LibplistLongList(benchmark::State& state)
{
    const QByteArray& data = longList();
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
        if (!root || plist_array_get_size(root) != 60000)
            state.SkipWithError("libplist did not read the list");
        plist_free(root);
    }
}

void BM_OursRefusesEightMillion(benchmark::State& state)
{
    const QByteArray data = testing_support::repeatedReferenceList(200, 3);
    for (auto _ : state)
        if (plist::parseList(data, 10000))
            state.SkipWithError("the list was not refused");
}

void BM_OursReadsThirteen(benchmark::State& state)
{
    const QByteArray data = testing_support::repeatedReferenceList(3, 2);
    for (auto _ : state)
        if (!plist::parseList(data, 3))
            state.SkipWithError("the list did not read");
}

BENCHMARK(BM_OursLongList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibplistLongList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursRefusesEightMillion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursReadsThirteen)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration, for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                g_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

void printRatio(const char* what, const char* ours, const char* peer)
{
    if (g_seconds.count(ours) && g_seconds.count(peer) && g_seconds[peer] > 0)
        std::printf("%s: %.2f\n", what, g_seconds[ours] / g_seconds[peer]);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Each pair shares its time unit.
    printRatio("60,000 entries, ours / libplist", "BM_OursLongList", "BM_LibplistLongList");
    printRatio("8 million refused / 13 read", "BM_OursRefusesEightMillion", "BM_OursReadsThirteen");
    return 0;
}
