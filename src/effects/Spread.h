// The four wave effects SpreadA1 to SpreadA4: their records and SpreadStep.
#pragma once

#include <cstdint>

namespace vunt {

// One wave effect. bandTop, bandHeight and step serve the travelling bands (SpreadA1, SpreadA2);
// amplitude is taken as signed 8-bit except by SpreadA3, whose phase swings it.
struct SpreadState {
    bool active = false;
    std::int16_t bandTop = 0;
    std::int16_t bandHeight = 0; // 3 to 17
    std::int8_t step = 0;        // rows per frame: -1, +1 or +2
    std::int16_t amplitude = 0;  // pixels at full sine; never reset by a start
    std::uint8_t phase = 0;      // SpreadA3's amplitude swing; never reset
    std::uint16_t sineSpan = 0;  // 64, 128, 256 or 512
};

// The four waves. Lifetime: the whole process; zero at start, never reset by a phase change.
struct SpreadWaves {
    SpreadState A1, A2, A3, A4;
};
extern SpreadWaves Spread;
void ResetSpread();

// Runs or tests SpreadA1, SpreadA2, SpreadA4, SpreadA3, in that order.
void SpreadStep();

} // namespace vunt
