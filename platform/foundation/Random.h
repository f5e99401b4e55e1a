// The system's random numbers, with a seed the device can set so a script is repeatable.
// Named after the phone's arc4random; kept in a namespace because the C library has its own.
#pragma once

#include <cstdint>

namespace foundation {

std::uint32_t arc4random();
// Makes every following arc4random() value a function of `seed` alone.
void seedRandom(std::uint64_t seed);

} // namespace foundation
