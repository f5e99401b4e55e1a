// The simulated phone's audio hardware, as the device and tests see it.
//
// One per process: the microphone (Microphone.h) that recorders hear, the output sink that players
// play to (a NullSink that only keeps the playback log until the live window installs an SdlSink),
// and weak lists of the recorders and players the add-on has made, for the device's state dump.
// Making the device installs an end-of-turn observer on the main run loop that advances the
// microphone after every turn, so listeners hear the sound as the clock moves even when no
// recorder asks; recorders also advance it themselves whenever they need exact samples.
//
// The device is never destroyed: recorders held by the add-on's file-scope references stop (and
// finish their files) during static destruction, and still find the microphone then.
#pragma once

#include "platform/audio/engine/OutputSink.h"
#include "platform/audio/Microphone.h"
#include "platform/runtime/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AVAudioRecorder;
class AVAudioPlayer;

namespace audio {

// What the device's state dump shows of a recorder.
struct RecorderStatus {
    std::string path; // phone path of the file
    bool recording = false;
    bool metering = false;
    double currentTime = 0;     // seconds recorded in the current recording
    double averagePower = -160; // as of the recorder's last updateMeters
    double peakPower = -160;
};

// What the device's state dump shows of a player.
struct PlayerStatus {
    std::string what; // the phone path the bytes came from, or "<N bytes>"
    bool playing = false;
    double currentTime = 0;
    double duration = 0;
};

class AudioDevice {
public:
    static AudioDevice& shared();

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The one microphone. The device chooses its sound with
    // microphone().setSource(std::make_unique<ToneSource>(440, -20), "tone 440 Hz -20 dBFS").
    [[nodiscard]] Microphone& microphone() { return microphone_; }

    // The speaker. Replacing it lets playing players go: they no longer stop the old sink.
    [[nodiscard]] OutputSink& outputSink() { return *sink_; }
    [[nodiscard]] std::shared_ptr<OutputSink> sharedOutputSink() const { return sink_; }
    void setOutputSink(std::unique_ptr<OutputSink> sink); // null installs a fresh NullSink

    // The recorders and players that exist now, oldest first.
    [[nodiscard]] std::vector<RecorderStatus> recorders();
    [[nodiscard]] std::vector<PlayerStatus> players();

    // The recorder objects themselves, oldest first.
    [[nodiscard]] std::vector<Ref<AVAudioRecorder>> liveRecorders();

    // Called by the recorder and player classes for every object they make.
    void track(AVAudioRecorder* recorder);
    void track(AVAudioPlayer* player);

    // A reboot of the simulated phone: every recorder stops (its file is finished), every player
    // stops, the microphone hears silence on a fresh timeline and the audio session is as after
    // boot. The output sink and its log stay: they are the device's hardware, not the phone's.
    void reset();

private:
    AudioDevice();
    ~AudioDevice();

    Microphone microphone_;
    std::shared_ptr<OutputSink> sink_;
    std::vector<Weak<AVAudioRecorder>> recorders_;
    std::vector<Weak<AVAudioPlayer>> players_;
};

} // namespace audio
