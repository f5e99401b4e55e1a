#include "AudioTestSupport.h"

#include "platform/audio/engine/AacFileWriter.h"
#include "platform/audio/engine/Decoder.h"
#include "platform/audio/engine/NoiseSource.h"
#include "platform/audio/engine/ToneSource.h"

#include "tests/support/Mp4Boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace audio {
namespace {

using test::probe;

// Writes `seconds` from a source in one-tick slices, as a recorder does.
foundation::Status writeFrom(InputSource& source, AacFileWriter& writer, double seconds) {
    std::vector<float> tick(882);
    for (std::size_t left = secondsToSamples(seconds); left > 0;) {
        const std::size_t n = std::min(left, tick.size());
        source.read(tick.data(), n);
        if (foundation::Status s = writer.write(tick.data(), n); !s) return s;
        left -= n;
    }
    return {};
}

// A 440 Hz tone at -20 dBFS.
foundation::Status writeTone(AacFileWriter& writer, double seconds) {
    ToneSource tone(440.0, -20.0);
    return writeFrom(tone, writer, seconds);
}

class AacFileWriterTest : public testing::Test {
protected:
    test::TempFolder folder;
};

TEST_F(AacFileWriterTest, ToneBecomesAnAacM4aOfTheRightLengthAndLevel) {
    const std::string path = folder.file("tone.m4a");
    auto writer = AacFileWriter::create(path, {.quality = 4});
    ASSERT_TRUE(writer) << writer.error();
    ASSERT_TRUE(writeTone(*writer, 3.0));
    ASSERT_TRUE(writer->finish());
    EXPECT_TRUE(writer->finished());
    EXPECT_DOUBLE_EQ(writer->seconds(), 3.0);

    auto info = probe(path);
    EXPECT_EQ(info["codec_name"], "aac");
    EXPECT_EQ(info["profile"], "LC");
    EXPECT_EQ(info["channels"], "1");
    EXPECT_EQ(info["sample_rate"], "44100");
    EXPECT_EQ(info["major_brand"], "M4A ");
    // An AAC-LC packet holds 1024 samples, about 23 ms, so the allowance is roughly two packets.
    EXPECT_NEAR(std::stod(info["duration"]), 3.0, 0.05);
    EXPECT_NEAR(test::measureRmsDb(path), -20.0, 0.5);
}

TEST_F(AacFileWriterTest, PacketsReachTheFileWhileRecording) {
    const std::string path = folder.file("long.m4a");
    auto writer = AacFileWriter::create(path, {.quality = 4});
    ASSERT_TRUE(writer) << writer.error();
    // Noise, because a steady tone can be coded in far fewer bits than the rate allows, and the
    // file size would then say little about what was flushed.
    NoiseSource noise(-20.0, 3);
    // The writer is still open when the size is read. The bound leaves 80 kB of the expected 480
    // kB outstanding, which is five seconds at 16,000 bytes a second.
    ASSERT_TRUE(writeFrom(noise, *writer, 30.0));
    // Thirty seconds at 128 kbit/s is about 480 kB, nearly all of it in the kernel already.
    EXPECT_GT(std::filesystem::file_size(path), 400'000u);
}

// While it records, the file on disk is what a killed process leaves: it plays up to within a
// fragment of the last sample written. Finished, it is an ordinary .m4a, index in front.
TEST_F(AacFileWriterTest, AnUnfinishedFilePlaysAndAFinishedOneHasItsIndexInFront) {
    const std::string path = folder.file("memo.m4a");
    auto writer = AacFileWriter::create(path, {});
    ASSERT_TRUE(writer) << writer.error();
    EXPECT_EQ(testsupport::mp4Boxes(path), (std::vector<std::string>{"ftyp", "moov"}))
        << "the empty index is on disk before any sound";
    ASSERT_TRUE(writeTone(*writer, 4.0));
    {
        // Decoded while the writer is still open, so this sees just what has reached the file so
        // far.
        auto early = decodeAudioFile(path);
        ASSERT_TRUE(early) << early.error();
        // Of the 4.0 seconds written, more than 3.4 must already play; the upper bound leaves 0.1
        // s, about four packets, for encoder padding.
        EXPECT_GT(early->seconds, 4.0 - 0.6);
        EXPECT_LE(early->seconds, 4.1);
    }
    ASSERT_TRUE(writer->finish());
    const auto boxes = testsupport::mp4Boxes(path);
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "ftyp");
    EXPECT_EQ(boxes[1], "moov") << "index in front";
    // Fragments are stored in moof boxes, so a count of zero means that finishing folded them into
    // the single index.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "moof"), 0) << "no fragments left";
    EXPECT_NEAR(std::stod(probe(path)["duration"]), 4.0, 0.05);
    auto decoded = decodeAudioFile(path);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_NEAR(decoded->seconds, 4.0, 0.01) << "the encoder's start-up delay is cut again";
    EXPECT_FALSE(std::filesystem::exists(folder.file(".memo.m4a.part")));
}

// The disk fills mid-recording (a file-size limit in a child process makes every write past it
// fail, as a full disk does): what reached the disk plays up to there, the failure is reported,
// and finishing leaves the fragments alone when their rewrite cannot be written. The limits put
// the cut in a fragment's index as well as in its sound.
TEST_F(AacFileWriterTest, AFullDiskKeepsWhatWasWrittenPlayable) {
    for (const std::uint64_t limit : {31'000u, 34'500u, 38'000u, 40'000u, 43'300u}) {
        SCOPED_TRACE("limit " + std::to_string(limit)); // about ten seconds at the lowest quality
        const std::string path = folder.file("full.m4a");
        const auto report = test::withFileSizeLimit(limit, [&]() -> std::vector<double> {
            auto writer = AacFileWriter::create(path, {.quality = 0});
            if (!writer) return {};
            ToneSource tone(440.0, -20.0);
            std::vector<float> tick(882);
            double failedAt = -1;
            for (int i = 0; i < 30 * 50 && failedAt < 0; ++i) {
                tone.read(tick.data(), tick.size());
                if (!writer->write(tick.data(), tick.size())) failedAt = writer->seconds();
            }
            return {failedAt, writer->finish() ? 0.0 : 1.0};
        });
        ASSERT_TRUE(report && report->size() == 2) << "the child reported";
        const double failedAt = (*report)[0];
        EXPECT_GT(failedAt, 0) << "the full disk was noticed";
        EXPECT_EQ((*report)[1], 1.0) << "finishing reported the failure";
        EXPECT_LE(std::filesystem::file_size(path), limit);
        auto decoded = decodeAudioFile(path);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_GT(decoded->seconds, failedAt - 1.0) << "the disk filled at " << failedAt << " s";
        EXPECT_GT(decoded->seconds, 5.0);
        EXPECT_FALSE(std::filesystem::exists(folder.file(".full.m4a.part")));
    }
}

// The disk fills while the ending goes out (the last fragment leaves with the file's trailer):
// the fragments before it still play.
TEST_F(AacFileWriterTest, AFullDiskAtTheEndingKeepsTheFragmentsBeforeIt) {
    const std::string path = folder.file("ending.m4a");
    // Ten seconds; then the file's size before its ending, and 1 when finishing failed.
    auto tenSeconds = [&]() -> std::vector<double> {
        auto writer = AacFileWriter::create(path, {.quality = 0});
        if (!writer || !writeTone(*writer, 10.0)) return {};
        const auto before = static_cast<double>(std::filesystem::file_size(path));
        return {before, writer->finish() ? 0.0 : 1.0};
    };
    const auto roomy = test::withFileSizeLimit(std::uint64_t{1} << 30, tenSeconds);
    ASSERT_TRUE(roomy && roomy->size() == 2) << "the child reported";
    ASSERT_EQ((*roomy)[1], 0.0) << "finished where there is room";
    // The same again on a disk with room for a hundred bytes of the ending.
    const auto full =
        test::withFileSizeLimit(static_cast<std::uint64_t>((*roomy)[0]) + 100, tenSeconds);
    ASSERT_TRUE(full && full->size() == 2) << "the child reported";
    EXPECT_EQ((*full)[0], (*roomy)[0]) << "the same bytes up to the ending";
    EXPECT_EQ((*full)[1], 1.0) << "finishing reported the failure";
    auto decoded = decodeAudioFile(path);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_GT(decoded->seconds, 9.0);
}

TEST_F(AacFileWriterTest, DestroyingAnUnfinishedWriterCompletesTheFile) {
    const std::string path = folder.file("dropped.m4a");
    {
        // Nothing here calls finish(); the closing brace destroys the writer, and the file is
        // probed only after that.
        auto writer = AacFileWriter::create(path, {});
        ASSERT_TRUE(writer) << writer.error();
        ASSERT_TRUE(writeTone(*writer, 1.0));
    }
    auto info = probe(path);
    EXPECT_EQ(info["codec_name"], "aac");
    EXPECT_NEAR(std::stod(info["duration"]), 1.0, 0.05);
}

TEST_F(AacFileWriterTest, CreatingOnAnExistingPathReplacesTheFile) {
    const std::string path = folder.file("memo.m4a");
    {
        auto first = AacFileWriter::create(path, {});
        ASSERT_TRUE(first) << first.error();
        ASSERT_TRUE(writeTone(*first, 3.0));
        ASSERT_TRUE(first->finish());
    }
    auto second = AacFileWriter::create(path, {});
    ASSERT_TRUE(second) << second.error();
    // Much shorter than the first recording, so anything left over from its three seconds would
    // show in the duration.
    ASSERT_TRUE(writeTone(*second, 0.5));
    ASSERT_TRUE(second->finish());
    EXPECT_NEAR(std::stod(probe(path)["duration"]), 0.5, 0.05);
}

TEST_F(AacFileWriterTest, WritingAfterFinishFails) {
    auto writer = AacFileWriter::create(folder.file("done.m4a"), {});
    ASSERT_TRUE(writer) << writer.error();
    // No sample has been written, and finishing must still succeed.
    ASSERT_TRUE(writer->finish());
    EXPECT_TRUE(writer->finish()); // finishing twice is harmless
    const float sample = 0.0f;
    EXPECT_FALSE(writer->write(&sample, 1));
}

TEST_F(AacFileWriterTest, UncreatableFilesFailWithAMessageNamingThem) {
    // A regular file used as a folder name below. The two paths fail for different reasons: one
    // parent does not exist, the other is not a folder.
    test::writeBytes(folder.file("plain"), {1, 2, 3});
    for (const std::string& path :
         {folder.file("missing/memo.m4a"), folder.file("plain/memo.m4a")}) {
        auto writer = AacFileWriter::create(path, {});
        ASSERT_FALSE(writer) << path;
        EXPECT_NE(writer.error().find(path), std::string::npos) << writer.error();
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// Qualities outside the range take the nearest end: -3 gives the rate of 0, and 99 gives the rate
// of 4.
TEST(AacQuality, IndexesClampIntoTheTable) {
    EXPECT_EQ(AacFileWriter::bitrateForQuality(-3), 32000);
    EXPECT_EQ(AacFileWriter::bitrateForQuality(0), 32000);
    EXPECT_EQ(AacFileWriter::bitrateForQuality(2), 64000);
    EXPECT_EQ(AacFileWriter::bitrateForQuality(4), 128000);
    EXPECT_EQ(AacFileWriter::bitrateForQuality(99), 128000);
}

// One row of settings with the values expected from ffprobe, kept as text because its fields are
// compared as strings. A null sampleRate marks settings that must be refused, and channels is then
// not read.
struct LayoutCase {
    const char* name;
    AacSettings settings;
    const char* sampleRate; // as ffprobe prints it; nullptr when creation must fail
    const char* channels;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase; without it, a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class AacLayout : public testing::TestWithParam<LayoutCase> {
protected:
    test::TempFolder folder;
};

TEST_P(AacLayout, FileHasTheRequestedLayout) {
    const LayoutCase& c = GetParam();
    const std::string path = folder.file("layout.m4a");
    auto writer = AacFileWriter::create(path, c.settings);
    // Has to return before the comparisons below, which would otherwise build on null strings. A
    // refusal must also leave no file behind.
    if (c.sampleRate == nullptr) {
        EXPECT_FALSE(writer);
        EXPECT_FALSE(writer.error().empty());
        EXPECT_FALSE(std::filesystem::exists(path));
        return;
    }
    ASSERT_TRUE(writer) << writer.error();
    ASSERT_TRUE(writeTone(*writer, 1.0));
    ASSERT_TRUE(writer->finish());
    auto info = probe(path);
    EXPECT_EQ(info["sample_rate"], c.sampleRate);
    EXPECT_EQ(info["channels"], c.channels);
    EXPECT_NEAR(std::stod(info["duration"]), 1.0, 0.05);
    // Holds for stereo as well: with the tone at -20 dB in each channel, the mean power over both
    // is still -20 dB.
    EXPECT_NEAR(test::measureRmsDb(path), -20.0, 0.5);
}

// The last argument turns the case name into the test name, so names may hold only letters, digits
// and underscores, and must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AacLayout,
    testing::Values(
        LayoutCase{"ZeroChannelsMeansMono", {.quality = 0, .channels = 0}, "44100", "1"},
        LayoutCase{"Stereo", {.quality = 3, .channels = 2}, "44100", "2"},
        LayoutCase{"Resampled48k", {.sampleRate = 48000}, "48000", "1"},
        LayoutCase{"ZeroRateMeansDefault", {.sampleRate = 0}, "44100", "1"},
        LayoutCase{"UnsupportedRate", {.sampleRate = 12345}, nullptr, nullptr},
        LayoutCase{"ThreeChannels", {.channels = 3}, nullptr, nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(AacBitrate, LowerQualityMakesSmallerFiles) {
    test::TempFolder folder;
    std::uintmax_t sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::string path = folder.file("q" + std::to_string(i) + ".m4a");
        auto writer = AacFileWriter::create(path, {.quality = i == 0 ? 0 : 4});
        ASSERT_TRUE(writer) << writer.error();
        NoiseSource noise(-20.0, 1); // noise needs every bit the encoder may spend
        ASSERT_TRUE(writeFrom(noise, *writer, 3.0));
        ASSERT_TRUE(writer->finish());
        sizes[i] = std::filesystem::file_size(path);
    }
    // By bit rate alone, three seconds take 12 kB at quality 0 and 48 kB at quality 4. Asking for
    // a factor of two instead of four leaves room for the container and for rate control.
    EXPECT_LT(sizes[0] * 2, sizes[1]);
}

} // namespace
} // namespace audio
