// What a video export costs against ffmpeg doing the same encoding, in CPU time (user + system of
// every thread of the measured process, from wait4), taking turns round by round:
//
//   export-vs-x264-limit         Our side: `ondaline-sim run` of a script that boots a lit lock
//                                screen (auto-lock never) with the bars form listening to the
//                                demo's music, and exports 20 s of it at 50 fps (640 × 1136
//                                pixels, H.264 + AAC): the whole process, from start-up to the
//                                completed file. Peer side: the ffmpeg command line encoding the
//                                very frames and sound of that export (decoded from it before the
//                                rounds into a raw yuv420p file, 1 GB, and a WAV file) with
//                                the same settings: libx264, the same preset, crf, GOP, pixel
//                                format and thread count, AAC with the same coder, bit rate,
//                                channels and rate, and the index in front of the file as ours
//                                has it. So the peer is the floor of what encoding alone costs;
//                                everything we spend beyond it (the simulation, drawing, colour
//                                conversion, hand-offs) is in the ratio. Goal: ≤ 1.1.
//   export-vs-ffmpeg-showvolume  The same export of ours against ffmpeg drawing a level meter of
//                                the same music with its showvolume filter into a video of the same
//                                size, rate, length and encoder settings. showvolume draws at most
//                                900 pixels across, so the meter is drawn upright at the screen's
//                                height, converted to yuv420p and then padded to the screen's width
//                                (padding first would convert the padding too).
//
// Each round runs our export, then the x264 peer, then the showvolume peer; a ratio is the median
// of the rounds' own ratios, so that a machine whose speed drifts skews it little.
#include "bench/support/ChildProcess.h"
#include "bench/support/DemoWav.h"
#include "bench/support/Ratio.h"
#include "device/sim/VideoEncoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kSeconds = 20;
constexpr int kFps = 50;
constexpr int kWidth = 640, kHeight = 1136; // 320 × 568 points at scale 2

std::filesystem::path g_dir;
const std::string g_sim = std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim";

using benchsupport::Child;
using benchsupport::runChild;

std::string path(const char* name) {
    return (g_dir / name).string();
}

std::string exportCommand() {
    const std::string script = path("export.txt");
    std::ofstream(script) << "screen 320 568 2\nautolock never\n"
                          << "mic file " << path("music.wav") << "\n"
                          << "boot\npref visualizer true\npref form \"bars\"\nrespring\n"
                          << "video start " << path("export.mp4") << " " << kFps << "\nwait "
                          << kSeconds << "s\nvideo stop\n";
    return g_sim + " run " + script + " --quiet --root " + path("root") + " >/dev/null";
}

// The encoder settings of our exports, as ffmpeg's options.
std::string encoderOptions() {
    return " -c:v libx264 -pix_fmt yuv420p -preset " + std::string(sim::VideoSettings::kPreset) +
           " -crf " + std::to_string(sim::VideoSettings::kCrf) + " -g " +
           std::to_string(kFps * 2) + " -threads " +
           std::to_string(sim::VideoSettings::encoderThreads()) + " -c:a aac -aac_coder " +
           sim::VideoSettings::kAacCoder + " -b:a " +
           std::to_string(sim::VideoSettings::kAudioBitrate) + " -ac 1 -ar 44100";
}

// The pictures of our export as raw video (a file read through the page cache costs ffmpeg less
// than a pipe from a decoder), and its sound.
Child x264Peer() {
    return runChild("ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s " +
                    std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -r " +
                    std::to_string(kFps) + " -i " + path("frames.yuv") + " -i " +
                    path("sound.wav") + " -map 0:v -map 1:a" + encoderOptions() +
                    " -movflags +faststart " + path("x264.mp4"));
}

Child showvolumePeer() {
    char filter[256];
    std::snprintf(filter, sizeof filter,
                  "[0:a]showvolume=r=%d:w=%d:h=80:o=v:f=0.5,format=yuv420p,"
                  "pad=%d:%d:(ow-iw)/2:0[v]",
                  kFps, kHeight, kWidth, kHeight);
    return runChild("ffmpeg -v error -y -i " + path("music.wav") + " -filter_complex '" +
                    filter + "' -map '[v]' -map 0:a" + encoderOptions() + " -t " +
                    std::to_string(kSeconds) + " -movflags +faststart " + path("showvolume.mp4"));
}

std::vector<double> g_x264Ratios, g_showvolumeRatios;

void BM_ExportAgainstFfmpeg20s(benchmark::State& state) {
    const std::string ours = exportCommand();
    // A first export, not counted: the device root's first boot installs the add-on, and the
    // x264 peer's input is decoded from it.
    if (!runChild(ours).ok()) {
        state.SkipWithError("ondaline-sim run failed");
        return;
    }
    if (!runChild("ffmpeg -v error -y -i " + path("export.mp4") + " -map 0:v -f rawvideo " +
                  "-pix_fmt yuv420p " + path("frames.yuv") + " -map 0:a -c:a pcm_f32le " +
                  path("sound.wav"))
             .ok()) {
        state.SkipWithError("ffmpeg cannot decode the export");
        return;
    }
    for (auto _ : state) {
        const Child export_ = runChild(ours);
        const Child x264 = x264Peer();
        const Child showvolume = showvolumePeer();
        if (!export_.ok() || !x264.ok() || !showvolume.ok()) {
            state.SkipWithError(!export_.ok() ? "ondaline-sim run failed" : "ffmpeg failed");
            return;
        }
        g_x264Ratios.push_back(export_.cpu / x264.cpu);
        g_showvolumeRatios.push_back(export_.cpu / showvolume.cpu);
        state.counters["export_cpu_s"] = export_.cpu;
        state.counters["x264_cpu_s"] = x264.cpu;
        state.counters["showvolume_cpu_s"] = showvolume.cpu;
        state.SetIterationTime(export_.wall);
    }
}
BENCHMARK(BM_ExportAgainstFfmpeg20s)->UseManualTime()->Iterations(5)->Unit(benchmark::kSecond);

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "ondaline-bench-export-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    g_dir = tmpl;
    benchsupport::writeDemoMusicWav(g_dir / "music.wav", kSeconds + 5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    if (!g_x264Ratios.empty())
        benchsupport::printRatio("export-vs-x264-limit", median(g_x264Ratios));
    if (!g_showvolumeRatios.empty())
        benchsupport::printRatio("export-vs-ffmpeg-showvolume", median(g_showvolumeRatios));
}
