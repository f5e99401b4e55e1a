/*
 * Checks the bookkeeping of a sink: start() files a playback under an id, stop() may cut it short,
 * and playingAt() and find() answer from what was filed. The tests pass in all times themselves,
 * so there is no clock to wait for and the time limits can be checked right at their edges.
 */
#include "platform/audio/engine/NullSink.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

// A constant signal will do, as the sink derives the duration from the sample count: 2.0 s is
// 88200 samples.
PcmBuffer seconds(double s) {
    return PcmBuffer{std::vector<float>(secondsToSamples(s), 0.25f)};
}

TEST(NullSink, RecordsStartDurationAndWhatIsPlaying) {
    NullSink sink;
    const PlaybackId id = sink.start(seconds(2.0), "memo.m4a", 1.0);
    ASSERT_EQ(sink.playbacks().size(), 1u);
    const PlaybackRecord& record = sink.playbacks()[0];
    EXPECT_EQ(record.id, id);
    EXPECT_EQ(record.what, "memo.m4a");
    EXPECT_EQ(record.startTime, 1.0);
    EXPECT_DOUBLE_EQ(record.duration, 2.0);
    EXPECT_FALSE(record.stoppedEarly());

    // A playback covers its start but not its end: 1.0 + 2.0 puts 2.99 inside and 3.0 outside.
    EXPECT_TRUE(sink.playingAt(0.99).empty());
    EXPECT_EQ(sink.playingAt(1.0).size(), 1u);
    EXPECT_EQ(sink.playingAt(2.99).size(), 1u);
    EXPECT_TRUE(sink.playingAt(3.0).empty()); // ran out on its own
    EXPECT_FALSE(sink.stop(id, 3.5));         // stopping after the end is not an early stop
    EXPECT_FALSE(sink.playbacks()[0].stoppedEarly());
}

TEST(NullSink, EarlyStopIsRecordedOnce) {
    NullSink sink;
    const PlaybackId id = sink.start(seconds(2.0), "a", 10.0);
    EXPECT_TRUE(sink.stop(id, 10.5));
    // The late second stop is refused and must not overwrite the first stop time, 10.5.
    EXPECT_FALSE(sink.stop(id, 11.0));
    const PlaybackRecord* record = sink.find(id);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->stoppedEarly());
    EXPECT_EQ(*record->stoppedAt, 10.5);
    EXPECT_EQ(sink.playingAt(10.4).size(), 1u);
    EXPECT_TRUE(sink.playingAt(10.5).empty());
}

TEST(NullSink, OverlappingPlaybacksAndUnknownIds) {
    NullSink sink;
    const PlaybackId a = sink.start(seconds(1.0), "a", 0.0);
    const PlaybackId b = sink.start(seconds(1.0), "b", 0.5);
    EXPECT_NE(a, b);
    const auto both = sink.playingAt(0.75);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].what, "a");
    EXPECT_EQ(both[1].what, "b");
    // Ids the sink has not handed out are refused without touching a or b.
    EXPECT_FALSE(sink.stop(0, 0.6));
    EXPECT_FALSE(sink.stop(99, 0.6));
    EXPECT_EQ(sink.find(99), nullptr);
    // A stop dated before the start counts at the start: the playback was never heard.
    const PlaybackId c = sink.start(seconds(1.0), "c", 5.0);
    EXPECT_TRUE(sink.stop(c, 4.0));
    EXPECT_EQ(*sink.find(c)->stoppedAt, 5.0);
    EXPECT_TRUE(sink.playingAt(5.0).empty());
}

} // namespace
} // namespace audio
