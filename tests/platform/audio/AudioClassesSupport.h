// Shared set-up for the tests of the phone-facing audio classes: a temporary device root, the
// virtual clock at a fixed start, the device's microphone and sink, and a repeating run-loop timer
// that calls a C++ function, as the lock screen's 0.02 s metering tick does.
#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AVAudioPlayer.h"
#include "platform/audio/AVAudioRecorder.h"
#include "platform/audio/AVAudioSession.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace audio::test {

// A Tuesday in 2023, far from zero so clock arithmetic has the magnitudes of real dates.
inline constexpr double kStart = 1'700'000'000.0;
inline constexpr double kTick = 0.02;

// The settings the lock screen records with: 44.1 kHz mono AAC at the lowest quality.
Ref<NSDictionary> lockScreenSettings(std::int64_t quality = 0);

// A repeating timer on the main run loop that calls `body` every `interval` seconds.
class Ticker {
public:
    Ticker(double interval, std::function<void()> body);
    ~Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

private:
    Ref<NSObject> target_;
    Ref<NSTimer> timer_;
};

class AudioClassesTest : public testing::Test {
protected:
    AudioClassesTest();
    ~AudioClassesTest() override;

    static Microphone& mic() { return AudioDevice::shared().microphone(); }
    static OutputSink& sink() { return AudioDevice::shared().outputSink(); }
    static double now() { return NSRunLoop::mainRunLoop()->now(); }
    static void runFor(double seconds) { NSRunLoop::mainRunLoop()->runFor(seconds); }

    // A recorder at a phone path, which the test expects to succeed.
    static Ref<AVAudioRecorder> recorderAt(const std::string& phonePath,
                                           Ref<NSDictionary> settings = lockScreenSettings());
    // Records the microphone for `seconds` of virtual time with meters refreshed every tick.
    static void recordFor(AVAudioRecorder* recorder, double seconds);

    std::string host(const std::string& phonePath) const { return root.host(phonePath).string(); }

    testsupport::TempRoot root;
};

} // namespace audio::test
