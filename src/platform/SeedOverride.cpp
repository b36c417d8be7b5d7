// VUNT_SEED read for the desktop backends' random seed.
#include "platform/SeedOverride.h"

#include <cstdlib>

namespace vunt {

std::uint32_t SeedFromEnvironment(std::uint32_t clock) {
    const char* seed = std::getenv("VUNT_SEED");
    if (seed == nullptr || seed[0] < '0' || seed[0] > '9') return clock;
    return static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10));
}

} // namespace vunt
