/*
 * Checks the generated audio sources by pulling samples from them and comparing these with a
 * second instance or with values worked out by hand. The parameterised tests build fresh sources
 * from each factory, since reading or skipping moves a source forward, and require that slicing
 * and skipping leave the sample sequence unchanged. The remaining tests take one source at a time
 * and pin its level, frequency, clipping, seeding or step boundaries.
 */
#include "AudioTestSupport.h"

#include "platform/audio/engine/LevelScriptSource.h"
#include "platform/audio/engine/NoiseSource.h"
#include "platform/audio/engine/Pcm.h"
#include "platform/audio/engine/ToneSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace audio {
namespace {

using test::pull;

// Takes the mean square, so the factor is 10 and no root is needed: a constant 0.1 has mean square
// 0.01 and gives -20 dB. The samples must not be empty, as the mean would be 0/0, and silence
// gives minus infinity.
double rmsDb(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return 10 * std::log10(sum / static_cast<double>(samples.size()));
}

// Reads n samples in slices of uneven sizes, as a recorder driven by a jittery clock would.
std::vector<float> pullSliced(InputSource& source, std::size_t n) {
    static const std::size_t slices[] = {1, 7, 882, 333, 1024, 2};
    std::vector<float> samples;
    for (std::size_t i = 0; samples.size() < n; ++i) {
        // The last slice is cut to what is still missing. For 20000 samples, eight rounds of 2249
        // give 17992, four more slices give 19215, and the slice of 1024 shrinks to 785.
        const std::size_t want = std::min(slices[i % 6], n - samples.size());
        const std::vector<float> part = pull(source, want);
        EXPECT_EQ(part.size(), want);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}

// Every synthetic source must give the same samples however the reads are sliced.
using SourceFactory = std::unique_ptr<InputSource> (*)();
// The parameter is a factory rather than a source, so that a test can make two equal sources with
// separate positions.
class SliceIndependence : public testing::TestWithParam<SourceFactory> {};

TEST_P(SliceIndependence, SlicedReadsMatchOneRead) {
    auto whole = GetParam()();
    auto sliced = GetParam()();
    EXPECT_EQ(pull(*whole, 20000), pullSliced(*sliced, 20000));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SliceIndependence,
    testing::Values(
        []() -> std::unique_ptr<InputSource> { return std::make_unique<ToneSource>(997.0, -12); },
        []() -> std::unique_ptr<InputSource> { return std::make_unique<NoiseSource>(-20, 7); },
        []() -> std::unique_ptr<InputSource> {
            // The steps last 0.25 s, or 11025 samples, so a read of 20000 also covers the silence
            // after the script's end.
            return std::make_unique<LevelScriptSource>(
                std::vector<LevelStep>{{0.1, -30}, {0.05, -3}, {0.1, -50}});
        }));

// Skipping n samples leaves a source where reading them would have, however large n is: the
// tone within float rounding of its phase, the others sample for sample.
TEST_P(SliceIndependence, SkippingLandsWhereReadingWould) {
    // For the level script, 4097 stops 313 samples before the first step ends at 4410, so the 5000
    // samples compared next cross two step changes; 441'000 lands far past its end.
    for (const std::uint64_t n : {std::uint64_t{1}, std::uint64_t{4097}, std::uint64_t{441'000}}) {
        auto skipped = GetParam()();
        auto read = GetParam()();
        skipped->skip(n);
        (void)pull(*read, static_cast<std::size_t>(n));
        const std::vector<float> a = pull(*skipped, 5000), b = pull(*read, 5000);
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-4) << "after " << n << ", sample " << i;
    }
}

TEST(ToneSource, StaysATuneAfterAYearSkipped) {
    ToneSource tone(441.0, -20.0); // a whole number of periods a second: 100 samples each
    // The count, 1,390,737,600,000 samples, needs 64 bits, so the product starts from a 64-bit
    // factor. It is a multiple of the 100-sample period, which is why a fresh tone is the right
    // thing to compare with.
    tone.skip(std::uint64_t{365} * 86400 * kSampleRate);
    std::vector<float> fresh = pull(*std::make_unique<ToneSource>(441.0, -20.0), 1000);
    std::vector<float> later = pull(tone, 1000);
    for (std::size_t i = 0; i < later.size(); ++i)
        ASSERT_NEAR(later[i], fresh[i], 1e-3) << i;
}

TEST(ToneSource, HasTheRequestedFrequencyAndPeak) {
    ToneSource tone(441.0, -20.0);
    const std::vector<float> second = pull(tone, kSampleRate);
    int upwardCrossings = 0;
    for (std::size_t i = 1; i < second.size(); ++i)
        upwardCrossings += second[i - 1] < 0 && second[i] >= 0;
    // A period that begins on the very first sample has no sample before it to cross from, so the
    // count may be one short.
    EXPECT_NEAR(upwardCrossings, 441, 1);
    const float peak = *std::max_element(second.begin(), second.end());
    // The level given is RMS: -20 dB is 0.1, and a sine peaks √2 higher, near 0.1414. At 100
    // samples a period some sample lies within 1.8° of the crest, which keeps the error below
    // 1e-4.
    EXPECT_NEAR(peak, 0.1 * std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(rmsDb(second), -20.0, 0.01);
}

TEST(ToneSource, LouderThanFullScaleIsClipped) {
    // An RMS of 6 dB is about 1.995, so the unclipped sine would peak near 2.82 and both limits
    // must be reached exactly.
    ToneSource tone(440.0, 6.0);
    const std::vector<float> samples = pull(tone, 4410);
    EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 1.0f);
    EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), -1.0f);
}

TEST(NoiseSource, RmsMatchesAndSeedDecides) {
    NoiseSource a(-20.0, 42), b(-20.0, 42), c(-20.0, 43);
    const std::vector<float> first = pull(a, kSampleRate);
    EXPECT_NEAR(rmsDb(first), -20.0, 0.1);
    EXPECT_EQ(first, pull(b, kSampleRate));
    EXPECT_NE(first, pull(c, kSampleRate));
    // Uniform noise at -20 dB RMS stays within ±0.1·√3.
    for (float s : first)
        ASSERT_LE(std::fabs(s), 0.1f * std::sqrt(3.0f) + 1e-6f);
}

TEST(LevelScriptSource, StepsChangeAtRoundedSampleCounts) {
    // Step ends: round(0.0123·44100) = 542 and round(0.0579·44100) = 2553.
    LevelScriptSource script({{0.0123, -6.0}, {0.0456, -12.0}});
    const std::vector<float> samples = pull(script, 3000);
    const float a = static_cast<float>(dbfsToAmplitude(-6.0));
    const float b = static_cast<float>(dbfsToAmplitude(-12.0));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Past the last step the script gives zeros. The levels are compared exactly because the
        // expected values go through the same conversion to float.
        const float magnitude = i < 542 ? a : i < 2553 ? b : 0.0f;
        ASSERT_EQ(std::fabs(samples[i]), magnitude) << "sample " << i;
        if (magnitude > 0) {
            // The sign flips at every sample, positive at even indexes, so the magnitude alone
            // shows the level.
            ASSERT_EQ(samples[i] > 0, i % 2 == 0) << "sample " << i;
        }
    }
}

TEST(LevelScriptSource, LongScriptsDoNotDrift) {
    // 1000 steps of 441.441 samples: rounding each step would end the script 441 samples early.
    std::vector<LevelStep> steps(1000, LevelStep{0.01001, -20.0});
    steps.push_back({1.0, -40.0});
    LevelScriptSource script(steps);
    // Leaves the script at index 441440, the last sample of the thousand steps, so the two samples
    // pulled next straddle the change to -40 dB. An end at 441000 would make the first of them too
    // quiet.
    std::vector<float> skip(441441 - 1);
    script.read(skip.data(), skip.size());
    const std::vector<float> edge = pull(script, 2);
    EXPECT_FLOAT_EQ(std::fabs(edge[0]), static_cast<float>(dbfsToAmplitude(-20.0)));
    EXPECT_FLOAT_EQ(std::fabs(edge[1]), static_cast<float>(dbfsToAmplitude(-40.0)));
}

} // namespace
} // namespace audio
