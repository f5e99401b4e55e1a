// Whether `ondaline-sim run` stays flat over a long use, each long run against a run a tenth as
// long, measured in the same run of this program:
//
//   soak-peak-rss-10x-vs-1x   peak resident memory of the mixed day at 2 000 cycles divided by
//                             the same at 200 cycles (target 1.1 at most)
//   soak-time-10x-vs-1x       CPU time of those two runs divided by 10 (target 1.1 at most)
//   notifications-50k-vs-5k   CPU time of 50 000 notifications one tick apart divided by 10 times
//                             that of 5 000 (target 1.2 at most)
//
// The mixed day, per cycle: five display off/on pairs 0.2 s apart, a notification, page 2 and
// back, unlock and lock, music on or off (by turns); every tenth cycle a memo held 0.6 s and
// answered "No"; every hundredth a respring. The form is "random", so each lock screen built picks
// one. The scripts are written by this program; each run is a child process with no malloc
// environment variables of its own, and the CPU times and peak memory are the child's own.
#include "bench/support/ChildProcess.h"
#include "bench/support/Ratio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

std::filesystem::path g_dir;
const std::string g_sim = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim";

std::string mixedDay(int cycles) {
    std::string s = "mic noise -20\nboot\npref visualizer true\npref form \"random\"\nrespring\n"
                    "wait 200ms\n";
    for (int i = 1; i <= cycles; ++i) {
        for (int k = 0; k < 5; ++k) s += "display off\nwait 200ms\ndisplay on\nwait 200ms\n";
        s += "notification \"Message " + std::to_string(i) + "\"\nwait 300ms\n";
        s += "page 2\nwait 100ms\npage 1\nwait 100ms\n";
        s += "unlock\nwait 100ms\nlock\nwait 100ms\n";
        s += i % 2 ? "music on\nwait 100ms\n" : "music off\nwait 100ms\n";
        if (i % 10 == 0) s += "press 160 284 0.6s\nwait 100ms\nalert-tap \"No\"\nwait 100ms\n";
        if (i % 100 == 0) s += "respring\nwait 200ms\n";
    }
    return s;
}

std::string notifications(int count) {
    std::string s = "mic noise -20\nboot\npref visualizer true\nrespring\nwait 200ms\n";
    for (int i = 1; i <= count; ++i)
        s += "notification \"Message " + std::to_string(i) + "\"\nwait 1 tick\n";
    return s;
}

// Runs a script in a fresh device root; the best (least) of the iterations is kept.
benchsupport::Child runScript(benchmark::State& state, const std::string& name,
                              const std::string& script) {
    const auto path = g_dir / (name + ".txt");
    std::ofstream(path) << script;
    benchsupport::Child best;
    for (auto _ : state) {
        const auto root = g_dir / (name + "-root");
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        benchsupport::Child c = benchsupport::runChild(g_sim + " run " + path.string() +
                                                       " --quiet --root " + root.string() +
                                                       " >/dev/null");
        if (!c.ok()) {
            state.SkipWithError(("ondaline-sim run " + name + " failed").c_str());
            return {};
        }
        if (best.cpu == 0 || c.cpu < best.cpu) best.cpu = c.cpu;
        if (best.peakRssMiB == 0 || c.peakRssMiB < best.peakRssMiB) best.peakRssMiB = c.peakRssMiB;
        best.status = c.status;
        state.SetIterationTime(c.cpu);
    }
    state.counters["cpu_s"] = best.cpu;
    state.counters["peak_rss_MiB"] = best.peakRssMiB;
    return best;
}

std::map<std::string, benchsupport::Child> g_runs;

void BM_MixedDay(benchmark::State& state) {
    const int cycles = static_cast<int>(state.range(0));
    const std::string name = "day-" + std::to_string(cycles);
    g_runs[name] = runScript(state, name, mixedDay(cycles));
}
BENCHMARK(BM_MixedDay)->Arg(200)->Arg(2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_Notifications(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string name = "notifications-" + std::to_string(count);
    g_runs[name] = runScript(state, name, notifications(count));
}
BENCHMARK(BM_Notifications)->Arg(5000)->Arg(50000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);


} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "ondaline-bench-soak-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    g_dir = tmpl;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    auto has = [](const char* name) { return g_runs.count(name) && g_runs[name].ok(); };
    if (has("day-200") && has("day-2000")) {
        benchsupport::printRatio("soak-peak-rss-10x-vs-1x",
                                 g_runs["day-2000"].peakRssMiB / g_runs["day-200"].peakRssMiB);
        benchsupport::printRatio("soak-time-10x-vs-1x",
                                 g_runs["day-2000"].cpu / (10 * g_runs["day-200"].cpu));
    }
    if (has("notifications-5000") && has("notifications-50000"))
        benchsupport::printRatio("notifications-50k-vs-5k", g_runs["notifications-50000"].cpu /
                                                                (10 * g_runs["notifications-5000"].cpu));
}
