// The settings load runs fifty times a second while the visualizer meters, in a hot loop here:
//
//   settings-load-unchanged-vs-stat     the load of an unchanged settings file (the add-on's
//                                       default file, settled) against one stat of the same file:
//                                       the one system call that tells the load the file is as it
//                                       was, which is all the work it has to do.
//   settings-load-changed-xml-vs-read   what a changed file costs: reading it and parsing its
//   settings-load-changed-binary-vs-read property list (as the load does on a change), against
//                                       opening, reading and closing the same file without parsing.
//
// settings-read-per-tick-in-process (bench_settings_tick) measures the load inside a running
// lock screen instead.
#include "bench/support/Ratio.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/PropertyList.h"
#include "settings/Preferences.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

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

// The default file as the add-on writes it (XML), or the same keys in binary form; then long
// enough for the file to have settled, as a file the pane wrote has by the time a tick reads it.
void writeDefaults(bool binary) {
    std::filesystem::remove(settingsFile());
    ondaline::loadPreferences(); // creates the default XML file
    if (binary)
        ondaline::preferences->writeToFile(ondaline::kPreferencesPath, true, NSPropertyListFormat::Binary);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

void statFloor() {
    struct stat st {};
    benchmark::DoNotOptimize(::stat(settingsFile().c_str(), &st));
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

void readAndParse() {
    std::vector<std::uint8_t> bytes;
    (void)foundation::file::readAll(settingsFile(), bytes);
    benchmark::DoNotOptimize(foundation::plist::parse(bytes, foundation::plist::Root::Mutable).get());
}

void BM_SettingsLoadUnchanged(benchmark::State& state) {
    writeDefaults(false);
    for (auto _ : state) loadOnce();
}
void BM_StatFloor(benchmark::State& state) {
    writeDefaults(false);
    for (auto _ : state) statFloor();
}
void BM_ReadAndParseXml(benchmark::State& state) {
    writeDefaults(false);
    for (auto _ : state) readAndParse();
}
void BM_ReadAndParseBinary(benchmark::State& state) {
    writeDefaults(true);
    for (auto _ : state) readAndParse();
}
void BM_ReadFloor(benchmark::State& state) {
    writeDefaults(false);
    for (auto _ : state) readFloor();
}
BENCHMARK(BM_SettingsLoadUnchanged);
BENCHMARK(BM_StatFloor);
BENCHMARK(BM_ReadAndParseXml);
BENCHMARK(BM_ReadAndParseBinary);
BENCHMARK(BM_ReadFloor);

} // namespace

int main(int argc, char** argv) {
    setUpRoot();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    writeDefaults(false);
    benchsupport::printRatio("settings-load-unchanged-vs-stat",
                             benchsupport::secondsPerCall(loadOnce, 2000) /
                                 benchsupport::secondsPerCall(statFloor, 2000));
    for (bool binary : {false, true}) {
        writeDefaults(binary);
        const double floor = benchsupport::secondsPerCall(readFloor, 2000);
        const double load = benchsupport::secondsPerCall(readAndParse, 2000);
        benchsupport::printRatio(binary ? "settings-load-changed-binary-vs-read"
                                        : "settings-load-changed-xml-vs-read",
                                 load / floor);
    }
    std::filesystem::remove_all(root);
}
