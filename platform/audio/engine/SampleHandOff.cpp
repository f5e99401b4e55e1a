#include "platform/audio/engine/SampleHandOff.h"

#include <algorithm>

namespace audio {

SampleHandOff::SampleHandOff(std::size_t capacity, std::size_t batch)
    : ring_(capacity), batch_(std::clamp<std::size_t>(batch, 1, ring_.capacity())) {}

void SampleHandOff::push(const float* samples, std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (n > 0 && !shutdown_) {
        const std::size_t pushed = ring_.push(samples, n);
        samples += pushed;
        n -= pushed;
        // The consumer is woken for whole batches (a few times a second of sound), not for
        // every tick's few hundred samples.
        if (consumerAsleep_ && ring_.size() >= batch_) consumerWake_.notify_one();
        if (n == 0) break;
        // A whole ring ahead of the consumer: sleep until it has taken half of it out, so that
        // one wake-up carries many batches rather than one.
        ++full_.sleeps;
        producerAsleep_ = true;
        observerWake_.notify_all();
        do {
            producerWake_.wait(lock);
            ++full_.wakeups;
        } while (!roomToResume() && !shutdown_);
        producerAsleep_ = false;
    }
}

void SampleHandOff::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    stream_ = Stream::Closing;
    consumerWake_.notify_one();
}

void SampleHandOff::awaitDrained() {
    std::unique_lock<std::mutex> lock(mutex_);
    producerWake_.wait(lock, [this] { return stream_ == Stream::Drained || shutdown_; });
}

void SampleHandOff::open() {
    std::lock_guard<std::mutex> lock(mutex_);
    stream_ = Stream::Open;
}

bool SampleHandOff::roomToResume() const {
    return ring_.size() <= ring_.capacity() / 2;
}

bool SampleHandOff::consumerHasWork() const {
    return (stream_ == Stream::Open && ring_.size() >= batch_) ||
           (stream_ == Stream::Closing && !ring_.empty());
}

std::size_t SampleHandOff::pop(float* out, std::size_t max) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (shutdown_) return 0;
        if (stream_ == Stream::Closing && ring_.empty()) {
            // Coming back for more after the last sample: everything taken was dealt with.
            stream_ = Stream::Drained;
            producerWake_.notify_all();
        }
        if (consumerHasWork()) break;
        consumerAsleep_ = true;
        consumerWake_.wait(lock);
        consumerAsleep_ = false;
    }
    const std::size_t n = ring_.pop(out, max);
    if (producerAsleep_ && roomToResume()) producerWake_.notify_all();
    return n;
}

void SampleHandOff::shutdown() {
    std::lock_guard<std::mutex> lock(mutex_);
    shutdown_ = true;
    consumerWake_.notify_all();
    producerWake_.notify_all();
}

SampleHandOff::FullRingCounts SampleHandOff::fullRingCounts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return full_;
}

void SampleHandOff::awaitProducerSleeps(std::uint64_t sleeps) {
    std::unique_lock<std::mutex> lock(mutex_);
    observerWake_.wait(lock, [&] { return full_.sleeps >= sleeps; });
}

} // namespace audio
