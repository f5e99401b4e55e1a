// A lock-free ring buffer for one producer thread and one consumer thread.
//
// The microphone callback runs on SDL's audio thread and must never block, so it hands samples to
// the recorder through this ring instead of a mutex. Positions only ever grow (wrapping at 2^64,
// which never happens in practice) and are masked into a power-of-two array; the producer alone
// writes `head_`, the consumer alone writes `tail_`, and each publishes with release ordering
// after touching the slots so the other side's acquire load sees the data. push and pop move as
// much as fits and report how much that was.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace audio {

template <class T> class SpscRing {
public:
    // Capacity is rounded up to a power of two (at least 2).
    explicit SpscRing(std::size_t capacity)
        : capacity_(std::bit_ceil(std::max<std::size_t>(capacity, 2))), mask_(capacity_ - 1),
          slots_(std::make_unique<T[]>(capacity_)) {}

    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    std::size_t capacity() const { return capacity_; }

    // Producer side: copies up to n items in, returns how many fitted.
    std::size_t push(const T* items, std::size_t n) {
        const std::uint64_t head = head_.load(std::memory_order_relaxed);
        const std::uint64_t tail = tail_.load(std::memory_order_acquire);
        const std::size_t room = capacity_ - static_cast<std::size_t>(head - tail);
        const std::size_t count = std::min(n, room);
        const std::size_t start = static_cast<std::size_t>(head) & mask_;
        const std::size_t first = std::min(count, capacity_ - start);
        std::copy(items, items + first, slots_.get() + start);
        std::copy(items + first, items + count, slots_.get());
        head_.store(head + count, std::memory_order_release);
        return count;
    }

    // Consumer side: copies up to n items out, returns how many there were.
    std::size_t pop(T* out, std::size_t n) {
        const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
        const std::uint64_t head = head_.load(std::memory_order_acquire);
        const std::size_t available = static_cast<std::size_t>(head - tail);
        const std::size_t count = std::min(n, available);
        const std::size_t start = static_cast<std::size_t>(tail) & mask_;
        const std::size_t first = std::min(count, capacity_ - start);
        std::copy(slots_.get() + start, slots_.get() + start + first, out);
        std::copy(slots_.get(), slots_.get() + (count - first), out + first);
        tail_.store(tail + count, std::memory_order_release);
        return count;
    }

    // Items waiting; exact on either side's own thread, a snapshot elsewhere.
    std::size_t size() const {
        // Tail first: the head read after it can only be further along, so the difference is
        // never negative.
        const std::uint64_t tail = tail_.load(std::memory_order_acquire);
        const std::uint64_t head = head_.load(std::memory_order_acquire);
        return static_cast<std::size_t>(head - tail);
    }
    bool empty() const { return size() == 0; }

private:
    const std::size_t capacity_;
    const std::size_t mask_;
    std::unique_ptr<T[]> slots_;
    // Separate cache lines keep the two threads from invalidating each other's index.
    alignas(64) std::atomic<std::uint64_t> head_{0};
    alignas(64) std::atomic<std::uint64_t> tail_{0};
};

} // namespace audio
