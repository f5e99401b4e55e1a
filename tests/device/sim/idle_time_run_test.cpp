// Time without work is free: the microphone makes samples only for what someone listens to, so a
// clock set a year ahead after `mic` costs no samples for the gap. The samples are counted (the
// dump's microphone), not timed.
#include "tests/device/sim/SimRun.h"

#include <gtest/gtest.h>

using simtest::SimRun;

TEST(IdleTime, AClockAYearAheadAfterMicMakesNoSamplesForTheGap) {
    SimRun sim;
    // The year passes before the boot, with nobody listening; then the lit lock screen meters for
    // two seconds and goes dark (autolock 1 s) for a day.
    const auto r = sim.run("clock 2026-01-01T00:00:00Z\nmic tone 440 -20\n"
                           "clock 2027-01-01T00:00:00Z\nautolock 1\nboot\nwait 2s\ndump DUMP\n"
                           "wait 86400s\ndump " + sim.dumpPath("day.json") + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const double year = 365.0 * 86400 * 44100;
    const auto lit = sim.dump()["microphone"];
    EXPECT_GE(lit["samplesPulled"].get<double>(), year) << "the timeline covers the year";
    // What the metering recorder heard while the screen was lit, and nothing of the year.
    EXPECT_GT(lit["samplesMade"].get<double>(), 0.5 * 44100);
    EXPECT_LE(lit["samplesMade"].get<double>(), 2.1 * 44100);
    const auto day = sim.dump("day.json");
    EXPECT_EQ(day["display"], "off");
    EXPECT_GE(day["microphone"]["samplesPulled"].get<double>(), year + 86400.0 * 44100);
    EXPECT_EQ(day["microphone"]["samplesMade"], lit["samplesMade"]) << "the dark day made none";
}
