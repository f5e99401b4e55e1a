// Simulated seconds of a metering lock screen (the host with the add-on loaded, bars following a
// tone, no rendering) per CPU second, on the virtual clock.
#include "bench/support/Ratio.h"
#include "device/sim/Script.h"
#include "device/sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "ondaline-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    double ratio = 0;
    {
        // The first boot installs the built package, whose add-on the host loads by its filter.
        sim::Simulator simulator({tmpl, "", true});
        simulator.run(sim::parseScript("mic tone 440 -20\nboot\npref visualizer true\nrespring\n"
                                       "wait 1s\n",
                                       "setup"));
        const double simulated = 60;
        double start = cpuSeconds();
        simulator.wait(simulated);
        double cpu = cpuSeconds() - start;
        ratio = simulated / cpu;
    }
    std::filesystem::remove_all(tmpl);
    benchmark::Shutdown();
    benchsupport::printRatio("simulated-per-cpu-second", ratio);
}
