/*
 * Feeds blocks of samples to a LevelMeter and compares its decibel readings with values worked out
 * by hand. Samples gather in a window until refresh() closes it and returns its average power,
 * held between -160 and 0 dB; peakDb() and averageDb() are read after that. Tone, silence and
 * scripted sources go through meterTicks, while the other tests feed their own blocks.
 */
#include "platform/audio/engine/LevelMeter.h"
#include "platform/audio/engine/LevelScriptSource.h"
#include "platform/audio/engine/SilenceSource.h"
#include "platform/audio/engine/ToneSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace audio {
namespace {

// One lock-screen frame of audio at 50 refreshes a second.
constexpr std::size_t kTick = 882;

// Feeds `ticks` frames from the source, refreshing after each, and returns the readings.
std::vector<double> meterTicks(InputSource& source, int ticks, LevelMeter& meter) {
    std::vector<double> readings;
    std::vector<float> block(kTick);
    for (int i = 0; i < ticks; ++i) {
        source.read(block.data(), kTick);
        meter.feed(block.data(), kTick);
        // One refresh for each block, so reading i covers block i alone.
        readings.push_back(meter.refresh());
    }
    return readings;
}

class ToneLevel : public testing::TestWithParam<double> {};

// A block holds 440 / 50 = 8.8 cycles, not a whole number, so the power varies slightly from block
// to block; the 0.1 dB allowance covers that.
TEST_P(ToneLevel, EveryTickReadsTheToneRms) {
    const double dbfs = GetParam();
    ToneSource tone(440.0, dbfs);
    LevelMeter meter;
    const std::vector<double> readings = meterTicks(tone, 100, meter);
    for (std::size_t i = 0; i < readings.size(); ++i)
        EXPECT_NEAR(readings[i], dbfs, 0.1) << "refresh " << i;
}

INSTANTIATE_TEST_SUITE_P(Levels, ToneLevel, testing::Values(-20.0, -6.0, -40.0));

struct WindowCase {
    const char* name;
    std::vector<float> samples;
    double averageDb;
    double tolerance;
};
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<float> fullScaleSine() {
    // One second holds exactly 1000 cycles, so the mean square is one half and the level 10 *
    // log10(0.5) = -3.0103 dB.
    std::vector<float> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 44100.0));
    return samples;
}

class MeterWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(MeterWindow, ReadsTheWindowPower) {
    LevelMeter meter;
    // In the NoSamples case the count is zero and data() may be null.
    meter.feed(GetParam().samples.data(), GetParam().samples.size());
    EXPECT_NEAR(meter.refresh(), GetParam().averageDb, GetParam().tolerance);
}

// A constant 0.5 gives 20 * log10(0.5) = -6.0206 dB. A constant 2.0 would give about +6 dB and is
// held at 0, and 1e-9 would give -180 dB and is held at -160. A tolerance of 0.0 asks for the
// exact limit.
INSTANTIATE_TEST_SUITE_P(
    Windows, MeterWindow,
    testing::Values(WindowCase{"FullScaleSine", fullScaleSine(), -3.0103, 0.01},
                    WindowCase{"NoSamples", {}, -160.0, 0.0},
                    WindowCase{"Zeros", std::vector<float>(882, 0.0f), -160.0, 0.0},
                    WindowCase{"HalfScaleDc", std::vector<float>(882, 0.5f), -6.0206, 1e-3},
                    WindowCase{"OverFullScaleClampsToZero", std::vector<float>(10, 2.0f), 0.0, 0.0},
                    WindowCase{"BelowFloorClamps", std::vector<float>(10, 1e-9f), -160.0, 0.0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LevelMeter, SilenceSourceReadsFloor) {
    SilenceSource silence;
    LevelMeter meter;
    for (double reading : meterTicks(silence, 5, meter))
        EXPECT_EQ(reading, -160.0);
}

TEST(LevelMeter, RefreshWithNothingNewReadsFloorAfterLoudWindow) {
    LevelMeter meter;
    const std::vector<float> loud(882, 0.5f);
    meter.feed(loud.data(), loud.size());
    EXPECT_NEAR(meter.refresh(), -6.02, 0.01);
    EXPECT_EQ(meter.refresh(), -160.0); // the window is only what came since the last refresh
}

TEST(LevelMeter, LevelScriptStepsShowRefreshByRefresh) {
    // Each step of 0.1 s is 4410 samples, exactly five blocks of 882, so the level changes between
    // two windows and not inside one. Twelve blocks run two past the end of the script, where the
    // floor is expected.
    LevelScriptSource script({{0.1, -30.0}, {0.1, -10.0}});
    LevelMeter meter;
    const std::vector<double> readings = meterTicks(script, 12, meter);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(readings[i], -30.0, 1e-3) << "refresh " << i;
    for (int i = 5; i < 10; ++i)
        EXPECT_NEAR(readings[i], -10.0, 1e-3) << "refresh " << i;
    EXPECT_EQ(readings[10], -160.0);
    EXPECT_EQ(readings[11], -160.0);
}

TEST(LevelMeter, PeakIsTheLoudestSampleOfTheWindow) {
    LevelMeter meter;
    std::vector<float> window(882, 0.01f);
    // Negative on purpose: the peak goes by size, not sign.
    window[500] = -0.5f;
    meter.feed(window.data(), window.size());
    meter.refresh();
    EXPECT_NEAR(meter.peakDb(), 20 * std::log10(0.5), 1e-4);
    // One loud sample hardly moves the mean: (881 * 0.0001 + 0.25) / 882 is about 0.00038, or -34
    // dB, against a peak of -6 dB.
    EXPECT_LT(meter.averageDb(), meter.peakDb());
}

TEST(LevelMeter, DisabledMeterReadsFloorAndDropsItsWindow) {
    LevelMeter meter;
    const std::vector<float> loud(882, 0.5f);
    meter.feed(loud.data(), loud.size());
    meter.setEnabled(false);
    // The same samples read -6.02 dB on an enabled meter; here they must not count.
    meter.feed(loud.data(), loud.size());
    EXPECT_EQ(meter.refresh(), -160.0);
    meter.setEnabled(true);
    EXPECT_EQ(meter.refresh(), -160.0); // the window from before disabling is gone
    meter.feed(loud.data(), loud.size());
    EXPECT_NEAR(meter.refresh(), -6.02, 0.01);
}

} // namespace
} // namespace audio
