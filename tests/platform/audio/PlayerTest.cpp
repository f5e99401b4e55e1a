/*
 * Plays a real memo through the player and compares the player's own state with what the sink
 * recorded. SetUp records three seconds of tone to a file, and the tests load its bytes into a
 * player. Time moves on through runFor(), so positions and stop times can be foretold. Pausing,
 * releasing and running out each leave a different trace in the sink, while unusable bytes must
 * give an error and no player.
 */
#include "AudioClassesSupport.h"
#include "AudioTestSupport.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/engine/ToneSource.h"

#include <random>

namespace audio::test {
namespace {

class PlayerTest : public AudioClassesTest {
protected:
    static constexpr const char* kMemo = "/var/mobile/Library/memo.m4a";

    // A 3 s memo of a tone, recorded as the add-on records one; the log starts empty.
    void SetUp() override {
        mic().setSource(std::make_unique<ToneSource>(440.0, -20.0), "tone");
        Ref<AVAudioRecorder> r = recorderAt(kMemo);
        recordFor(r, 3.0);
        r->stop();
        mic().setSource(nullptr, "silence");
    }

    // Uses EXPECT because a fatal ASSERT needs a function returning void; after a failure the
    // caller gets a null player.
    static Ref<AVAudioPlayer> memoPlayer() {
        Ref<NSData> data = NSData::dataWithContentsOfFile(kMemo);
        EXPECT_TRUE(data);
        Ref<NSError> error;
        Ref<AVAudioPlayer> p = AVAudioPlayer::initWithData(data, &error);
        EXPECT_TRUE(p) << (error ? error->description() : "no error");
        return p;
    }
};

TEST_F(PlayerTest, PlaysTheWholeFileToTheSink) {
    Ref<AVAudioPlayer> p = memoPlayer();
    EXPECT_NEAR(p->duration(), 3.0, 0.01);
    EXPECT_TRUE(p->prepareToPlay());
    EXPECT_FALSE(p->isPlaying());
    // Compared exactly with the sink's start time below, so nothing may advance the clock between
    // here and play().
    const double start = now();
    ASSERT_TRUE(p->play());
    EXPECT_TRUE(p->isPlaying());

    ASSERT_EQ(sink().playbacks().size(), 1u);
    const PlaybackRecord& rec = sink().playbacks()[0];
    // The label is the path the data was read from, although the player was handed only the data
    // object.
    EXPECT_EQ(rec.what, kMemo);
    EXPECT_EQ(rec.startTime, start);
    EXPECT_DOUBLE_EQ(rec.duration, p->duration());

    runFor(1.0);
    EXPECT_NEAR(p->currentTime(), 1.0, 1e-4);
    EXPECT_TRUE(p->isPlaying());
    // 1.0 + 2.5 = 3.5 s, safely past the end at about 3.0 s.
    runFor(2.5);
    EXPECT_FALSE(p->isPlaying());
    p.reset(); // released after the end: nothing to stop
    EXPECT_FALSE(sink().playbacks()[0].stoppedEarly());
}

TEST_F(PlayerTest, ReleasingAPlayingPlayerStopsItThere) {
    Ref<AVAudioPlayer> p = memoPlayer();
    ASSERT_TRUE(p->play());
    runFor(1.25);
    // Read before the reset, because dropping the last reference is what stops the playback.
    const double releasedAt = now();
    p.reset();
    ASSERT_EQ(sink().playbacks().size(), 1u);
    const PlaybackRecord& rec = sink().playbacks()[0];
    ASSERT_TRUE(rec.stoppedEarly());
    EXPECT_EQ(*rec.stoppedAt, releasedAt);
    EXPECT_TRUE(sink().playingAt(releasedAt).empty());
}

TEST_F(PlayerTest, PauseKeepsThePositionAndPlayResumesFromIt) {
    Ref<AVAudioPlayer> p = memoPlayer();
    ASSERT_TRUE(p->play());
    runFor(1.0);
    p->pause();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_NEAR(p->currentTime(), 1.0, 1e-4);
    // Longer than the whole memo, so a position that ran on during the pause would be noticed.
    runFor(10.0);
    ASSERT_TRUE(p->play());
    // Resuming is a second playback in the sink, about 2 s long, and the first one stays marked as
    // stopped.
    ASSERT_EQ(sink().playbacks().size(), 2u);
    EXPECT_TRUE(sink().playbacks()[0].stoppedEarly());
    EXPECT_NEAR(sink().playbacks()[1].duration, p->duration() - 1.0, 1e-4);
    // Played to the end, the next play starts over.
    runFor(2.5);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->currentTime(), 0.0);
    ASSERT_TRUE(p->play());
    EXPECT_DOUBLE_EQ(sink().playbacks()[2].duration, p->duration());
}

TEST_F(PlayerTest, BytesThatAreNotAudioGiveNoPlayer) {
    Ref<NSData> memo = NSData::dataWithContentsOfFile(kMemo);
    ASSERT_TRUE(memo);
    // The fixed seed gives the same noise bytes on every run.
    std::mt19937 random(5);
    std::vector<std::uint8_t> noise(4096);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    const std::pair<const char*, Ref<NSData>> cases[] = {
        {"empty", make<NSData>()},
        {"random", make<NSData>(noise)},
        // The index is at the front of a finished memo: cut inside it, nothing plays (cut after
        // it, the audio up to the cut does).
        {"truncated", NSData::dataWithBytes(memo->bytes(), 200)},
        {"null", nullptr},
    };
    for (const auto& [what, data] : cases) {
        // Fresh for each case, so an error left by an earlier one cannot satisfy the check.
        Ref<NSError> error;
        EXPECT_FALSE(AVAudioPlayer::initWithData(data, &error)) << what;
        ASSERT_TRUE(error) << what;
        EXPECT_EQ(error->domain(), NSOSStatusErrorDomain) << what;
    }
    // Bytes from memory are labelled by their size.
    Ref<AVAudioPlayer> p =
        AVAudioPlayer::initWithData(NSData::dataWithBytes(memo->bytes(), memo->length()), nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->playbackLabel(), "<" + std::to_string(memo->length()) + " bytes>");
}

} // namespace
} // namespace audio::test
