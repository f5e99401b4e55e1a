// What each step of a durable save costs on the disk the benchmark runs on (a folder beside the
// build tree, not a temporary file system, so fsync reaches a real device): the reminders list's
// write (a temporary file, fsync of it, the rename over the list, fsync of the folder), a memo's
// stop-time rewrite (fsync of the new copy before its rename, of the folder after), the save's
// move and a delete (each with the folder's fsync after it).
//
// The ratio compares the same list write with and without its two fsyncs: both sides write the
// same bytes to a temporary file and rename it over the list.
#include "bench/support/Ratio.h"
#include "platform/foundation/Durable.h"
#include "platform/foundation/FileIO.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path f = [] {
        fs::path p = fs::path(ONDALINE_BINARY_DIR) / "bench-durable-save";
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }();
    return f;
}

// About what the reminders list of a handful of memos holds.
const std::vector<std::uint8_t> kList(600, 'x');
// A memo of 4 s and one of a minute at the memo recorder's 32 kbit/s.
constexpr std::size_t kShortMemo = 16 * 1024, kMinuteMemo = 240 * 1024;

void writeFile(const fs::path& path, std::size_t bytes, bool sync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> data(bytes, 'a');
    if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) std::abort();
    if (sync) foundation::durable::syncDescriptor(fd);
    ::close(fd);
}

// The list written as the foundation writes it now (atomically, both fsyncs), or without them.
void listWrite(bool durable) {
    const fs::path list = folder() / "OndalineTimers.plist";
    if (durable) {
        if (!foundation::file::write(list, kList, true)) std::abort();
        return;
    }
    const fs::path temp = folder() / ".OndalineTimers.plist.tmp";
    writeFile(temp, kList.size(), false);
    fs::rename(temp, list);
}

void BM_ListWriteWithoutSync(benchmark::State& state) {
    for (auto _ : state)
        listWrite(false);
}
BENCHMARK(BM_ListWriteWithoutSync);

void BM_ListWriteDurable(benchmark::State& state) {
    for (auto _ : state)
        listWrite(true);
}
BENCHMARK(BM_ListWriteDurable);

// One step alone: the fsync of a file just written with `bytes` (the list, a short memo's
// rewrite, a minute's), the rest of the save outside the timing.
void BM_SyncFreshFile(benchmark::State& state) {
    const fs::path path = folder() / "fresh.m4a";
    const auto bytes = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<char> data(bytes, 'a');
        if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
            std::abort();
        state.ResumeTiming();
        foundation::durable::syncDescriptor(fd);
        state.PauseTiming();
        ::close(fd);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SyncFreshFile)->Arg(static_cast<int>(kList.size()))->Arg(kShortMemo)->Arg(kMinuteMemo);

// The save's move syncs the scratch file again before renaming it: its bytes are on the disk
// already since the recorder's stop, so this fsync finds nothing to write.
void BM_SyncCleanFile(benchmark::State& state) {
    const fs::path path = folder() / "clean.m4a";
    writeFile(path, kShortMemo, true);
    for (auto _ : state)
        foundation::durable::syncFile(path);
}
BENCHMARK(BM_SyncCleanFile);

// The rename of a synced file into place (range 0), or the folder's fsync after it (range 1),
// the other step outside the timing.
void BM_RenameOrItsFolderSync(benchmark::State& state) {
    const bool timeTheSync = state.range(0) != 0;
    const fs::path a = folder() / "a.m4a", b = folder() / "Recording 1.m4a";
    writeFile(a, kShortMemo, true);
    foundation::durable::syncFolder(folder());
    for (auto _ : state) {
        if (timeTheSync) state.PauseTiming();
        fs::rename(a, b);
        if (timeTheSync)
            state.ResumeTiming();
        else
            state.PauseTiming();
        foundation::durable::syncFolder(folder());
        if (timeTheSync) state.PauseTiming();
        fs::rename(b, a); // back, for the next round
        foundation::durable::syncFolder(folder());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenameOrItsFolderSync)->Arg(0)->Arg(1)->ArgNames({"folderSync"});

// A delete: the unlink, then the folder's fsync.
void BM_RemoveThenSyncFolder(benchmark::State& state) {
    const fs::path memo = folder() / "Gone.m4a";
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(memo, kShortMemo, true);
        foundation::durable::syncFolder(folder());
        state.ResumeTiming();
        ::unlink(memo.c_str());
        foundation::durable::syncFolder(folder());
    }
}
BENCHMARK(BM_RemoveThenSyncFolder);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Durable over not: the same write and rename of the reminders list, with and without the
    // fsync of the temporary file and of the folder.
    const double plain = benchsupport::secondsPerCall([] { listWrite(false); }, 50);
    const double durable = benchsupport::secondsPerCall([] { listWrite(true); }, 50);
    benchsupport::printRatio("durable_list_write_over_plain", durable / plain);
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
