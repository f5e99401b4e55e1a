// The settings load runs fifty times a second while the visualizer meters: read and parse the
// preferences file afresh, every time. Its floor is opening, reading and closing the same file
// without parsing.
#include "bench/support/Ratio.h"
#include "platform/foundation/DeviceRoot.h"
#include "settings/Preferences.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path root;

void setUpRoot() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ondaline-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    foundation::DeviceRoot::set(root);
    std::filesystem::create_directories(foundation::DeviceRoot::resolve("/var/mobile/Library/Preferences"));
}

std::string settingsFile() { return foundation::DeviceRoot::resolve(ondaline::kPreferencesPath); }

// The default file as the add-on writes it (XML), or the same keys in binary form.
void writeDefaults(bool binary) {
    std::filesystem::remove(settingsFile());
    ondaline::loadPreferences(); // creates the default XML file
    if (binary)
        ondaline::preferences->writeToFile(ondaline::kPreferencesPath, true, NSPropertyListFormat::Binary);
}

void readFloor() {
    std::FILE* f = std::fopen(settingsFile().c_str(), "rb");
    char buf[4096];
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    benchmark::DoNotOptimize(n);
    std::fclose(f);
}

void loadOnce() {
    ondaline::loadPreferences();
    benchmark::DoNotOptimize(ondaline::preferences.get());
}

void BM_SettingsLoadXml(benchmark::State& state) {
    writeDefaults(false);
    for (auto _ : state) loadOnce();
}
void BM_SettingsLoadBinary(benchmark::State& state) {
    writeDefaults(true);
    for (auto _ : state) loadOnce();
}
void BM_ReadFloor(benchmark::State& state) {
    writeDefaults(false);
    for (auto _ : state) readFloor();
}
BENCHMARK(BM_SettingsLoadXml);
BENCHMARK(BM_SettingsLoadBinary);
BENCHMARK(BM_ReadFloor);

} // namespace

int main(int argc, char** argv) {
    setUpRoot();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (bool binary : {false, true}) {
        writeDefaults(binary);
        double floor = benchsupport::secondsPerCall(readFloor, 2000);
        double load = benchsupport::secondsPerCall(loadOnce, 2000);
        benchsupport::printRatio(binary ? "settings-load-binary" : "settings-load-xml", load / floor);
    }
    std::filesystem::remove_all(root);
}
