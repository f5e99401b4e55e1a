#include "platform/audio/engine/SampleHandOff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace audio {
namespace {

std::vector<float> ramp(std::size_t n) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(i); // exact up to 2^24
    return v;
}

// A producer four rings ahead goes to sleep on the full ring, stays asleep while the consumer
// takes nothing, and wakes only once the consumer has made room: it looks again at most about
// once for each batch taken out, never in a loop of its own.
TEST(SampleHandOff, AProducerAheadOfTheConsumerSleepsUntilItMakesRoom) {
    constexpr std::size_t kCapacity = 1024, kBatch = 256, kTotal = 4 * kCapacity;
    SampleHandOff handOff(kCapacity, kBatch);
    const std::vector<float> samples = ramp(kTotal);
    std::atomic<bool> pushed{false};
    std::thread producer([&] {
        handOff.push(samples.data(), samples.size());
        pushed = true;
        handOff.close();
    });

    handOff.awaitProducerSleeps(1);
    // Asleep on the full ring, and not looking: nothing was taken out yet.
    EXPECT_FALSE(pushed);
    EXPECT_EQ(handOff.fullRingCounts().sleeps, 1u);
    EXPECT_EQ(handOff.fullRingCounts().wakeups, 0u);

    std::vector<float> received;
    std::vector<float> batch(kBatch);
    std::uint64_t pops = 0;
    while (const std::size_t n = [&] {
        // After the close and the last sample, the next pop waits for the next stream: shut
        // the hand-off down once everything has arrived, so that it returns 0.
        if (received.size() == kTotal) handOff.shutdown();
        return handOff.pop(batch.data(), batch.size());
    }()) {
        received.insert(received.end(), batch.begin(), batch.begin() + static_cast<long>(n));
        ++pops;
    }
    producer.join();

    EXPECT_TRUE(pushed);
    EXPECT_EQ(received, samples);
    const SampleHandOff::FullRingCounts counts = handOff.fullRingCounts();
    EXPECT_GE(counts.sleeps, 1u);
    // Each wake-up follows a batch taken out (a spurious one now and then aside): a polling
    // producer would count thousands here.
    EXPECT_LE(counts.wakeups, pops + 4) << "pops: " << pops;
}

// The producer's end of a stream waits for the consumer to have dealt with the last sample;
// the same threads then carry the next stream.
TEST(SampleHandOff, AClosedStreamDrainsAndTheNextOneFollows) {
    SampleHandOff handOff(64, 16);
    std::vector<float> consumed;
    std::atomic<std::size_t> dealtWith{0};
    std::thread consumer([&] {
        std::vector<float> out(64);
        while (const std::size_t n = handOff.pop(out.data(), out.size())) {
            consumed.insert(consumed.end(), out.begin(), out.begin() + static_cast<long>(n));
            dealtWith += n;
        }
    });
    const std::vector<float> samples = ramp(10); // less than a batch: only the close sends it
    for (int stream = 0; stream < 2; ++stream) {
        handOff.open();
        handOff.push(samples.data(), samples.size());
        handOff.close();
        handOff.awaitDrained();
        EXPECT_EQ(dealtWith.load(), samples.size() * static_cast<std::size_t>(stream + 1));
    }
    handOff.shutdown();
    consumer.join();
    EXPECT_EQ(consumed.size(), 2 * samples.size());
    EXPECT_EQ(handOff.fullRingCounts().sleeps, 0u);
}

} // namespace
} // namespace audio
