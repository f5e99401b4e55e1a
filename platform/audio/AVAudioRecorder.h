// The phone's audio recorder: records the microphone into an AAC (.m4a) file and meters its level.
//
// The recorder reads the device's microphone (audio::Microphone, AudioDevice.h) at the pace of the
// run loop's clock: whenever it is asked for its meters or stopped, it takes exactly the samples
// that the clock time since its last read covers (in the live window, what the capture device
// delivered), encodes them into the file and feeds the meter. The meter of `updateMeters` is the
// average power of the samples since the previous refresh, in dB full scale: 10·log10 of the mean
// square, clamped to [-160, 0]; no samples, digital silence or metering off read -160.
#pragma once

#include "platform/foundation/Foundation.h"

#include <memory>

namespace audio {
class RecorderEngine;
}

// Settings keys, as the phone names them.
extern NSString* const AVSampleRateKey;
extern NSString* const AVFormatIDKey;
extern NSString* const AVNumberOfChannelsKey;
extern NSString* const AVEncoderAudioQualityKey;
inline constexpr std::int64_t kAudioFormatMPEG4AAC = 0x61616320; // 'aac '

class AVAudioRecorder : public NSObject {
    RT_DECLARE_CLASS(AVAudioRecorder)
public:
    AVAudioRecorder();
    ~AVAudioRecorder() override;

    // A recorder writing to the file URL with the given settings (sample rate, format, channel
    // count with 0 meaning mono, encoder quality 0 = lowest). The file is created at once, and
    // the newest recorder on a path owns it: another recorder on the same file lets go of it
    // first (an idle one finishes the file it made ready, a recording one finishes its file and
    // records on without one), so no stop renames over a newer recorder's file. Null,
    // with `error` set when given, when the file cannot be created or the settings are not ones the
    // recorder can write (RecorderSettings.h).
    static Ref<AVAudioRecorder> initWithURL(NSURL* url, NSDictionary* settings,
                                            Ref<NSError>* error);

    bool prepareToRecord();
    void setMeteringEnabled(bool enabled);
    [[nodiscard]] bool isMeteringEnabled() const;
    // Starts (or resumes) recording; recording again after `stop` replaces the file.
    bool record();
    [[nodiscard]] bool isRecording() const;
    // Ends recording and finalises a complete, playable file.
    void stop();
    void updateMeters();
    // The levels as of the last updateMeters. The microphone is mono, so every channel of the file
    // reads the same; a channel the file does not have (1 of a mono file) reads -160.
    [[nodiscard]] float averagePowerForChannel(std::uint64_t channel) const;
    [[nodiscard]] float peakPowerForChannel(std::uint64_t channel) const;
    [[nodiscard]] NSURL* url() const;
    // Seconds recorded so far in the current recording; 0 when not recording.
    [[nodiscard]] double currentTime() const;
    // What cut the last recording short, after its stop: the disk filled or turned read-only
    // while it recorded, so the file holds only what was written up to then (it plays up to
    // there). Null when everything recorded reached the file. The errno is the error's
    // underlyingErrno (ENOSPC for a full disk). The phone tells its recorder's delegate
    // (audioRecorderEncodeErrorDidOccur:error:); the stand-in keeps it to be asked after stop.
    [[nodiscard]] NSError* recordingError() const;

private:
    friend class audio::RecorderEngine; // a recorder lets go of a path another one claims
    std::unique_ptr<audio::RecorderEngine> engine_;
};
