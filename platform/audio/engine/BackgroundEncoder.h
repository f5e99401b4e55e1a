// Encodes a recording on a thread of its own, so that the main thread only hands samples over.
//
// The recorder receives the microphone's samples on the main thread, inside the 0.02 s animation
// tick; AAC encoding costs more than the rest of the tick together. The samples go through a
// ring (SampleHandOff.h) to a worker thread that feeds the file writer; a side with nothing to do
// sleeps until the other wakes it, so a main thread that runs ahead of the encoder (the virtual
// clock does) waits without using the CPU. The file is the same as if it had been encoded in
// place: the samples arrive in order and nothing else touches the writer until `finish`, which
// waits for the worker and writes the file's ending.
//
// The lock screen makes a recorder at every display-on, so workers are kept: a finished
// recording hands its thread and ring back to a small pool, and the next recording takes them
// instead of starting a thread and allocating a ring of its own. The ring holds what the worker
// may lag behind (about 1.5 s of sound), not a whole recording.
#pragma once

#include "platform/audio/engine/AacFileWriter.h"

#include <memory>

namespace audio {

class EncoderWorker;

class BackgroundEncoder {
public:
    explicit BackgroundEncoder(AacFileWriter writer);
    ~BackgroundEncoder(); // finishes the file when finish() was not called
    BackgroundEncoder(const BackgroundEncoder&) = delete;
    BackgroundEncoder& operator=(const BackgroundEncoder&) = delete;

    // Main thread: queues the samples; sleeps until there is room when the worker is the ring's
    // length behind.
    void write(const float* samples, std::size_t n);
    // Main thread: encodes what is queued, writes the file's ending and gives the worker back.
    // The first failure of any write, or of the ending, comes back here. Safe to call twice.
    foundation::Status finish();
    [[nodiscard]] bool finished() const { return finished_; }

    // Workers waiting in the pool for a recording (for tests of the reuse).
    static std::size_t idleWorkers();

private:
    AacFileWriter writer_;
    std::unique_ptr<EncoderWorker> worker_;
    bool finished_ = false;
    foundation::Status result_;
};

} // namespace audio
