// The demo's music as a 16-bit mono WAV file at 44.1 kHz: the sound both sides of a benchmark
// hear (the simulator through `mic file`, its peer as an input file).
#pragma once

#include "device/sim/DemoMusic.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace benchsupport {

inline void writeDemoMusicWav(const std::filesystem::path& path, double seconds) {
    sim::DemoMusic music(seconds);
    const std::uint32_t n = static_cast<std::uint32_t>(seconds * 44100);
    std::vector<float> samples(n);
    music.read(samples.data(), n);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    for (float s : samples)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32767)));
}

} // namespace benchsupport
