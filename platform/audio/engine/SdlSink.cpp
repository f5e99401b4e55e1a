#include "platform/audio/engine/SdlSink.h"

#include "platform/audio/engine/SdlAudio.h"

#include <SDL.h>

#include <algorithm>

namespace audio {

namespace {

// Holds SDL's device lock for a scope, keeping the audio callback out.
class DeviceLock {
public:
    explicit DeviceLock(std::uint32_t device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    std::uint32_t device_;
};

} // namespace

foundation::Expected<std::unique_ptr<SdlSink>> SdlSink::open(const std::string& deviceName) {
    if (foundation::Status s = sdl::acquireAudio("the speaker"); !s)
        return foundation::Error{s.error()};
    std::unique_ptr<SdlSink> sink(new SdlSink());
    foundation::Expected<std::uint32_t> device =
        sdl::openDevice(deviceName, false, &SdlSink::onPlay, sink.get());
    if (!device) {
        sdl::releaseAudio();
        return foundation::Error{device.error()};
    }
    sink->device_ = *device;
    SDL_PauseAudioDevice(sink->device_, 0);
    return sink;
}

SdlSink::~SdlSink() {
    // Closing first means no callback can still read voices_ when the members are destroyed.
    SDL_CloseAudioDevice(device_);
    sdl::releaseAudio();
}

void SdlSink::onStart(PlaybackId id, const PcmBuffer& pcm) {
    // The samples are copied before the lock is taken, so a long clip does not hold up the
    // callback.
    Voice voice{id, pcm.samples};
    DeviceLock lock(device_);
    reapFinished();
    voices_.push_back(std::move(voice));
}

void SdlSink::onStop(PlaybackId id) {
    std::vector<Voice> stopped; // freed after the lock is released
    {
        DeviceLock lock(device_);
        auto it = std::find_if(voices_.begin(), voices_.end(),
                               [id](const Voice& v) { return v.id == id; });
        if (it != voices_.end()) {
            stopped.push_back(std::move(*it));
            voices_.erase(it);
        }
        reapFinished();
    }
}

std::size_t SdlSink::activeVoices() const {
    DeviceLock lock(device_);
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }));
}

void SdlSink::reapFinished() {
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

// SDL holds the device lock while it runs this callback, so voices_ is read here without a
// DeviceLock.
void SdlSink::onPlay(void* self, std::uint8_t* data, int bytes) {
    auto* sink = static_cast<SdlSink*>(self);
    float* out = reinterpret_cast<float*>(data);
    const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(float);
    std::fill(out, out + count, 0.0f);
    for (Voice& voice : sink->voices_) {
        if (voice.done) continue;
        const std::size_t run = std::min(count, voice.samples.size() - voice.position);
        const float* in = voice.samples.data() + voice.position;
        for (std::size_t i = 0; i < run; ++i)
            out[i] += in[i];
        voice.position += run;
        voice.done = voice.position >= voice.samples.size();
    }
    // Overlapping voices can exceed full scale: 0.8 + 0.8 = 1.6 becomes 1.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace audio
