#include "platform/audio/engine/SpscRing.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace audio {
namespace {

TEST(SpscRing, CapacityRoundsUpToPowerOfTwo) {
    EXPECT_EQ(SpscRing<float>(5).capacity(), 8u);
    EXPECT_EQ(SpscRing<float>(8).capacity(), 8u);
    // Even a request for nothing gets two slots.
    EXPECT_EQ(SpscRing<float>(0).capacity(), 2u);
}

TEST(SpscRing, EmptyFullAndWraparound) {
    SpscRing<int> ring(8);
    int out[16] = {};
    EXPECT_EQ(ring.pop(out, 4), 0u); // empty
    EXPECT_TRUE(ring.empty());

    const std::vector<int> first = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ring.push(first.data(), first.size()), 6u);
    EXPECT_EQ(ring.pop(out, 4), 4u);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 2, 3, 4}));

    // Six more start at slot 6 and wrap past the end of the array; only six of seven fit.
    const std::vector<int> second = {7, 8, 9, 10, 11, 12, 13};
    // Items 5 and 6 are still inside, leaving 8 - 2 = 6 free slots, so 13 is turned away.
    EXPECT_EQ(ring.push(second.data(), second.size()), 6u);
    // All eight slots hold items; none is kept free to tell full from empty.
    EXPECT_EQ(ring.size(), 8u);
    EXPECT_EQ(ring.push(second.data(), 1), 0u); // full

    EXPECT_EQ(ring.pop(out, 16), 8u);
    EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(ring.empty());
}

TEST(SpscRing, TwoThreadsKeepOrder) {
    constexpr std::size_t kTotal = 1'000'000;
    SpscRing<float> ring(1024);
    // The ring itself never waits: a side that finds it full or empty sleeps here until the
    // other side has moved (each move is followed by a turn of the lock, so no wake is missed).
    std::mutex mutex;
    std::condition_variable moved;
    auto announce = [&] {
        { std::lock_guard<std::mutex> lock(mutex); }
        moved.notify_one();
    };
    auto sleepUntil = [&](auto ready) {
        std::unique_lock<std::mutex> lock(mutex);
        moved.wait(lock, ready);
    };
    std::thread producer([&] {
        std::vector<float> chunk(300);
        std::size_t next = 0;
        while (next < kTotal) {
            // Chunk sizes vary so pushes land at every offset of the array.
            const std::size_t want = std::min<std::size_t>(1 + next % 293, kTotal - next);
            for (std::size_t i = 0; i < want; ++i)
                chunk[i] = static_cast<float>(next + i);
            std::size_t done = 0;
            while (done < want) {
                done += ring.push(chunk.data() + done, want - done);
                announce();
                if (done < want) sleepUntil([&] { return ring.size() < ring.capacity(); });
            }
            next += want;
        }
    });
    std::vector<float> buffer(257);
    std::size_t expected = 0;
    bool inOrder = true;
    while (expected < kTotal) {
        const std::size_t got = ring.pop(buffer.data(), buffer.size());
        announce();
        if (got == 0) sleepUntil([&] { return !ring.empty(); });
        for (std::size_t i = 0; i < got; ++i) {
            // Floats hold every integer up to 2^24 exactly.
            inOrder = inOrder && buffer[i] == static_cast<float>(expected);
            ++expected;
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, kTotal);
    EXPECT_TRUE(ring.empty());
}

} // namespace
} // namespace audio
