/*
 * Draws from one process-wide 64-bit Mersenne Twister, built on first use, and returns the upper
 * half of each output.
 */
#include "platform/foundation/Random.h"

#include <random>

namespace foundation {

namespace {
std::mt19937_64& engine() {
    static std::mt19937_64 e{std::random_device{}()};
    return e;
}
} // namespace

std::uint32_t arc4random() { return static_cast<std::uint32_t>(engine()() >> 32); }

void seedRandom(std::uint64_t seed) { engine().seed(seed); }

} // namespace foundation
