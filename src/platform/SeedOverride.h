// The random seed a benchmark names in VUNT_SEED, read alike by every desktop backend.
#pragma once

#include <cstdint>

namespace vunt {

// The number VUNT_SEED holds when it starts with a digit (so runs of the same show can be
// compared), else clock, the seed a start-up takes of its own.
std::uint32_t SeedFromEnvironment(std::uint32_t clock);

} // namespace vunt
