// Costs of the audio engine's hot paths, measured against their peers in the same run.
//
//   encode-60s-vs-ffmpeg         CPU time of our writer encoding 60 s of a tone under noise (16-bit
//                                samples, handed over a tick at a time as the recorder does) into
//                                an .m4a with the recorders' settings (44.1 kHz, mono, the lowest
//                                quality: 32 kbit/s, the native encoder's fast coder and the
//                                options AacFileWriter::encoderOptions gives it), divided by the
//                                CPU time of the ffmpeg tool encoding the same samples from a raw
//                                16-bit file with the same encoder, bitrate, channels, rate and
//                                options into an .m4a. Each side's start-up is subtracted: its
//                                cost on a 0.5 s slice of the same sound. Goal: at most 1.0.
//   decode-60s-vs-ffmpeg         our decoder reading that file against ffmpeg decoding it to
//                                nothing (ffmpeg also pays for starting a process, which is part
//                                of what it costs to use it instead).
//   meter-refresh-per-tick-budget one meter tick against one lock-screen frame of 0.02 s.
//
// Prints `ratio NAME: X` lines after the Google Benchmark runs.
#include "bench/support/ChildProcess.h"
#include "platform/audio/engine/AacFileWriter.h"
#include "platform/audio/engine/Decoder.h"
#include "platform/audio/engine/LevelMeter.h"
#include "platform/audio/engine/NoiseSource.h"
#include "platform/audio/engine/ToneSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSignalSeconds = 60.0;
constexpr double kStartUpSeconds = 0.5; // the slice whose cost counts as start-up
// The recorders' quality (the lowest); the bitrate and the encoder's options follow from it on
// both sides.
constexpr int kQuality = 0;
constexpr std::size_t kTick = 882;

struct Workspace {
    std::filesystem::path dir;
    std::string raw, ours, theirs;
    std::vector<float> signal; // exactly the values of the s16 raw file

    Workspace() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-audio-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        raw = (dir / "signal.raw").string();
        ours = (dir / "ours.m4a").string();
        theirs = (dir / "ffmpeg.m4a").string();

        // A tone under noise: enough spectral content that the encoder does real work.
        audio::ToneSource tone(440.0, -20.0);
        audio::NoiseSource noise(-30.0, 99);
        const std::size_t n = audio::secondsToSamples(kSignalSeconds);
        std::vector<float> a(n), b(n);
        tone.read(a.data(), n);
        noise.read(b.data(), n);
        std::vector<std::int16_t> pcm(n);
        signal.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            pcm[i] = static_cast<std::int16_t>(
                std::lround(std::clamp(a[i] + b[i], -1.0f, 1.0f) * 32767));
            signal[i] = pcm[i] / 32768.0f;
        }
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pcm.data()),
                  static_cast<std::streamsize>(pcm.size() * sizeof(std::int16_t)));
    }
    ~Workspace() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

// Encodes the first `seconds` of the signal.
void encodeOurs(double seconds) {
    Workspace& w = workspace();
    auto writer = audio::AacFileWriter::create(w.ours, {.quality = kQuality});
    if (!writer) {
        std::fprintf(stderr, "%s\n", writer.error().c_str());
        std::abort();
    }
    const std::size_t total = std::min(w.signal.size(), audio::secondsToSamples(seconds));
    // One tick at a time, as the recorder feeds it.
    for (std::size_t at = 0; at < total; at += kTick) {
        const std::size_t n = std::min(kTick, total - at);
        if (!writer->write(w.signal.data() + at, n)) std::abort();
    }
    if (!writer->finish()) std::abort();
}

void encodeOurs() { encodeOurs(kSignalSeconds); }

void runOrDie(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "command failed: %s\n", command.c_str());
        std::abort();
    }
}

// The same encoder with the same settings, through ffmpeg's tool; its CPU seconds.
double encodeFfmpeg(double seconds) {
    Workspace& w = workspace();
    std::string options;
    for (const auto& [name, value] : audio::AacFileWriter::encoderOptions(kQuality))
        options += " -" + name + " " + value;
    const std::string command =
        "ffmpeg -y -loglevel error -f s16le -ar 44100 -ac 1 -t " + std::to_string(seconds) +
        " -i '" + w.raw + "' -c:a aac" + options + " -b:a " +
        std::to_string(audio::AacFileWriter::bitrateForQuality(kQuality)) +
        " -ar 44100 -ac 1 '" + w.theirs + "'";
    const benchsupport::Child c = benchsupport::runChild(command);
    if (!c.ok()) {
        std::fprintf(stderr, "command failed: %s\n", command.c_str());
        std::abort();
    }
    return c.cpu;
}

