/*
 * Checks what the shared audio device reports about live recorders and players, what its reset
 * undoes, and how the audio session keeps its settings. The first test feeds a tone through the
 * fixture's microphone, records and plays it, then reads the state back from
 * AudioDevice::shared(). Device and session are shared objects, so a setting made by one line
 * holds until a later line or a reset changes it.
 */
#include "AudioClassesSupport.h"

#include "platform/audio/engine/ToneSource.h"

namespace audio::test {
namespace {

using DeviceStateTest = AudioClassesTest;

TEST_F(DeviceStateTest, ListsLiveRecordersAndPlayersAndResetStopsThem) {
    mic().setSource(std::make_unique<ToneSource>(440.0, -20.0), "tone");
    Ref<AVAudioRecorder> memo = recorderAt("/var/mobile/Library/memo.m4a");
    Ref<AVAudioRecorder> meter = recorderAt("/var/mobile/Library/meter.m4a");
    recordFor(memo, 1.0);
    // Stopped before its file is loaded for the player below; the other recorder is left running
    // so that reset has something to stop.
    memo->stop();
    recordFor(meter, 0.5);
    { Ref<AVAudioRecorder> gone = recorderAt("/var/mobile/Library/gone.m4a"); }
    Ref<AVAudioPlayer> player = AVAudioPlayer::initWithData(
        NSData::dataWithContentsOfFile("/var/mobile/Library/memo.m4a"), nullptr);
    ASSERT_TRUE(player);
    player->play();

    auto recorders = AudioDevice::shared().recorders();
    // Two, not three: the recorder made in the inner scope lost its reference there. A stopped
    // recorder still counts, because the list follows lifetime and not recording.
    ASSERT_EQ(recorders.size(), 2u);
    EXPECT_EQ(recorders[0].path, "/var/mobile/Library/memo.m4a");
    EXPECT_FALSE(recorders[0].recording);
    EXPECT_EQ(recorders[1].path, "/var/mobile/Library/meter.m4a");
    EXPECT_TRUE(recorders[1].recording);
    EXPECT_TRUE(recorders[1].metering);
    EXPECT_DOUBLE_EQ(recorders[1].currentTime, 0.5);
    EXPECT_NEAR(recorders[1].averagePower, -20.0, 0.1);
    auto players = AudioDevice::shared().players();
    ASSERT_EQ(players.size(), 1u);
    // The player was given data, not a path, yet its entry names the file the data was read from.
    EXPECT_EQ(players[0].what, "/var/mobile/Library/memo.m4a");
    EXPECT_TRUE(players[0].playing);
    EXPECT_NEAR(players[0].duration, 1.0, 0.01);

    // Inactive is the starting state, so the session is activated first to give the last check
    // below something to prove.
    AVAudioSession::sharedInstance()->setActive(true, nullptr);
    AudioDevice::shared().reset();
    EXPECT_FALSE(meter->isRecording());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(sink().playbacks().back().stoppedEarly());
    EXPECT_EQ(mic().sourceDescription(), "silence");
    EXPECT_FALSE(AVAudioSession::sharedInstance()->isActive());
}

TEST_F(DeviceStateTest, SessionKeepsCategoryOptionsAndActivity) {
    AVAudioSession* session = AVAudioSession::sharedInstance();
    EXPECT_EQ(session, AVAudioSession::sharedInstance());
    EXPECT_EQ(session->category(), AVAudioSessionCategorySoloAmbient);
    EXPECT_FALSE(session->isActive());

    const std::uint64_t options =
        AVAudioSessionCategoryOptionMixWithOthers | AVAudioSessionCategoryOptionDefaultToSpeaker;
    Ref<NSError> error;
    // An equal string names the same category.
    EXPECT_TRUE(session->setCategory(make<NSString>("AVAudioSessionCategoryPlayAndRecord"), options,
                                     &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(session->category(), AVAudioSessionCategoryPlayAndRecord);
    EXPECT_EQ(session->categoryOptions(), options);

    EXPECT_FALSE(session->setCategory(make<NSString>("AVAudioSessionCategoryKaraoke"), 0, &error));
    ASSERT_TRUE(error);
    // A refused category leaves the one set before in place.
    EXPECT_EQ(session->category(), AVAudioSessionCategoryPlayAndRecord);
    EXPECT_FALSE(session->setCategory(nullptr, 0, nullptr));

    EXPECT_TRUE(session->setActive(true, nullptr));
    EXPECT_TRUE(session->isActive());
    session->reset();
    EXPECT_EQ(session->category(), AVAudioSessionCategorySoloAmbient);
    EXPECT_EQ(session->categoryOptions(), 0u);
    EXPECT_FALSE(session->isActive());
    // The session is immortal: the add-on's file-scope reference letting go cannot free it.
    { Ref<AVAudioSession> held = session; }
    EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategorySoloAmbient);
}

} // namespace
} // namespace audio::test
