// The costs of `ondaline-sim` as a product, each against its yardstick, measured in the same run:
//
//   export-vs-realtime          wall time to export 20 s of the bars form at 50 fps (320 × 568 at
//                               scale 2, H.264 + AAC) divided by the 20 s it shows
//
// (The live pipeline's steady CPU against cava is bench/live's live-steady-cpu-vs-cava.)
// The lock screen is kept lit (auto-lock never), so that every second shows the bars moving.
// Every program runs as a child process; wall times are the best of a few rounds, CPU times are
// the children's own (user + system, from wait4). The audio is the demo's music, written once as
// a WAV file, so that both sides of every ratio hear the same sound.
#include "bench/support/ChildProcess.h"
#include "bench/support/DemoWav.h"
#include "bench/support/Ratio.h"
#include "device/sim/DemoMusic.h"
#include "device/sim/VideoEncoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kSeconds = 20;
constexpr int kFps = 50;

std::filesystem::path g_dir;
const std::string g_sim = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim";

using benchsupport::Child;
using benchsupport::finish;
using benchsupport::runChild;
using benchsupport::spawn;

std::string exportScript() {
    const auto script = g_dir / "export.txt";
    std::ofstream(script) << "screen 320 568 2\nautolock never\n"
                          << "mic file " << (g_dir / "music.wav").string() << "\n"
                          << "boot\npref visualizer true\npref form \"bars\"\nrespring\n"
                          << "video start " << (g_dir / "export.mp4").string() << " " << kFps
                          << "\nwait " << kSeconds << "s\nvideo stop\n";
    return script.string();
}

double g_export = 0;

void BM_ExportBars20s(benchmark::State& state) {
    const std::string command = g_sim + " run " + exportScript() + " --quiet --root " +
                                (g_dir / "root").string() + " >/dev/null";
    for (auto _ : state) {
        Child c = runChild(command);
        if (c.status != 0) {
            state.SkipWithError("ondaline-sim run failed");
            return;
        }
        g_export = g_export == 0 ? c.wall : std::min(g_export, c.wall);
        state.SetIterationTime(c.wall);
    }
}
BENCHMARK(BM_ExportBars20s)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);


} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "ondaline-bench-sim-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    g_dir = tmpl;
    benchsupport::writeDemoMusicWav(g_dir / "music.wav", kSeconds + 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    if (g_export > 0) benchsupport::printRatio("export-vs-realtime", g_export / kSeconds);
}
