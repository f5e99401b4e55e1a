// Hands samples from one producer thread to one consumer thread, and makes either side sleep
// while it has nothing to do.
//
// The recorder's main thread produces a tick's samples at a time; the encoding thread consumes
// them a batch at a time. A side that must wait sleeps on a condition variable and is woken by
// the other side's progress: the producer when the ring is full (until the consumer has taken
// half of it out), the consumer until a whole batch is queued or the stream is closed. Neither side
// polls, spins or yields, so a producer that outruns the consumer (the virtual clock does, by a
// thousand times) costs no CPU while it waits, on one CPU or on many.
//
// A stream: open() (or the constructor), any number of push(), then close() and awaitDrained(),
// which returns once the consumer has taken the last sample and come back for more. The next
// open() starts another stream on the same ring and threads. shutdown() makes the consumer's
// pop() return 0 for good.
#pragma once

#include "platform/audio/engine/SpscRing.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace audio {

class SampleHandOff {
public:
    // A ring of at least `capacity` samples; the consumer is woken once `batch` samples wait.
    SampleHandOff(std::size_t capacity, std::size_t batch);
    SampleHandOff(const SampleHandOff&) = delete;
    SampleHandOff& operator=(const SampleHandOff&) = delete;

    // Producer: queues all n samples, sleeping whenever the ring is full.
    void push(const float* samples, std::size_t n);
    // Producer: no more samples in this stream.
    void close();
    // Producer, after close(): sleeps until the consumer has taken everything and asked again.
    void awaitDrained();
    // Producer, after awaitDrained() (or never used): a new stream.
    void open();

    // Consumer: up to `max` samples, sleeping until a batch waits or the stream is closed;
    // 0 only after shutdown().
    std::size_t pop(float* out, std::size_t max);
    // Either side: wakes the consumer and makes every later pop() return 0.
    void shutdown();

    std::size_t capacity() const { return ring_.capacity(); }

    // What the producer did while the ring was full: how often it found it full and went to
    // sleep, and how often it woke up and looked again (a producer that polled would look
    // thousands of times for every batch the consumer took).
    struct FullRingCounts {
        std::uint64_t sleeps = 0;
        std::uint64_t wakeups = 0;
    };
    FullRingCounts fullRingCounts() const;
    // Sleeps until the producer has gone to sleep on a full ring `sleeps` times in all (tests).
    void awaitProducerSleeps(std::uint64_t sleeps);

private:
    enum class Stream { Open, Closing, Drained };

    bool consumerHasWork() const; // these two with mutex_ held
    bool roomToResume() const;

    SpscRing<float> ring_;
    const std::size_t batch_;
    mutable std::mutex mutex_;
    std::condition_variable consumerWake_; // samples, a close or a shutdown
    std::condition_variable producerWake_; // room, or the stream drained
    std::condition_variable observerWake_; // the producer went to sleep (awaitProducerSleeps)
    // Guarded by mutex_ (the ring's contents are moved under it too, so a side that checks for
    // room or for samples under the mutex and then sleeps cannot miss the other side's change).
    Stream stream_ = Stream::Open;
    bool shutdown_ = false;
    bool consumerAsleep_ = false;
    bool producerAsleep_ = false;
    FullRingCounts full_;
};

} // namespace audio
