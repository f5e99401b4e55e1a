/*
 * Gives audio tests their files, measurements and failure conditions. Command-line tools inspect
 * finished recordings: one helper runs a command and captures its text, and the probing and
 * loudness helpers parse that text. Others build a WAV image in memory, move bytes to and from
 * disk, and drain an input source. The last runs a function in a child process under a file-size
 * limit and passes its numbers back through a pipe.
 */
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <csignal>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace audio::test {

TempFolder::TempFolder() {
    // mkdtemp overwrites the six X characters in place, so the string must be writable and
    // afterwards holds the real folder name.
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "audio-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

CommandResult runCommand(const std::string& command) {
    CommandResult result;
    // stderr is merged in because ffmpeg writes its report there, and measureRmsDb searches that
    // report.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> chunk;
    std::size_t got;
    while ((got = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        result.output.append(chunk.data(), got);
    const int status = pclose(pipe);
    // A shell ended by a signal has no exit status, so it is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::map<std::string, std::string> probe(const std::string& path) {
    const CommandResult r = runCommand(
        "ffprobe -v error -select_streams a:0 -show_entries "
        "stream=codec_name,profile,channels,sample_rate,bit_rate:format=duration,format_name:"
        "format_tags=major_brand -of default=noprint_wrappers=1 '" +
        path + "'");
    std::map<std::string, std::string> fields;
    if (r.exitCode != 0) return fields;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        // ffprobe prefixes container tags, so "TAG:major_brand=x" is stored under "major_brand".
        if (key.rfind("TAG:", 0) == 0) key = key.substr(4);
        fields[key] = line.substr(eq + 1);
    }
    return fields;
}

double measureRmsDb(const std::string& path) {
    const CommandResult r =
        runCommand("ffmpeg -hide_banner -nostats -i '" + path + "' -af astats -f null -");
    // astats prints one block per channel and then an "Overall" block; the level we want is the
    // first RMS line after "Overall".
    const auto overall = r.output.find("Overall");
    // NaN fails every ordered comparison, so a missing level cannot pass as a measured one.
    if (overall == std::string::npos) return std::nan("");
    const std::string key = "RMS level dB:";
    const auto at = r.output.find(key, overall);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(r.output.c_str() + at + key.size(), nullptr);
}

std::vector<float> pull(InputSource& source, std::size_t n) {
    std::vector<float> samples(n);
    // Cut to the count actually read, so a source that runs short yields fewer than n samples
    // instead of trailing zeros.
    samples.resize(source.read(samples.data(), n));
    return samples;
}

std::vector<std::uint8_t> wavBytes(int sampleRate, int channels,
                                   const std::vector<std::int16_t>& interleaved) {
    std::vector<std::uint8_t> bytes;
    // The header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the data chunk's
    // tag and size.
    bytes.reserve(44 + interleaved.size() * 2);
    // Writes the low byte first, as WAV requires: 44100 (0xAC44) in four bytes becomes 44 AC 00
    // 00.
    auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    auto tag = [&bytes](const char* text) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(text[i]));
    };
    const auto dataSize = static_cast<std::uint32_t>(interleaved.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 100 samples
    // give 200 data bytes and 236 here.
    put(36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(sampleRate), 4);
    put(static_cast<std::uint32_t>(sampleRate * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    tag("data");
    put(dataSize, 4);
    for (std::int16_t s : interleaved)
        put(static_cast<std::uint16_t>(s), 2);
    return bytes;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::vector<double>> withFileSizeLimit(std::uint64_t limitBytes,
                                                    const std::function<std::vector<double>()>& body) {
    int report[2];
    if (pipe(report) != 0) return std::nullopt;
    // The limit applies to a whole process, so only a child takes it on. The body works on a copy
    // of memory: its returned doubles reach the caller, but changes to variables do not.
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(report[0]);
        // By default this signal kills the process; once ignored, a write past the limit fails
        // with an error that the body can observe.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        const std::vector<double> values = body();
        const auto bytes = static_cast<ssize_t>(values.size() * sizeof(double));
        // _exit skips exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(write(report[1], values.data(), static_cast<std::size_t>(bytes)) == bytes ? 0 : 11);
    }
    // While the parent kept this end open, the read loop below would never see end of file.
    close(report[1]);
    std::vector<double> values;
    double value = 0;
    // Drained before waiting, since a child blocked on a full pipe would never exit.
    while (read(report[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
        values.push_back(value);
    close(report[0]);
    int status = 0;
    // Values already received are dropped unless the child exited with 0, so codes 10 and 11 or a
    // crash all give nullopt.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return values;
}

} // namespace audio::test
