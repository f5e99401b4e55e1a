// Runs the built `ondaline-sim` with any arguments in a temporary working folder of its own, and
// reads back what it printed and wrote; with ffprobe/ffmpeg helpers for the videos it makes.
#pragma once

#include "tests/support/TempRoot.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace simtest {

struct ToolRun {
    int exitCode = -1;
    std::string out;    // standard output
    std::string errors; // standard error
};

class SimTool {
public:
    SimTool() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "ondaline-simtool-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        dir_ = tmpl;
    }
    ~SimTool() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SimTool(const SimTool&) = delete;
    SimTool& operator=(const SimTool&) = delete;

    [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }
    [[nodiscard]] std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(file(name).parent_path());
        std::ofstream(file(name)) << text;
    }
    [[nodiscard]] std::string read(const std::string& name) const {
        std::ifstream in(file(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs `ondaline-sim ARGS` in the folder; `prefix` goes before the program (an environment,
    // a wrapper), `input` is fed to its standard input.
    ToolRun run(const std::string& args, const std::string& prefix = "",
                const std::string& input = "") const {
        write("stdin.txt", input);
        const std::string cmd = "cd '" + dir_.string() + "' && " + prefix + " " +
                                std::string(ONDALINE_BINARY_DIR) + "/bin/ondaline-sim " + args +
                                " <stdin.txt >stdout.txt 2>stderr.txt";
        ToolRun r;
        const int status = std::system(cmd.c_str());
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read("stdout.txt");
        r.errors = read("stderr.txt");
        return r;
    }

private:
    std::filesystem::path dir_;
};

// One ffprobe field of a stream ("v:0", "a:0") or of the format ("format"), e.g. "codec_name".
inline std::string probe(const std::filesystem::path& media, const std::string& stream,
                         const std::string& field) {
    const std::string select = stream == "format"
                                   ? "-show_entries format=" + field
                                   : "-select_streams " + stream + " -show_entries stream=" + field;
    std::string out = testsupport::capture("ffprobe -v error " + select +
                                           " -of default=nw=1:nk=1 '" + media.string() + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

struct Rgb {
    int r = -1, g = -1, b = -1;
};

// The colour of pixel (x, y) of video frame `frame` (0 first), decoded by ffmpeg.
inline Rgb framePixel(const std::filesystem::path& video, int frame, int x, int y) {
    const int width = std::atoi(probe(video, "v:0", "width").c_str());
    const std::string bytes =
        testsupport::capture("ffmpeg -v error -i '" + video.string() + "' -vf 'select=eq(n\\," +
                             std::to_string(frame) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    if (width <= 0 || bytes.size() < at + 3) return {};
    return {static_cast<std::uint8_t>(bytes[at]), static_cast<std::uint8_t>(bytes[at + 1]),
            static_cast<std::uint8_t>(bytes[at + 2])};
}

// A PNG's size from its header.
inline std::pair<int, int> pngSize(const std::filesystem::path& png) {
    std::ifstream in(png, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int at) {
        return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    return {be(16), be(20)};
}

} // namespace simtest
