/*
 * Carries captured samples from SDL's audio thread to the reader through ring_: once open()
 * unpauses the device, onCaptured() pushes each block and read() pops it.
 */
#include "platform/audio/engine/CaptureSource.h"

#include "platform/audio/engine/SdlAudio.h"

#include <SDL.h>

namespace audio {

CaptureSource::CaptureSource() : ring_(kRingCapacity) {}

foundation::Expected<std::unique_ptr<CaptureSource>>
CaptureSource::open(const std::string& deviceName) {
    if (foundation::Status s = sdl::acquireAudio("the microphone"); !s)
        return foundation::Error{s.error()};
    std::unique_ptr<CaptureSource> source(new CaptureSource());
    // The callback keeps this raw address, so the object is on the heap first; returning the
    // unique_ptr does not move it.
    foundation::Expected<std::uint32_t> device =
        sdl::openDevice(deviceName, true, &CaptureSource::onCaptured, source.get());
    if (!device) {
        sdl::releaseAudio();
        return foundation::Error{device.error()};
    }
    source->device_ = *device;
    // SDL opens devices paused, so no callback runs until here, after device_ is set.
    SDL_PauseAudioDevice(source->device_, 0);
    return source;
}

CaptureSource::~CaptureSource() {
    // Closing waits for a callback in progress, so the ring outlives every push into it.
    SDL_CloseAudioDevice(device_);
    sdl::releaseAudio();
}

void CaptureSource::onCaptured(void* self, std::uint8_t* data, int bytes) {
    auto* source = static_cast<CaptureSource*>(self);
    const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(float);
    const std::size_t pushed = source->ring_.push(reinterpret_cast<const float*>(data), count);
    // If 1000 of 1024 samples fit, 24 are counted; relaxed order suffices because the count guards
    // no other data.
    if (pushed < count) source->dropped_.fetch_add(count - pushed, std::memory_order_relaxed);
}

std::size_t CaptureSource::read(float* out, std::size_t n) {
    return ring_.pop(out, n);
}

} // namespace audio
