/*
 * Checks that a file-backed input source delivers exactly the decoded samples, whether it plays
 * once, loops or skips ahead, and gives silence when the file cannot be decoded. The fixture
 * writes a short WAV whose samples can be computed from their index, so the tests compare for
 * exact equality. Problems arrive through a callback that collects the messages, which lets a test
 * count them.
 */
#include "AudioTestSupport.h"

#include "platform/audio/engine/FileSource.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

class FileSourceTest : public testing::Test {
protected:
    void SetUp() override {
        // Values climb from -15000 to 14970 in steps of 30, so no two samples are equal and a read
        // that is off by one sample fails.
        for (int i = 0; i < 1000; ++i)
            ramp.push_back(static_cast<std::int16_t>(i * 30 - 15000));
        test::writeBytes(rampPath, test::wavBytes(kSampleRate, 1, ramp));
    }

    // The index wraps as a looping source does: rampAt(1331) is ramp[331], or -5070 / 32768.
    // Dividing a 16-bit value by a power of two is exact in float.
    float rampAt(std::size_t i) const { return ramp[i % ramp.size()] / 32768.0f; }

    test::TempFolder folder;
    // Must stay below folder, since members initialise in declaration order and this one calls it.
    std::string rampPath = folder.file("ramp.wav");
    std::vector<std::int16_t> ramp;
    std::vector<std::string> reports;
    FileSource::Reporter report = [this](const std::string& m) { reports.push_back(m); };
};

TEST_F(FileSourceTest, PlaysOnceThenSilence) {
    FileSource source(rampPath, false, report);
    ASSERT_TRUE(source.usable()) << source.problem();
    const std::vector<float> samples = test::pull(source, 2500);
    ASSERT_EQ(samples.size(), 2500u);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], i < 1000 ? rampAt(i) : 0.0f) << i;
    EXPECT_TRUE(source.atEnd());
    EXPECT_TRUE(reports.empty());
}

TEST_F(FileSourceTest, LoopsBackToTheStart) {
    FileSource source(rampPath, true, report);
    std::vector<float> samples;
    for (int read = 0; read < 9; ++read) { // 9 × 333 crosses the loop point twice mid-read
        const std::vector<float> part = test::pull(source, 333);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], rampAt(i)) << i;
    EXPECT_FALSE(source.atEnd());
}

// Skipping lands where reading would have: inside the file, past a loop point (however many
// times round), and past the end of a file played once.
TEST_F(FileSourceTest, SkippingLandsWhereReadingWould) {
    struct Case {
        bool loop;
        std::uint64_t skip;
    };
    // Skipping 1000 lands exactly on the loop point, and 7'000'000'123 does not fit in 32 bits and
    // leaves 123 after whole rounds.
    const Case cases[] = {
        {true, 250}, {true, 1000}, {true, 7'000'000'123}, {false, 400}, {false, 5000}};
    for (const Case& c : cases) {
        FileSource skipped(rampPath, c.loop, report);
        skipped.skip(c.skip);
        // Asked before anything is pulled, so the skip alone must bring a play-once source to its
        // end.
        EXPECT_EQ(skipped.atEnd(), !c.loop && c.skip >= 1000) << c.skip;
        const std::vector<float> after = test::pull(skipped, 600);
        for (std::size_t i = 0; i < after.size(); ++i) {
            const float expected = !c.loop && c.skip + i >= 1000 ? 0.0f : rampAt(c.skip + i);
            ASSERT_EQ(after[i], expected) << c.skip << " + " << i;
        }
    }
}

TEST_F(FileSourceTest, UndecodableFilesAreReportedOnceAndGiveSilence) {
    test::writeBytes(folder.file("garbage.m4a"), std::vector<std::uint8_t>(5000, 0x5a));
    test::writeBytes(folder.file("empty.m4a"), {});
    for (const std::string& path :
         {folder.file("garbage.m4a"), folder.file("empty.m4a"), folder.file("missing.m4a")}) {
        for (bool loop : {false, true}) {
            reports.clear();
            FileSource source(path, loop, report);
            // Repeated reads must stay silent without adding a second report.
            for (int i = 0; i < 3; ++i) {
                const std::vector<float> samples = test::pull(source, 882);
                ASSERT_EQ(samples, std::vector<float>(882, 0.0f)) << path;
            }
            ASSERT_EQ(reports.size(), 1u) << path;
            EXPECT_NE(reports[0].find(path), std::string::npos) << reports[0];
            EXPECT_EQ(reports[0], source.problem());
            EXPECT_FALSE(source.usable());
        }
    }
}

} // namespace
} // namespace audio
