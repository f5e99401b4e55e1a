// The top-level boxes of an MPEG-4 file, in file order ("ftyp", "moov", "mdat", ...), for tests
// that check where a file keeps its index. Stops at the first box that does not fit the file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> mp4Boxes(const std::filesystem::path& file) {
    std::vector<std::string> boxes;
    std::ifstream in(file, std::ios::binary);
    const std::uint64_t end = std::filesystem::file_size(file);
    std::uint64_t at = 0;
    while (at + 8 <= end) {
        unsigned char h[16] = {};
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(h), 8)) break;
        std::uint64_t size = (std::uint64_t{h[0]} << 24) | (h[1] << 16) | (h[2] << 8) | h[3];
        if (size == 1) { // a 64-bit size follows the type
            if (!in.read(reinterpret_cast<char*>(h + 8), 8)) break;
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | h[i];
        } else if (size == 0) {
            size = end - at; // to the end of the file
        }
        if (size < 8 || at + size > end) break;
        boxes.emplace_back(reinterpret_cast<const char*>(h + 4), 4);
        at += size;
    }
    return boxes;
}

// An ordinary MP4 with its index in front, as a recording's normal stop leaves it: "moov" before
// "mdat", and no fragment ("moof") anywhere.
inline bool indexInFront(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) return false;
    const auto boxes = mp4Boxes(file);
    const auto at = [&](const char* box) {
        return std::find(boxes.begin(), boxes.end(), box) - boxes.begin();
    };
    const auto end = static_cast<std::ptrdiff_t>(boxes.size());
    return at("moov") < at("mdat") && at("mdat") < end && at("moof") == end;
}

} // namespace testsupport
