#include "AudioTestSupport.h"

#include "platform/audio/engine/AacFileWriter.h"
#include "platform/audio/engine/Decoder.h"
#include "platform/audio/engine/ToneSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace audio {
namespace {

double rmsDb(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return 10 * std::log10(sum / static_cast<double>(to - from));
}

// Counts cycles of a tone: rises from below -0.02 to above +0.02, so that coding noise around
// a zero crossing does not count twice.
int cycles(const std::vector<float>& samples) {
    int count = 0;
    bool low = false;
    for (float s : samples) {
        if (s < -0.02f) low = true;
        if (s > 0.02f && low) {
            ++count;
            low = false;
        }
    }
    return count;
}

// A three-second 440 Hz tone at -20 dBFS, written by our own encoder.
class DecodeM4a : public testing::Test {
protected:
    void SetUp() override {
        auto writer = AacFileWriter::create(path, {.quality = 4});
        ASSERT_TRUE(writer) << writer.error();
        ToneSource tone(440.0, -20.0);
        std::vector<float> samples(secondsToSamples(3.0));
        tone.read(samples.data(), samples.size());
        ASSERT_TRUE(writer->write(samples.data(), samples.size()));
        ASSERT_TRUE(writer->finish());
    }

    test::TempFolder folder;
    std::string path = folder.file("tone.m4a");
};

TEST_F(DecodeM4a, GivesTheToneAtFortyFourPointOneKilohertz) {
    auto decoded = decodeAudioFile(path);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->codecName, "aac");
    EXPECT_NEAR(decoded->seconds, 3.0, 0.05);
    // The edit list trims the encoder's padding: exactly the samples written come back.
    EXPECT_EQ(decoded->pcm.samples.size(), secondsToSamples(3.0));
    EXPECT_DOUBLE_EQ(decoded->seconds, decoded->pcm.seconds());
    const auto& samples = decoded->pcm.samples;
    EXPECT_NEAR(rmsDb(samples, 4410, samples.size() - 4410), -20.0, 0.5);
    EXPECT_NEAR(cycles(samples), 440 * 3, 3);
}

TEST_F(DecodeM4a, CorruptInputsAreErrors) {
    const std::vector<std::uint8_t> file = test::readBytes(path);
    std::vector<std::uint8_t> random(16384);
    std::mt19937 generator(1234);
    for (auto& b : random)
        b = static_cast<std::uint8_t>(generator());
    const std::string text = "this is a memo about audio, not audio";
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"random", random},
        {"text", {text.begin(), text.end()}},
        // The index is in front: cut inside it, the samples cannot be found.
        {"an m4a cut inside its index", {file.begin(), file.begin() + 200}},
        {"wav header without samples", test::wavBytes(44100, 1, {})},
    };
    for (const auto& c : cases) {
        auto decoded = decodeAudio(c.bytes);
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_FALSE(decoded.error().empty()) << c.name;
    }
    // Cut after the index, a file decodes up to the cut (a copy that broke off, say).
    auto half = decodeAudio(std::span(file.data(), file.size() / 2));
    ASSERT_TRUE(half) << half.error();
    EXPECT_GT(half->seconds, 1.0); // a tone's packets are not all the same size
    EXPECT_LT(half->seconds, 2.0);
}

TEST(Decode, WavAtAnotherRateAndLayoutIsResampledToMono) {
    // 1.5 s of stereo at 22050 Hz with the same 1 kHz tone in both channels.
    constexpr int kRate = 22050;
    std::vector<std::int16_t> interleaved;
    for (int i = 0; i < kRate * 3 / 2; ++i) {
        const auto v = static_cast<std::int16_t>(
            std::lround(8000 * std::sin(2 * std::numbers::pi * 1000.0 * i / kRate)));
        interleaved.push_back(v);
        interleaved.push_back(v);
    }
    auto decoded = decodeAudio(test::wavBytes(kRate, 2, interleaved));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_NEAR(static_cast<double>(decoded->pcm.samples.size()), 1.5 * kSampleRate, 64);
    EXPECT_NEAR(decoded->seconds, 1.5, 0.002);
    const auto& samples = decoded->pcm.samples;
    EXPECT_NEAR(cycles(samples), 1500, 2); // still 1 kHz
    // Both channels carry the same tone, so the mono mix keeps its level.
    EXPECT_NEAR(rmsDb(samples, 100, samples.size() - 100),
                20 * std::log10(8000 / 32768.0 / std::sqrt(2.0)), 0.1);
}

TEST(Decode, MonoWavAtTheEngineRateIsExact) {
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 1000; ++i)
        ramp.push_back(static_cast<std::int16_t>(i * 30 - 15000));
    auto decoded = decodeAudio(test::wavBytes(kSampleRate, 1, ramp));
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_EQ(decoded->pcm.samples.size(), ramp.size());
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(decoded->pcm.samples[i], ramp[i] / 32768.0f) << i;
}

TEST(Decode, MissingFileErrorNamesIt) {
    auto decoded = decodeAudioFile("/nonexistent/folder/memo.m4a");
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().find("/nonexistent/folder/memo.m4a"), std::string::npos);
}

} // namespace
} // namespace audio
