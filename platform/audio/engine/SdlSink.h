// The speaker, through SDL2 audio output.
//
// Each playback becomes a voice holding its own copy of the samples; SDL's audio thread mixes the
// live voices into every output block (clipped to ±1) and marks a voice done when it runs out.
// The voice list is only changed under SDL_LockAudioDevice, which excludes the callback, and
// finished voices are freed on the caller's thread rather than the audio thread. The log (see
// OutputSink) is in the caller's clock; the device plays in real time from the moment of
// start(). On a machine without an output device open() fails with SDL's reason.
#pragma once

#include "platform/audio/engine/OutputSink.h"
#include "platform/foundation/Expected.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

class SdlSink final : public OutputSink {
public:
    // Opens the named output device; an empty name is the system default.
    static foundation::Expected<std::unique_ptr<SdlSink>> open(const std::string& deviceName = {});

    SdlSink(const SdlSink&) = delete;
    SdlSink& operator=(const SdlSink&) = delete;
    ~SdlSink() override;

    // Voices still sounding on the device (not yet run out or stopped).
    std::size_t activeVoices() const;

protected:
    void onStart(PlaybackId id, const PcmBuffer& pcm) override;
    void onStop(PlaybackId id) override;

private:
    struct Voice {
        PlaybackId id;
        std::vector<float> samples;
        std::size_t position = 0;
        bool done = false;
    };

    SdlSink() = default;
    static void onPlay(void* self, std::uint8_t* data, int bytes);
    void reapFinished(); // caller holds the device lock

    std::vector<Voice> voices_;
    std::uint32_t device_ = 0;
};

} // namespace audio
