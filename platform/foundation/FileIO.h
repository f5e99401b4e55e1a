// Whole-file reads and writes on host paths, for the foundation classes (callers turn phone paths
// into host paths with DeviceRoot::resolve first).
//
// Reading takes only regular files and refuses, without reading them, files above a caller's size
// limit. Writing "atomically" writes a temporary file in the target's own folder, flushes it to
// disk, and renames it over the target in one step: a concurrent reader sees the old file or the
// new one, never a part. A failed write removes its temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace foundation::file {

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads the whole regular file into `out` (replacing its content). `error` receives errno for
// Missing and Failed.
ReadStatus readAll(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                   std::size_t limit = std::numeric_limits<std::size_t>::max(),
                   int* error = nullptr);

// Replaces the file's content; see the header comment for `atomically`. False with errno in
// `error` on failure.
bool write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool atomically,
           int* error = nullptr);

// The platform's own temporary files, which a kill can leave beside their target: an atomic
// write's ".NAME.tmp-PID-N" and a recording's stop-time rewrite ".NAME.part"
// (media/FragmentedMp4.h). For such a file name: the target's name, and whether it is a
// rewrite (a complete copy of NAME once it was renamed, never a part of it). Nothing for any
// other name.
struct TemporaryFile {
    std::string target;
    bool isRewrite = false;
};
std::optional<TemporaryFile> temporaryFileTarget(std::string_view fileName);

} // namespace foundation::file