void encodeFfmpeg() { (void)encodeFfmpeg(kSignalSeconds); }

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Our CPU seconds for encoding `seconds` of the signal (the writer runs on this thread).
double encodeOursCpu(double seconds) {
    const double start = cpuSeconds();
    encodeOurs(seconds);
    return cpuSeconds() - start;
}

// CPU seconds of encoding the whole signal less those of encoding its first half second, on
// each side, the best of `rounds` alternating rounds: ours over ffmpeg's.
double encodeRatio(int rounds) {
    double ours = 1e300, theirs = 1e300, oursStart = 1e300, theirsStart = 1e300;
    for (int i = 0; i < rounds; ++i) {
        ours = std::min(ours, encodeOursCpu(kSignalSeconds));
        theirs = std::min(theirs, encodeFfmpeg(kSignalSeconds));
        oursStart = std::min(oursStart, encodeOursCpu(kStartUpSeconds));
        theirsStart = std::min(theirsStart, encodeFfmpeg(kStartUpSeconds));
    }
    std::printf("encode %g s: ours %.3f CPU s (start-up %.3f), ffmpeg %.3f CPU s (start-up %.3f)\n",
                kSignalSeconds, ours, oursStart, theirs, theirsStart);
    return (ours - oursStart) / (theirs - theirsStart);
}

// Reading the file is included, as ffmpeg has to read it too.
void decodeOurs() {
    auto decoded = audio::decodeAudioFile(workspace().ours);
    if (!decoded) std::abort();
    benchmark::DoNotOptimize(decoded->pcm.samples.data());
}

void decodeFfmpeg() {
    runOrDie("ffmpeg -loglevel error -i '" + workspace().ours + "' -f null -");
}

// The best of several runs: the least disturbed by other work on the machine.
double bestSeconds(const std::function<void()>& work, int runs) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void BM_EncodeSixtySeconds(benchmark::State& state) {
    for (auto _ : state)
        encodeOurs();
}
BENCHMARK(BM_EncodeSixtySeconds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EncodeSixtySecondsFfmpegCli(benchmark::State& state) {
    for (auto _ : state)
        encodeFfmpeg();
}
BENCHMARK(BM_EncodeSixtySecondsFfmpegCli)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeSixtySeconds(benchmark::State& state) {
    encodeOurs();
    for (auto _ : state)
        decodeOurs();
}
BENCHMARK(BM_DecodeSixtySeconds)->Unit(benchmark::kMillisecond);

void BM_DecodeSixtySecondsFfmpegCli(benchmark::State& state) {
    encodeOurs();
    for (auto _ : state)
        decodeFfmpeg();
}
BENCHMARK(BM_DecodeSixtySecondsFfmpegCli)->Unit(benchmark::kMillisecond);

void BM_MeterTick(benchmark::State& state) {
    const std::vector<float>& signal = workspace().signal;
    audio::LevelMeter meter;
    std::size_t at = 0;
    for (auto _ : state) {
        meter.feed(signal.data() + at, kTick);
        benchmark::DoNotOptimize(meter.refresh());
        at = (at + kTick) % (signal.size() - kTick);
    }
}
BENCHMARK(BM_MeterTick);

// Mean cost of one meter tick (feed 882 samples, refresh) over many ticks.
double meterTickSeconds() {
    const std::vector<float>& signal = workspace().signal;
    audio::LevelMeter meter;
    constexpr int kTicks = 200000;
    double sink = 0;
    const auto start = Clock::now();
    std::size_t at = 0;
    for (int i = 0; i < kTicks; ++i) {
        meter.feed(signal.data() + at, kTick);
        sink += meter.refresh();
        at = (at + kTick) % (signal.size() - kTick);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(sink);
    return elapsed / kTicks;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double encode = encodeRatio(5);
    const double decode = bestSeconds(decodeOurs, 5) / bestSeconds(decodeFfmpeg, 5);
    const double meter = meterTickSeconds() / 0.02;
    std::printf("ratio encode-60s-vs-ffmpeg: %.3f\n", encode);
    std::printf("ratio decode-60s-vs-ffmpeg: %.3f\n", decode);
    std::printf("ratio meter-refresh-per-tick-budget: %.6f\n", meter);
    return 0;
}
