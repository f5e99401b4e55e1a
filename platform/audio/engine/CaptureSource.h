// The live microphone, through SDL2 audio capture.
//
// SDL calls back on its own audio thread with each captured block; the callback only copies the
// block into a lock-free single-producer single-consumer ring, so it never waits on the recorder.
// read() runs on the recorder's thread and drains whatever has arrived, which may be fewer samples
// than asked for. When the recorder falls behind by more than the ring holds (about three
// seconds) the newest samples are dropped and counted. There is no capture device on a headless
// machine: open() then fails with SDL's reason.
#pragma once

#include "platform/audio/engine/InputSource.h"
#include "platform/audio/engine/SpscRing.h"
#include "platform/foundation/Expected.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace audio {

class CaptureSource final : public InputSource {
public:
    static constexpr std::size_t kRingCapacity = std::size_t{1} << 17;

    // Opens and starts the named capture device; an empty name is the system default.
    static foundation::Expected<std::unique_ptr<CaptureSource>>
    open(const std::string& deviceName = {});

    CaptureSource(const CaptureSource&) = delete;
    CaptureSource& operator=(const CaptureSource&) = delete;
    ~CaptureSource() override;

    std::size_t read(float* out, std::size_t n) override;
    bool live() const override { return true; }

    // Samples lost because the ring was full.
    std::uint64_t droppedSamples() const { return dropped_.load(std::memory_order_relaxed); }

private:
    CaptureSource();
    static void onCaptured(void* self, std::uint8_t* data, int bytes);

    SpscRing<float> ring_;
    std::atomic<std::uint64_t> dropped_{0};
    std::uint32_t device_ = 0;
};

} // namespace audio
