// Encodes a recording on a thread of its own, so that the main thread only hands samples over.
//
// The recorder receives the microphone's samples on the main thread, inside the 0.02 s animation
// tick; AAC encoding costs more than the rest of the tick together. The samples go through a
// lock-free single-producer ring to a worker thread that feeds the file writer. The file is the
// same as if it had been encoded in place: the samples arrive in order and nothing else touches
// the writer until `finish`, which waits for the worker and writes the file's ending.
#pragma once

#include "platform/audio/engine/AacFileWriter.h"
#include "platform/audio/engine/SpscRing.h"

#include <atomic>
#include <string>
#include <thread>

namespace audio {

class BackgroundEncoder {
public:
    explicit BackgroundEncoder(AacFileWriter writer);
    ~BackgroundEncoder(); // finishes the file when finish() was not called
    BackgroundEncoder(const BackgroundEncoder&) = delete;
    BackgroundEncoder& operator=(const BackgroundEncoder&) = delete;

    // Main thread: queues the samples; waits for room when the worker is more than the ring's
    // length (about 12 s of sound) behind.
    void write(const float* samples, std::size_t n);
    // Main thread: encodes what is queued, writes the file's ending and stops the worker. The
    // first failure of any write, or of the ending, comes back here. Safe to call twice.
    Status finish();
    [[nodiscard]] bool finished() const { return finished_; }

private:
    void run();

    AacFileWriter writer_;
    SpscRing<float> ring_;
    std::atomic<std::uint32_t> signal_{0}; // bumped after every push and at closing
    std::atomic<bool> closing_{false};
    std::string error_; // written by the worker, read after it has been joined
    std::thread worker_;
    bool finished_ = false;
    Status result_;
};

} // namespace audio
