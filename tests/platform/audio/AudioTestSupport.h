// Helpers shared by the audio engine tests: a private temporary folder, running the FFmpeg
// command-line tools as an independent judge of the files we write, and hand-made WAV files.
#pragma once

#include "platform/audio/engine/InputSource.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace audio::test {

// A fresh folder under the test's temporary directory, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Runs a shell command and returns what it printed on stdout and stderr.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};
CommandResult runCommand(const std::string& command);

// ffprobe's stream and format fields of the first audio stream ("codec_name", "duration", ...).
std::map<std::string, std::string> probe(const std::string& path);

// The overall "RMS level dB" that ffmpeg's astats filter measures, or NaN when it is missing.
double measureRmsDb(const std::string& path);

// n samples pulled from a source.
std::vector<float> pull(InputSource& source, std::size_t n);

// A 16-bit PCM WAV file with interleaved samples.
std::vector<std::uint8_t> wavBytes(int sampleRate, int channels,
                                   const std::vector<std::int16_t>& interleaved);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes(const std::string& path);

// Runs `body` in a child process whose files cannot grow past `limitBytes`, which is how a full
// disk looks to a writer: a write past the limit fails with EFBIG (SIGXFSZ is ignored). The
// numbers the body returns come back; nullopt when the child could not report them.
std::optional<std::vector<double>> withFileSizeLimit(std::uint64_t limitBytes,
                                                    const std::function<std::vector<double>()>& body);

} // namespace audio::test
