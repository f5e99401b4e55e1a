// One animation tick with the bars form, as the lock screen runs it fifty times a second: the
// settings load from disk, one meter refresh over 0.02 s of microphone samples, thirteen frames.
// Printed as a share of the tick's 0.02 s period.
#include "bench/support/Ratio.h"
#include "meter/CheckPeak.h"
#include "meter/Elements.h"
#include "meter/MeterState.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/engine/ToneSource.h"
#include "platform/foundation/DeviceRoot.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace ondaline;

namespace {

std::filesystem::path root;
double clock = 1.8e9;

void setUp() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ondaline-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    foundation::DeviceRoot::set(root);
    for (const char* d : {"/var/mobile/Library/Preferences", "/var/mobile/Library/Ondaline"})
        std::filesystem::create_directories(foundation::DeviceRoot::resolve(d));
    NSRunLoop::mainRunLoop()->useVirtualClock(clock);
    audio::AudioDevice::shared().microphone().setSource(std::make_unique<audio::ToneSource>(440, -20),
                                                        "tone");
    loadPreferences(); // the default settings file: form "bars"
    createMeteringRecorder();
    meteringRecorder.recorder->prepareToRecord();
    meteringRecorder.recorder->setMeteringEnabled(true);
    meteringRecorder.recorder->record();
    for (auto& element : elementsOf(Form::bars))
        element = make<UIView>(CGRectZero);
    formFlag(Form::bars) = true;
}

void tick() {
    clock += kTickInterval; // the tick's share of microphone samples
    NSRunLoop::mainRunLoop()->useVirtualClock(clock);
    checkPeak(nullptr, nullptr);
}

void BM_TickBars(benchmark::State& state) {
    for (auto _ : state) tick();
}
BENCHMARK(BM_TickBars);

} // namespace

int main(int argc, char** argv) {
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // On the phone ticks come 0.02 s apart and the recorder's encoder thread keeps up with them.
    // Back to back, as here, the ticks would outrun it once its ring (about 12 s of sound) is
    // full, and the benchmark would time the encoder instead of the tick: so each round stays
    // under the ring's length, and the encoder catches up between rounds, outside the timing.
    double perTick = 1e300;
    for (int round = 0; round < 10; ++round) {
        perTick = std::min(perTick, benchsupport::secondsPerCall(tick, 400, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    benchsupport::printRatio("tick-bars-per-tick-budget", perTick / kTickInterval);
    meteringRecorder.recorder.reset();
    std::filesystem::remove_all(root);
}
