#include "AudioClassesSupport.h"
#include "AudioTestSupport.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/engine/BackgroundEncoder.h"
#include "platform/audio/engine/Decoder.h"
#include "platform/audio/engine/LevelScriptSource.h"
#include "platform/audio/engine/NoiseSource.h"
#include "platform/audio/engine/ToneSource.h"
#include "platform/audio/RecorderSettings.h"
#include "platform/foundation/SimulatedDisk.h"

#include <cmath>
#include <filesystem>
#include <vector>

namespace audio::test {
namespace {

class RecorderTest : public AudioClassesTest {
protected:
    // The average power after each tick's refresh, for `seconds` of recording.
    std::vector<float> meterTicks(AVAudioRecorder* r, double seconds, bool metering = true) {
        // With the 0.02 s tick, 1.0 s of recording gives 50 readings. The recorder is still
        // recording on return, so the caller can read its peak and has to stop it.
        std::vector<float> readings;
        r->setMeteringEnabled(metering);
        EXPECT_TRUE(r->record());
        // The callback refers to local variables, which works because the ticker is declared after
        // them and is destroyed first.
        Ticker tick(kTick, [&] {
            r->updateMeters();
            readings.push_back(r->averagePowerForChannel(0));
        });
        runFor(seconds);
        return readings;
    }
};

// RecorderTest already brings in the test base class, so the level is added through
// WithParamInterface; TestWithParam would bring in that base a second time.
class ToneMeterTest : public RecorderTest, public testing::WithParamInterface<double> {};

TEST_P(ToneMeterTest, EveryTickAfterTheFirstReadsTheTonesLevel) {
    const double level = GetParam();
    mic().setSource(std::make_unique<ToneSource>(440.0, level), "tone");
    Ref<AVAudioRecorder> r = recorderAt("/var/mobile/Library/meter.m4a");
    const auto readings = meterTicks(r, 1.0);
    ASSERT_EQ(readings.size(), 50u);
    // A tick is 882 samples, or 8.8 periods of 440 Hz, so the measured power shifts with the phase
    // by up to about 0.07 dB. The tolerance of 0.1 leaves room for that.
    for (std::size_t i = 1; i < readings.size(); ++i)
        EXPECT_NEAR(readings[i], level, 0.1) << "tick " << i;
    // A sine's peak is √2 above its RMS.
    EXPECT_NEAR(r->peakPowerForChannel(0), level + 3.01, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Levels, ToneMeterTest, testing::Values(-20.0, -6.0, -40.0));

TEST_F(RecorderTest, SilenceMeteringOffAndIdleRecordersRead160) {
    // Silence, metered.
    Ref<AVAudioRecorder> quiet = recorderAt("/var/mobile/Library/quiet.m4a");
    // Silence has no finite level in decibels, so the meter gives its floor of -160, which can be
    // compared exactly.
    for (float db : meterTicks(quiet, 0.2))
        EXPECT_EQ(db, -160.0f);
    quiet->stop();

    mic().setSource(std::make_unique<ToneSource>(440.0, -20.0), "tone");
    // A tone with metering off.
    Ref<AVAudioRecorder> off = recorderAt("/var/mobile/Library/off.m4a");
    // updateMeters() is still called at every tick here; with metering off, the refresh must leave
    // the reading at the floor although the tone is audible.
    for (float db : meterTicks(off, 0.2, false))
        EXPECT_EQ(db, -160.0f);
    off->stop();

    // A tone, metered, but the recorder is not recording.
    Ref<AVAudioRecorder> idle = recorderAt("/var/mobile/Library/idle.m4a");
    idle->setMeteringEnabled(true);
    // Time passes with the tone on, so there was sound to hear; only the missing record() keeps
    // the meter at the floor.
    runFor(0.2);
    idle->updateMeters();
    EXPECT_EQ(idle->averagePowerForChannel(0), -160.0f);
    EXPECT_EQ(idle->peakPowerForChannel(0), -160.0f);
}

TEST_F(RecorderTest, LevelScriptStepsShowTickByTick) {
    // Steps of five ticks each, set and recorded from the same instant.
    mic().setSource(std::make_unique<LevelScriptSource>(
                        std::vector<LevelStep>{{0.1, -30.0}, {0.1, -10.0}, {0.1, -50.0}}),
                    "script");
    Ref<AVAudioRecorder> r = recorderAt("/var/mobile/Library/script.m4a");
    const auto readings = meterTicks(r, 0.4);
    ASSERT_EQ(readings.size(), 20u);
    // The script ends after 0.3 s, so the fourth group of five ticks reads silence.
    const double expected[] = {-30, -10, -50, -160};
    // Ticks 0 to 4 belong to the first step, 5 to 9 to the second, and so on. The samples of a
    // step all have the same magnitude, so phase plays no part and the tolerance can be ten times
    // tighter than for a tone.
    for (std::size_t i = 0; i < readings.size(); ++i)
        EXPECT_NEAR(readings[i], expected[i / 5], 0.01) << "tick " << i;
}

TEST_F(RecorderTest, ChannelsBeyondTheFilesReadTheFloor) {
    mic().setSource(std::make_unique<ToneSource>(440.0, -20.0), "tone");
    // Copies the settings so that the channel count is the only difference between the two
    // recorders.
    Ref<NSMutableDictionary> stereo = make<NSMutableDictionary>(*lockScreenSettings());
    stereo->setObject(NSNumber::numberWithInteger(2), AVNumberOfChannelsKey);
    Ref<AVAudioRecorder> mono = recorderAt("/var/mobile/Library/mono.m4a");
    Ref<AVAudioRecorder> two = recorderAt("/var/mobile/Library/stereo.m4a", stereo);
    mono->setMeteringEnabled(true);
    two->setMeteringEnabled(true);
    ASSERT_TRUE(mono->record());
    ASSERT_TRUE(two->record());
    runFor(0.1);
    mono->updateMeters();
    two->updateMeters();
    EXPECT_NEAR(mono->averagePowerForChannel(0), -20.0, 0.1);
    EXPECT_EQ(mono->averagePowerForChannel(1), -160.0f);
    // The microphone delivers a single stream of samples, and the second channel of a stereo file
    // shows the same level as the first.
    EXPECT_NEAR(two->averagePowerForChannel(1), -20.0, 0.1);
    EXPECT_EQ(two->averagePowerForChannel(2), -160.0f);
}

TEST_F(RecorderTest, TwoRecordersAtOnceHearTheSameSamples) {
    // Noise differs from one stretch to the next, so a lost or shifted block would change the
    // reading; a steady tone could hide it.
    mic().setSource(std::make_unique<NoiseSource>(-25.0, 7), "noise");
    Ref<AVAudioRecorder> a = recorderAt("/var/mobile/Library/a.m4a");
    Ref<AVAudioRecorder> b = recorderAt("/var/mobile/Library/b.m4a");
    a->setMeteringEnabled(true);
    b->setMeteringEnabled(true);
    ASSERT_TRUE(a->record());
    ASSERT_TRUE(b->record());
    int ticks = 0;
    Ticker tick(kTick, [&] {
        // Refreshing one first must not take samples from the other.
        a->updateMeters();
        b->updateMeters();
        // Exact equality is right here, because equal samples go through equal arithmetic in both
        // recorders.
        EXPECT_EQ(a->averagePowerForChannel(0), b->averagePowerForChannel(0)) << "tick " << ticks;
        EXPECT_EQ(a->peakPowerForChannel(0), b->peakPowerForChannel(0)) << "tick " << ticks;
        // Keeps the test from passing with both meters stuck at the floor of -160.
        EXPECT_GT(a->averagePowerForChannel(0), -26.0f);
        ++ticks;
    });
    runFor(0.5);
    // 0.5 s at 0.02 s a tick; shows that the checks in the callback really ran.
    EXPECT_EQ(ticks, 25);
    EXPECT_DOUBLE_EQ(a->currentTime(), b->currentTime());
}

TEST_F(RecorderTest, ThreeSecondsOfToneBecomeAPlayableM4aAtTheSourceLevel) {
    mic().setSource(std::make_unique<ToneSource>(440.0, -20.0), "tone 440 Hz");
    const std::string phone = "/var/mobile/Library/tone.m4a";
    Ref<AVAudioRecorder> r = recorderAt(phone);
    EXPECT_TRUE(std::filesystem::exists(host(phone))) << "the file is created at init";
    EXPECT_TRUE(r->prepareToRecord());
    EXPECT_FALSE(r->isRecording());
    EXPECT_EQ(r->url()->pathText(), phone);

    recordFor(r, 3.0);
    EXPECT_TRUE(r->isRecording());
    // The position counts recorded time while running, and goes back to zero once stopped.
    EXPECT_DOUBLE_EQ(r->currentTime(), 3.0);
    r->stop();
    EXPECT_FALSE(r->isRecording());
    EXPECT_EQ(r->currentTime(), 0.0);
    r->stop(); // a second stop changes nothing

    auto info = probe(host(phone));
    EXPECT_EQ(info["codec_name"], "aac");
    EXPECT_EQ(info["channels"], "1");
    EXPECT_EQ(info["sample_rate"], "44100");
    // std::stod throws on text that is not a number, so the entry must be known to exist before it
    // is converted.
    ASSERT_TRUE(info.count("duration"));
    // AAC is coded in frames of 1024 samples, about 23 ms each, so the length need not match to
    // the sample.
    EXPECT_NEAR(std::stod(info["duration"]), 3.0, 0.05);
    EXPECT_NEAR(measureRmsDb(host(phone)), -20.0, 0.5);

    // Recording again to the same URL replaces the file.
    runFor(5.0);
    // A result of 1.0 s proves that neither the old three seconds nor the five second pause got
    // into the new file.
    recordFor(r, 1.0);
    r->stop();
    info = probe(host(phone));
    ASSERT_TRUE(info.count("duration"));
    EXPECT_NEAR(std::stod(info["duration"]), 1.0, 0.05);
}

TEST_F(RecorderTest, ReleasingARecordingRecorderFinishesItsFile) {
    mic().setSource(std::make_unique<ToneSource>(440.0, -20.0), "tone");
    const std::string phone = "/var/mobile/Library/dropped.m4a";
    Ref<AVAudioRecorder> r = recorderAt(phone);
    ASSERT_TRUE(r->record());
    runFor(1.5); // no meter refreshes: the recorder takes its samples when it stops
    // Dropping the last reference has to do what stop() does: take the waiting 1.5 s and complete
    // the file before the probe opens it.
    r.reset();
    auto info = probe(host(phone));
    ASSERT_TRUE(info.count("duration"));
    EXPECT_NEAR(std::stod(info["duration"]), 1.5, 0.05);
}

TEST_F(RecorderTest, AnIdleRecorderReleasedLaterLeavesANewerFileAlone) {
    // The lock screen makes a fresh recorder on the same path at every display-on.
    mic().setSource(std::make_unique<ToneSource>(440.0, -20.0), "tone");
    const std::string phone = "/var/mobile/Library/meter.m4a";
    // Creating a recorder already creates its file, so both of these have touched the same path
    // before either records.
    Ref<AVAudioRecorder> idle = recorderAt(phone);
    Ref<AVAudioRecorder> fresh = recorderAt(phone);
    recordFor(fresh, 1.0);
    fresh->stop();
    // This recorder never recorded, so its release must not truncate, finish or delete what the
    // other one wrote meanwhile.
    idle.reset();
    auto info = probe(host(phone));
    ASSERT_TRUE(info.count("duration"));
    EXPECT_NEAR(std::stod(info["duration"]), 1.0, 0.05);
}

// The lock screen makes a recorder at every display-on: one after the other they share one
// encoding worker, and each file holds its own recording and nothing of the one before.
TEST_F(RecorderTest, RecordersOneAfterAnotherShareAWorkerAndKeepTheirOwnSound) {
    const std::string phone = "/var/mobile/Library/Ondaline/sound1.m4a";
    std::filesystem::create_directories(std::filesystem::path(host(phone)).parent_path());
    const std::pair<double, double> takes[] = {{-20.0, 1.5}, {-40.0, 0.4}, {-10.0, 0.8}};
    for (const auto& [level, seconds] : takes) {
        mic().setSource(std::make_unique<ToneSource>(440.0, level), "tone");
        Ref<AVAudioRecorder> r = recorderAt(phone);
        recordFor(r, seconds);
        r->stop();
        EXPECT_EQ(BackgroundEncoder::idleWorkers(), 1u) << "the worker went back to the pool";
        auto decoded = decodeAudioFile(host(phone));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_NEAR(decoded->seconds, seconds, 0.01) << level;
        EXPECT_NEAR(measureRmsDb(host(phone)), level, 0.5);
        // The first frames too: nothing of the recording before leaks into them.
        const auto& pcm = decoded->pcm.samples;
        double sum = 0;
        for (std::size_t i = 0; i < 2048; ++i)
            sum += static_cast<double>(pcm[i]) * pcm[i];
        EXPECT_NEAR(10 * std::log10(sum / 2048), level, 1.0) << level;
    }
}

// The disk fills mid-recording (a file-size limit in a child process: every write past it fails
// as on a full disk). The recorder keeps metering, says so in one line, and what reached the
// disk plays up to where it filled.
TEST_F(RecorderTest, AFullDiskKeepsTheRecordingUpToWhereItFilled) {
    mic().setSource(std::make_unique<ToneSource>(440.0, -20.0), "tone");
    const std::string phone = "/var/mobile/Library/full.m4a";
    constexpr std::uint64_t kLimit = 40'000; // about ten seconds at the lock screen's quality
    // The limit holds for a whole process, hence the child. What it learns comes back only as
    // numbers, so the failure count and the level are packed into one vector and checked in the
    // parent.
    const auto report = withFileSizeLimit(kLimit, [&]() -> std::vector<double> {
        Ref<AVAudioRecorder> r = AVAudioRecorder::initWithURL(NSURL::fileURLWithPath(phone),
                                                              lockScreenSettings(), nullptr);
        // An empty report fails the size check in the parent.
        if (!r) return {};
        recordFor(r, 30.0);
        // Has to be read before stop(), since a recorder that is not recording reads -160.
        const double level = r->averagePowerForChannel(0);
        r->stop();
        double failures = 0;
        // A find() result of 0 means that the line begins with this text; each such line adds one.
        for (const auto& line : foundation::SystemLog::shared().lines())
            failures += line.text.find("AVAudioRecorder: recording to " + phone + " failed") == 0;
        return {failures, level};
    });
    ASSERT_TRUE(report && report->size() == 2) << "the child reported";
    EXPECT_EQ((*report)[0], 1.0) << "one log line tells of the failure";
    EXPECT_NEAR((*report)[1], -20.0, 0.5) << "the meter went on after the disk filled";
    EXPECT_LE(std::filesystem::file_size(host(phone)), kLimit);
    auto decoded = decodeAudioFile(host(phone));
    ASSERT_TRUE(decoded) << decoded.error();
    // 40 kB at 32 kbit/s is ten seconds; the last fragment before the limit may be cut.
    EXPECT_GT(decoded->seconds, 8.5);
    // Thirty seconds were recorded, so the upper bound shows that the file really ends near the
    // limit.
    EXPECT_LT(decoded->seconds, 10.5);
}

TEST_F(RecorderTest, QualityChoosesTheBitrate) {
    // Noise compresses badly, so the encoder has use for the bits it is allowed; an easier signal
    // might come out small at both qualities.
    mic().setSource(std::make_unique<NoiseSource>(-20.0, 1), "noise");
    Ref<AVAudioRecorder> low = recorderAt("/var/mobile/Library/low.m4a", lockScreenSettings(0));
    Ref<AVAudioRecorder> high = recorderAt("/var/mobile/Library/max.m4a", lockScreenSettings(0x7F));
    ASSERT_TRUE(low->record());
    ASSERT_TRUE(high->record());
    runFor(2.0);
    low->stop();
    high->stop();
    // The bitrates differ by a factor of 4. The bound of 2.5 leaves room for the container's own
    // bytes, which do not shrink with the bitrate.
    const double lowSize =
        static_cast<double>(std::filesystem::file_size(host("/var/mobile/Library/low.m4a")));
    const double highSize =
        static_cast<double>(std::filesystem::file_size(host("/var/mobile/Library/max.m4a")));
    // 32 kbit/s against 128 kbit/s for the same noise.
    EXPECT_GT(highSize / lowSize, 2.5);
}

TEST(RecorderSettingsTest, AudioQualityValuesMapOntoTheEncoderTable) {
    const std::pair<std::int64_t, int> cases[] = {{kAudioQualityMin, 0},
                                                  {kAudioQualityLow, 1},
                                                  {kAudioQualityMedium, 2},
                                                  {kAudioQualityHigh, 3},
                                                  {kAudioQualityMax, 4},
                                                  {-7, 0},
                                                  {1000, 4},
                                                  {0x25, 1}};
    // Values beyond either end take the nearest entry, -7 giving 0 and 1000 giving 4, and one
    // between the named values, such as 0x25, still finds an entry.
    for (auto [value, index] : cases)
        EXPECT_EQ(qualityIndexForAudioQuality(value), index) << value;
}

TEST_F(RecorderTest, UnusableURLsAndSettingsGiveNoRecorderAndAnError) {
    struct Case {
        const char* what;
        const char* path;
        NSDictionary::Pair change; // applied to the lock screen's settings
        NSInteger code;
    };
    // The return type is spelled out so that the number converts to the object type a dictionary
    // pair holds.
    auto number = [](std::int64_t v) -> Ref<NSObject> { return NSNumber::numberWithInteger(v); };
    const Case cases[] = {
        {"missing folder",
         "/var/mobile/NoSuchFolder/x.m4a",
         {"none", nullptr},
         kAudioFileUnspecifiedError},
        {"linear PCM",
         "/var/mobile/Library/pcm.m4a",
         {AVFormatIDKey, number(0x6C70636D)},
         kAudioFormatUnsupportedDataFormatError},
        {"odd rate",
         "/var/mobile/Library/rate.m4a",
         {AVSampleRateKey, number(12345)},
         kAudioFormatUnsupportedDataFormatError},
        {"rate as text",
         "/var/mobile/Library/text.m4a",
         {AVSampleRateKey, make<NSString>("44100")},
         kAudioFormatUnsupportedDataFormatError},
        {"three channels",
         "/var/mobile/Library/ch.m4a",
         {AVNumberOfChannelsKey, number(3)},
         kAudioFormatUnsupportedDataFormatError},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that one case's bad value cannot cause the next one's
        // error.
        Ref<NSMutableDictionary> settings = make<NSMutableDictionary>(*lockScreenSettings());
        // The missing folder case has a null value and keeps the settings valid, so only its path
        // can be to blame.
        if (c.change.value) settings->setObject(c.change.value, c.change.key);
        Ref<NSError> error;
        Ref<AVAudioRecorder> r =
            AVAudioRecorder::initWithURL(NSURL::fileURLWithPath(c.path), settings, &error);
        EXPECT_FALSE(r) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain(), NSOSStatusErrorDomain) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what << ": " << error->description();
        // A successful init creates the file at once, so a refused one has to be checked for
        // leaving nothing behind.
        EXPECT_FALSE(std::filesystem::exists(host(c.path))) << c.what;
    }
    // No error out-parameter is fine too.
    EXPECT_FALSE(
        AVAudioRecorder::initWithURL(NSURL::fileURLWithPath("/nowhere/x.m4a"), nullptr, nullptr));
    // And no settings at all are the defaults.
    EXPECT_TRUE(AVAudioRecorder::initWithURL(NSURL::fileURLWithPath("/var/mobile/d.m4a"), nullptr,
                                             nullptr));
}

// Files of this process that are open but no longer have a name under the folder: what a
// recorder would be writing into if a rewrite had unlinked its file.
std::vector<std::string> unlinkedOpenFilesUnder(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (!ec && target.rfind(folder, 0) == 0 && target.ends_with(" (deleted)"))
            found.push_back(target);
    }
    return found;
}

std::size_t recorderLogLines() {
    std::size_t n = 0;
    for (const auto& line : foundation::SystemLog::shared().lines())
        n += line.text.rfind("AVAudioRecorder:", 0) == 0;
    return n;
}

// The lock screen makes a metering recorder at boot and another at display-on on the same file,
// while the first still records. The newer one owns the path: the older one's stop never renames
// over the newer file, nobody writes into an unlinked file, and nothing fails.
TEST_F(RecorderTest, TheNewestRecorderOnAPathOwnsItWhileAnOlderOneStillRecords) {
    mic().setSource(std::make_unique<ToneSource>(440.0, -20.0), "tone");
    const std::string phone = "/var/mobile/Library/Ondaline/sound1.m4a";
    const std::string folder = std::filesystem::path(host(phone)).parent_path().string();
    std::filesystem::create_directories(folder);
    for (const bool olderReleasedFirst : {true, false}) {
        Ref<AVAudioRecorder> older = recorderAt(phone);
        recordFor(older, 1.0);
        Ref<AVAudioRecorder> newer = recorderAt(phone);
        if (olderReleasedFirst) older.reset();
        recordFor(newer, 2.0);
        EXPECT_TRUE(unlinkedOpenFilesUnder(folder).empty()) << olderReleasedFirst;
        if (older) {
            EXPECT_TRUE(older->isRecording()) << "it meters on without a file";
            older->updateMeters();
            EXPECT_NEAR(older->averagePowerForChannel(0), -20.0, 0.5);
        }
        newer->stop();
        older.reset(); // its stop finds no file of its own to finish
        EXPECT_EQ(recorderLogLines(), 0u) << olderReleasedFirst;
        auto decoded = decodeAudioFile(host(phone));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_NEAR(decoded->seconds, 2.0, 0.05) << "the newest recording, " << olderReleasedFirst;
        EXPECT_FALSE(std::filesystem::exists(folder + "/.sound1.m4a.part"));
    }
}

// The simulated disk fills mid-recording: the recording keeps what reached the disk and says
// what cut it; a recording that fits says nothing.
TEST_F(RecorderTest, ARecordingCutByTheDiskSaysWhyAndOneThatFitsDoesNot) {
    mic().setSource(std::make_unique<ToneSource>(440.0, -20.0), "tone");
    foundation::disk::setPartition(host("/var/mobile"));
    for (const std::uint64_t freeBytes : {std::uint64_t{1'000'000}, std::uint64_t{20'000}}) {
        const std::string phone = "/var/mobile/Library/cut-" + std::to_string(freeBytes) + ".m4a";
        foundation::disk::setFreeBytes(freeBytes);
        Ref<AVAudioRecorder> r = recorderAt(phone);
        recordFor(r, 10.0);
        r->stop();
        auto decoded = decodeAudioFile(host(phone));
        ASSERT_TRUE(decoded) << decoded.error();
        if (freeBytes > 100'000) {
            EXPECT_EQ(r->recordingError(), nullptr);
            EXPECT_NEAR(decoded->seconds, 10.0, 0.05);
        } else {
            ASSERT_NE(r->recordingError(), nullptr);
            EXPECT_EQ(r->recordingError()->underlyingErrno(), ENOSPC);
            EXPECT_GT(decoded->seconds, 3.0); // 20 kB at 32 kbit/s is five seconds
            EXPECT_LT(decoded->seconds, 5.5);
        }
    }
    foundation::disk::reset();
}

} // namespace
} // namespace audio::test
