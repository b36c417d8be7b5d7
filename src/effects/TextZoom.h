// The text-window effects expansion, expansion2 and GURUGURU: their records, ExpansionStep and
// GuruguruStep.
#pragma once

#include <cstdint>

namespace vunt {

// The two zooms around the typing cursor. Each has its own state; the geometry is shared, and
// both apply their updates to it when they run together. Lifetime: the whole process; zero at
// start, never reset by a phase change.
struct TextZoomState {
    std::uint8_t expansionState = 0;  // 0 idle, 1 growing, 2 shrinking
    std::uint8_t expansion2State = 0; // likewise
    std::int8_t jitterX = 0;          // 0 to -7
    std::int8_t jitterY = 0;          // 0 to -7
    std::int16_t zoom = 0;            // 1/512 units, up to 2560
    std::int16_t zoomX = 0;           // screen position of the patch's top-left corner
    std::int16_t zoomY = 0;
    std::uint8_t holdCounter = 0; // growing frames; shrinking follows when it wraps
};
extern TextZoomState TextZoom;
void ResetTextZoom();

// The orbiting copies of the text window. Lifetime: as TextZoom.
struct GuruguruState {
    std::uint8_t state = 0; // 0 idle, 1 widening, 2 narrowing
    std::uint8_t angleA = 0;
    std::uint8_t angleB = 0; // a quarter turn ahead of angleA
    std::uint8_t radius = 0; // 0 to 252
    std::uint8_t copies = 0; // 2, 3 or 4
};
extern GuruguruState Guruguru;
void ResetGuruguru();

// Runs or tests expansion, then expansion2.
void ExpansionStep();
// Runs or tests GURUGURU.
void GuruguruStep();

} // namespace vunt
