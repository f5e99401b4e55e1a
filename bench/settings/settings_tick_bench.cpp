// The settings read of the animation tick, measured inside a running lock screen:
//
//   settings-read-per-tick-in-process          microseconds (the median) of one settings load
//                                              on the real settings file of a booted phone
//                                              whose lock screen is lit with the visualizer on
//                                              (bars over a 440 Hz tone): between two loads the
//                                              simulation runs one 0.02 s tick of its own (the
//                                              add-on's tick, the display commit, the encoder's
//                                              hand-off), so the load finds the caches as the
//                                              tick does, not warmed by a loop of loads. The
//                                              file is unchanged between loads. Goal: at most
//                                              2 µs.
//                                              (Printed with it: one stat of the same file,
//                                              measured the same way, which the load needs.)
//   settings-read-changed-per-tick-in-process  the same with the file replaced before every load
//                                              (a new file renamed over it, as the pane writes
//                                              it), which the load must read and parse. No goal:
//                                              what a change costs, for comparison.
//   settings-read-per-live-tick-in-process     the unchanged load again, with 20 ms of real
//                                              sleep after each tick, as between the live
//                                              window's ticks: the process wakes to it with cold
//                                              caches, and on a virtual machine one stat alone
//                                              then costs several microseconds (printed with
//                                              it). No goal: what the live pipeline pays.
//
// The load is the add-on's own settings load (settings/Preferences.cpp), reading the file
// through the same platform library as the add-on the phone loaded.
#include "bench/support/Ratio.h"
#include "device/sim/Script.h"
#include "device/sim/Simulator.h"
#include "platform/foundation/DeviceRoot.h"
#include "settings/Preferences.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

constexpr int kLoads = 3000; // a minute of ticks
constexpr int kLiveLoads = 400; // eight seconds of live ticks

// Median microseconds of `work`, a simulated tick before each; `change` runs before each,
// outside the timing.
template <class Change, class Work>
double medianMicroseconds(sim::Simulator& simulator, Change change, Work work, bool live = false) {
    const int loads = live ? kLiveLoads : kLoads;
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(loads));
    for (int i = 0; i < loads; ++i) {
        simulator.wait(0.02);
        if (live) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        change(i);
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::nth_element(samples.begin(), samples.begin() + loads / 2, samples.end());
    return samples[static_cast<std::size_t>(loads / 2)];
}

void load() {
    ondaline::loadPreferences();
    benchmark::DoNotOptimize(ondaline::preferences.get());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::Shutdown();
    std::string tmpl = (std::filesystem::temp_directory_path() / "ondaline-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    double unchanged = 0, changed = 0, statFloor = 0, liveUnchanged = 0, liveStatFloor = 0;
    {
        // The first boot installs the built package, whose add-on the host loads by its filter.
        sim::Simulator simulator({tmpl, "", true});
        simulator.run(sim::parseScript("autolock never\nmic tone 440 -20\nboot\n"
                                       "pref visualizer true\npref form \"bars\"\nrespring\n"
                                       "wait 1s\n",
                                       "setup"));
        // The file the pane wrote has settled long before a tick reads it on a phone.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        unchanged = medianMicroseconds(simulator, [](int) {}, load);
        // What the load cannot do without: one stat of the file, measured the same way.
        const std::string host = foundation::DeviceRoot::resolve(ondaline::kPreferencesPath);
        auto statOnce = [&] {
            struct stat st {};
            benchmark::DoNotOptimize(::stat(host.c_str(), &st));
        };
        statFloor = medianMicroseconds(simulator, [](int) {}, statOnce);
        liveUnchanged = medianMicroseconds(simulator, [](int) {}, load, true);
        liveStatFloor = medianMicroseconds(simulator, [](int) {}, statOnce, true);
        Ref<NSMutableDictionary> settings =
            NSMutableDictionary::dictionaryWithDictionary(ondaline::preferences);
        changed = medianMicroseconds(
            simulator,
            [&](int i) {
                settings->setObject(NSString::stringWithUTF8String(i % 2 ? "0.5" : "0.6"),
                                    "visibility");
                (void)settings->writeToFile(ondaline::kPreferencesPath, true);
            },
            load);
    }
    std::filesystem::remove_all(tmpl);
    std::printf("one stat of the settings file, in the same place: %.3f us\n", statFloor);
    benchsupport::printRatio("settings-read-per-tick-in-process", unchanged);
    benchsupport::printRatio("settings-read-changed-per-tick-in-process", changed);
    std::printf("one stat of the settings file between live ticks: %.3f us\n", liveStatFloor);
    benchsupport::printRatio("settings-read-per-live-tick-in-process", liveUnchanged);
}
