// Runs a VideoEncoder's two encoders on threads of their own, one for the pictures and one for the
// sound, so that they work while the simulation computes, draws and converts the next frames.
//
// The caller's thread (the run loop's) queues a reference to each picture and a copy of each block
// of sound; each worker takes its own in the order they were written, so each track is the same as
// if the encoder were called directly, and the file is completed once both have taken everything
// queued before the finish. At most a few pictures wait: a caller that draws faster than the
// encoder encodes waits, which keeps memory flat. The workers touch nothing but the encoder and the
// queues (no object of the phone), and the first failure either meets is kept: later items are
// dropped and every call then reports it.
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
    // Stops the thread; an encoder that was not finished removes its file.
    ~EncodingThread();
    EncodingThread(const EncodingThread&) = delete;
    EncodingThread& operator=(const EncodingThread&) = delete;

    // Queues a reference to a yuv420p picture of the encoder's size (the same one again for a
    // screen that did not change).
    foundation::Status writeFrame(const AVFrame* picture);
    foundation::Status writeAudio(const float* samples, std::size_t count);
    // Waits for everything queued, then completes the file.
    foundation::Status finish();

    [[nodiscard]] std::int64_t frames() const { return frames_; } // frames queued so far
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

private:
    struct Item {
        enum class Kind { Picture, Audio, Finish } kind = Kind::Audio;
        AVFrame* picture = nullptr;
        std::vector<float> samples;
    };
    void run(std::deque<Item>& queue, bool sound);
    foundation::Status push(Item item);

    std::unique_ptr<VideoEncoder> encoder_;
    int width_, height_;
    std::int64_t frames_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> pictures_; // and the finish
    std::deque<Item> sound_;
    bool soundBusy_ = false; // the sound worker is encoding a block
    int picturesOut_ = 0; // pictures queued or being encoded
    bool stopping_ = false;
    bool finished_ = false; // the worker ran the Finish item
    foundation::Status status_; // the first failure
    std::thread videoWorker_, audioWorker_;
};

} // namespace sim
