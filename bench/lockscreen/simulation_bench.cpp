// The headless simulation's cost as a whole process, on the virtual clock:
//
//   sim-lit-per-cpu-second       simulated seconds per CPU second of `ondaline-sim run` on a
//                                script that boots the phone with the add-on, turns the
//                                visualizer on with the bars form over a 440 Hz tone and keeps the
//                                lock screen lit (`autolock never`) for 600 s: every simulated
//                                second meters, animates and encodes the scratch recording. The
//                                CPU time is the whole process's (user + system, every thread,
//                                boot and the package's install included). Goal: at least 400.
//   sim-pinned-vs-unpinned-cpu   the CPU time of that same run pinned to one CPU (`taskset -c 0`)
//                                divided by the run free to use every CPU. Both sides do the same
//                                work; a thread that waits by spinning costs CPU only when a
//                                second CPU is free to spin on, so spinning shows as a ratio well
//                                under 1. Goal: at least 0.85.
//
// The runs alternate, pinned and free, each on a fresh device root; each side's figure is its
// least CPU time over the rounds, the one least disturbed by other work on the machine.
#include "bench/support/ChildProcess.h"
#include "bench/support/Ratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr double kSimulatedSeconds = 600;
constexpr int kRounds = 3;

const std::string g_sim = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim";

std::string writeScript(const std::filesystem::path& dir) {
    const auto script = dir / "lit.txt";
    std::ofstream(script) << "autolock never\nmic tone 440 -20\nboot\npref visualizer true\n"
                          << "pref form \"bars\"\nrespring\nwait " << kSimulatedSeconds << "s\n";
    return script.string();
}

// CPU seconds of one run on a fresh root; negative when it failed.
double runCpu(const std::filesystem::path& dir, const std::string& script, bool pinned) {
    const auto root = dir / "root";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const std::string command = std::string(pinned ? "taskset -c 0 " : "") + g_sim + " run " +
                                script + " --quiet --root " + root.string() +
                                " </dev/null >/dev/null 2>&1";
    const benchsupport::Child c = benchsupport::runChild(command);
    return c.ok() ? c.cpu : -1;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::Shutdown();
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "ondaline-bench-sim-lit-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    const std::filesystem::path dir = tmpl;
    const std::string script = writeScript(dir);
    const bool canPin = std::system("taskset -c 0 true >/dev/null 2>&1") == 0;
    double free = 1e300, pinned = 1e300;
    bool failed = false;
    for (int round = 0; round < kRounds && !failed; ++round) {
        const double f = runCpu(dir, script, false);
        failed = f < 0;
        free = std::min(free, f);
        if (canPin && !failed) {
            const double p = runCpu(dir, script, true);
            failed = p < 0;
            pinned = std::min(pinned, p);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (failed) {
        // Said, not fatal: scripts/bench.sh goes on with the other benchmarks.
        std::printf("skipped sim-lit-per-cpu-second and sim-pinned-vs-unpinned-cpu: "
                    "ondaline-sim run failed\n");
        return 0;
    }
    std::printf("lit run: %.3f CPU s free, %.3f CPU s pinned (best of %d)\n", free,
                canPin ? pinned : 0.0, kRounds);
    benchsupport::printRatio("sim-lit-per-cpu-second", kSimulatedSeconds / free);
    if (canPin)
        benchsupport::printRatio("sim-pinned-vs-unpinned-cpu", pinned / free);
    else
        std::printf("skipped sim-pinned-vs-unpinned-cpu: taskset cannot pin to CPU 0 here\n");
}
