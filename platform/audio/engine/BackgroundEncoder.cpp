#include "platform/audio/engine/BackgroundEncoder.h"

#include <vector>

namespace audio {

namespace {
constexpr std::size_t kRingSamples = std::size_t{1} << 19; // about 11.9 s at 44.1 kHz
constexpr std::size_t kChunk = 4096;
} // namespace

BackgroundEncoder::BackgroundEncoder(AacFileWriter writer)
    : writer_(std::move(writer)), ring_(kRingSamples), worker_([this] { run(); }) {}

BackgroundEncoder::~BackgroundEncoder() { (void)finish(); } // nobody left to tell of a failure

void BackgroundEncoder::write(const float* samples, std::size_t n) {
    while (n > 0) {
        std::size_t pushed = ring_.push(samples, n);
        samples += pushed;
        n -= pushed;
        // The worker is woken once a chunk's worth waits (about 0.09 s of sound), not for every
        // tick's few hundred samples: a few wakes a second, each encoding several frames.
        if (n > 0 || ring_.size() >= kChunk) {
            signal_.fetch_add(1, std::memory_order_release);
            signal_.notify_one();
        }
        if (n > 0) std::this_thread::yield(); // the worker is a whole ring behind: let it catch up
    }
}

Status BackgroundEncoder::finish() {
    if (finished_) return result_;
    finished_ = true;
    closing_.store(true, std::memory_order_release);
    signal_.fetch_add(1, std::memory_order_release);
    signal_.notify_one();
    worker_.join();
    Status ending = writer_.finish();
    if (!error_.empty()) result_ = Error{error_};
    else result_ = ending;
    return result_;
}

void BackgroundEncoder::run() {
    std::vector<float> chunk(kChunk);
    for (;;) {
        // Read the signal before looking at the ring, so a push after the look wakes the wait.
        const std::uint32_t seen = signal_.load(std::memory_order_acquire);
        std::size_t n = ring_.pop(chunk.data(), chunk.size());
        if (n > 0) {
            if (error_.empty())
                if (Status s = writer_.write(chunk.data(), n); !s) error_ = s.error();
            continue;
        }
        if (closing_.load(std::memory_order_acquire) && ring_.empty()) return;
        signal_.wait(seen, std::memory_order_acquire);
    }
}

} // namespace audio
