// One animation tick with the bars form, as the lock screen runs it fifty times a second: the
// settings load from disk, one meter refresh over 0.02 s of microphone samples, thirteen frames.
// Printed as a share of the tick's 0.02 s period.
#include "bench/support/Ratio.h"
#include "lockscreen/Elements.h"
#include "meter/CheckPeak.h"
#include "meter/MeterState.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/engine/ToneSource.h"
#include "platform/foundation/DeviceRoot.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"

#include <benchmark/benchmark.h>

#include <filesystem>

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
    recorder->prepareToRecord();
    recorder->setMeteringEnabled(true);
    recorder->record();
    for (auto* slot : elementsOf(Form::bars)) *slot = make<UIView>(CGRectZero);
    barsForm = true;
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
    double perTick = benchsupport::secondsPerCall(tick, 2000);
    benchsupport::printRatio("tick-bars-per-tick-budget", perTick / kTickInterval);
    recorder.reset();
    std::filesystem::remove_all(root);
}
