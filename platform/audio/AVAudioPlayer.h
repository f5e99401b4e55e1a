// The phone's audio player: plays the whole bytes of an audio file to the device's speaker.
// Releasing a player stops it, as on the phone.
#pragma once

#include "platform/foundation/Foundation.h"

#include <memory>
#include <string>

namespace audio {
class PlayerEngine;
}

class AVAudioPlayer : public NSObject {
    RT_DECLARE_CLASS(AVAudioPlayer)
public:
    AVAudioPlayer();
    ~AVAudioPlayer() override; // stops playback

    // Null, with `error` set when given, for bytes that are not decodable audio.
    static Ref<AVAudioPlayer> initWithData(NSData* data, Ref<NSError>* error);

    bool prepareToPlay();
    // Starts (or resumes) playing at the clock's now in the device's output sink; after the sound
    // has played to its end, playing again starts from the beginning.
    bool play();
    void pause();
    // Stops playing. As on the phone, the position is kept: a later play resumes from it.
    void stop();
    // True from play until the sound runs out or is paused or stopped, by the run loop's clock.
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] double duration() const;
    // The position in the sound, in seconds.
    [[nodiscard]] double currentTime() const;
    // How the device's playback log names this sound: the phone path the bytes were read from,
    // else "<N bytes>".
    [[nodiscard]] std::string playbackLabel() const;

private:
    std::unique_ptr<audio::PlayerEngine> engine_;
};
