// The program's only random source: one process-wide 32-bit seed and its linear congruence.
#pragma once

#include <cstdint>

namespace vunt {

// The seed; holds 1 until SeedRandom is called. Lives for the whole process.
extern std::uint32_t RandomSeed;

void SeedRandom(std::uint32_t value);
// The seed back to its program-start value 1.
void ResetRandom();
// Advances the seed to seed * 214013 + 2531011 and returns (seed >> 16) & 0x7FFF, 0 to 32767.
std::uint32_t NextRandom();

} // namespace vunt
