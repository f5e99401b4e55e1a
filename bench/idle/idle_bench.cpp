// What time costs when the phone does nothing: simulated seconds per CPU second of `wait` on a
// dark lock screen with nothing recording (the add-on loaded, its memo page built, the 1.0 s
// reminder check running, a tone at the microphone that nobody listens to), on the virtual clock.
//
// Both sides of the ratio are the same wait: the simulated span it covers against the CPU time
// (user and system, every thread) it took. The goal is at least 1 000 000.
#include "bench/support/Ratio.h"
#include "device/sim/Script.h"
#include "device/sim/Simulator.h"
#include "platform/audio/AudioDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using benchsupport::cpuSeconds;

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "ondaline-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    double best = 0;
    bool dark = false;
    {
        // The first boot installs the built package; the lit screen goes dark after its 8 s.
        sim::Simulator simulator({tmpl, "", true});
        simulator.run(sim::parseScript("mic tone 440 -20\nboot\npref visualizer true\nrespring\n"
                                       "wait 20s\n",
                                       "setup"));
        dark = !simulator.host().isDisplayOn();
        for (const auto& recorder : audio::AudioDevice::shared().recorders())
            dark = dark && !recorder.recording;
        // A simulated day, three times: the best of them, so that a busy machine skews it least.
        const double simulated = 86400;
        for (int round = 0; round < 3; ++round) {
            const double start = cpuSeconds();
            simulator.wait(simulated);
            best = std::max(best, simulated / (cpuSeconds() - start));
        }
    }
    std::filesystem::remove_all(tmpl);
    benchmark::Shutdown();
    if (!dark) {
        std::fprintf(stderr, "bench_idle: the screen did not go dark, or a recorder records\n");
        return 1;
    }
    benchsupport::printRatio("dark-simulated-per-cpu-second", best);
}
