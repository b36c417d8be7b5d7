// The linear congruential random source shared by every caller.
#include "common/Random.h"

namespace vunt {

std::uint32_t RandomSeed = 1;

void SeedRandom(std::uint32_t value) {
    RandomSeed = value;
}

void ResetRandom() {
    RandomSeed = 1;
}

std::uint32_t NextRandom() {
    RandomSeed = RandomSeed * 214013u + 2531011u;
    return (RandomSeed >> 16) & 0x7FFFu;
}

} // namespace vunt
