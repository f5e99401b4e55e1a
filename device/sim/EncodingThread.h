// Runs a VideoEncoder on a thread of its own, so that the encoders work while the simulation
// computes, draws and converts the next frames.
//
// The caller's thread (the run loop's) queues a reference to each picture with the audio blocks,
// in the order they were written; the encoding thread takes them in that order, so the file is the
// same as if the encoder were called directly. The queue holds at most a few pictures: a caller
// that draws faster than the encoder encodes waits, which keeps memory flat. The thread touches
// nothing but the encoder and the queue (no object of the phone), and the first failure it meets
// is kept: later items are dropped and every call then reports it.
#pragma once

#include "device/sim/VideoEncoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

class EncodingThread {
public:
    explicit EncodingThread(std::unique_ptr<VideoEncoder> encoder);
    // Stops the thread; an encoder that was not finished removes its temporary file.
    ~EncodingThread();
    EncodingThread(const EncodingThread&) = delete;
    EncodingThread& operator=(const EncodingThread&) = delete;

    // Queues a reference to a yuv420p picture of the encoder's size (the same one again for a
    // screen that did not change).
    audio::Status writeFrame(const AVFrame* picture);
    audio::Status writeAudio(const float* samples, std::size_t count);
    // Waits for everything queued, then completes the file.
    audio::Status finish();

    [[nodiscard]] std::int64_t frames() const { return frames_; } // frames queued so far
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

private:
    struct Item {
        enum class Kind { Picture, Audio, Finish } kind = Kind::Audio;
        AVFrame* picture = nullptr;
        std::vector<float> samples;
    };
    void run();
    audio::Status push(Item item);

    std::unique_ptr<VideoEncoder> encoder_;
    int width_, height_;
    std::int64_t frames_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    int picturesOut_ = 0; // pictures queued or being encoded
    bool stopping_ = false;
    bool finished_ = false; // the worker ran the Finish item
    audio::Status status_;  // the first failure
    std::thread worker_;
};

} // namespace sim
