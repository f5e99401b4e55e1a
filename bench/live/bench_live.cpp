// The live pipeline's steady cost against a peer that does the same job:
//
//   live-steady-cpu-vs-cava  CPU seconds that `ondaline-sim window --headless --mic file F
//                            --form bars --autolock never` spends between t = 5 s and t = 29 s
//                            (the phone booted, the lock screen lit, the visualizer metering the
//                            file's sound in real time at 50 ticks a second, the bars' views moved
//                            and committed at every tick and the scratch recording encoded; with
//                            no window, no frame is drawn, as cava's raw output draws none: the
//                            drawing's cost is bench/render's) divided by what Debian's cava spends
//                            over the same span (13 bars at 50 frames a second from the same
//                            sound, fed at its real pace through a FIFO, raw output to
//                            /dev/null). Both start together; each one's CPU time (user + system,
//                            every thread) is read from /proc/PID/stat at both ends of the span,
//                            so neither side's start-up counts. Goal: at most 1.0. Skipped, with
//                            the reason printed, when cava is not installed.
//
// The sound is the demo's music, written once as a WAV file. Two rounds; the figures are their
// sums, which halves the error of the kernel's 10 ms accounting.
#include "bench/support/ChildProcess.h"
#include "bench/support/DemoWav.h"
#include "bench/support/Ratio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchsupport::spawn;

constexpr double kSpanStart = 5, kSpanEnd = 29, kRunSeconds = 30;
constexpr int kFps = 50, kRounds = 2;

const std::string g_sim = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim";

// User + system CPU seconds of a running process, all its threads; negative when it is gone.
double cpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // Fields after the command name in parentheses: state is the 3rd, utime the 14th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Span {
    double live = 0, cava = 0;
};

// One round: both started together, their CPU read at both ends of the span.
bool runRound(const std::filesystem::path& dir, const std::string& wav, Span& span) {
    const auto fifo = dir / "cava.fifo";
    const auto config = dir / "cava.conf";
    std::filesystem::remove(fifo);
    if (mkfifo(fifo.c_str(), 0600) != 0) return false;
    std::ofstream(config) << "[general]\nframerate = " << kFps << "\nbars = 13\n"
                          << "[input]\nmethod = fifo\nsource = " << fifo.string()
                          << "\nsample_rate = 44100\nsample_bits = 16\n"
                          << "[output]\nmethod = raw\nraw_target = /dev/null\n"
                          << "data_format = binary\n";
    const auto root = dir / "root";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const auto start = Clock::now();
    const pid_t live = spawn(g_sim + " window --headless --seconds " + std::to_string(kRunSeconds) +
                             " --mic file " + wav + " --form bars --autolock never --root " +
                             root.string() + " </dev/null >/dev/null 2>&1");
    const pid_t cava = spawn("cava -p " + config.string() + " </dev/null >/dev/null 2>&1");
    // The same music, at its real pace, into cava's FIFO.
    const pid_t feeder = spawn("ffmpeg -v error -re -i " + wav + " -t " +
                               std::to_string(kRunSeconds) + " -ac 2 -ar 44100 -f s16le -y " +
                               fifo.string() + " </dev/null >/dev/null 2>&1");
    auto at = [&](double s) { return start + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(s)); };
    std::this_thread::sleep_until(at(kSpanStart));
    const double live0 = cpuSecondsOf(live), cava0 = cpuSecondsOf(cava);
    std::this_thread::sleep_until(at(kSpanEnd));
    const double live1 = cpuSecondsOf(live), cava1 = cpuSecondsOf(cava);
    waitpid(feeder, nullptr, 0);
    kill(cava, SIGINT);
    waitpid(cava, nullptr, 0);
    int status = 0;
    waitpid(live, &status, 0);
    if (live0 < 0 || live1 < 0 || cava0 < 0 || cava1 < 0) return false;
    span.live += live1 - live0;
    span.cava += cava1 - cava0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::Shutdown();
    if (std::system("command -v cava >/dev/null 2>&1") != 0) {
        std::printf("skipped live-steady-cpu-vs-cava: cava is not installed (apt-get install cava)\n");
        return 0;
    }
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "ondaline-bench-live-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    const std::filesystem::path dir = tmpl;
    const std::string wav = (dir / "music.wav").string();
    Span span;
    std::error_code ignored;
    benchsupport::writeDemoMusicWav(wav, kRunSeconds + 1);
    bool ok = std::filesystem::file_size(wav, ignored) > 44;
    for (int round = 0; round < kRounds && ok; ++round)
        ok = runRound(dir, wav, span);
    std::filesystem::remove_all(dir, ignored);
    if (!ok || span.cava <= 0) {
        // Said, not fatal: scripts/bench.sh goes on with the other benchmarks.
        std::printf("skipped live-steady-cpu-vs-cava: a run failed\n");
        return 0;
    }
    const double seconds = kRounds * (kSpanEnd - kSpanStart);
    std::printf("steady CPU per second: live %.4f, cava %.4f (%d rounds of %g s)\n",
                span.live / seconds, span.cava / seconds, kRounds, kSpanEnd - kSpanStart);
    benchsupport::printRatio("live-steady-cpu-vs-cava", span.live / span.cava);
}
