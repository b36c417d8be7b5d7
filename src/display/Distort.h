// The distortion blits: sine waves, tile explosions and rotations, shears and sweeps, each made of
// many clipped strip or tile copies.
#pragma once

#include "display/Surface.h"

#include <array>
#include <cstdint>

namespace vunt {

// Shifts the rows of a band (rows y to y + bandHeight - 1) sideways along a sine that runs over
// span entries of the table; rows above the band are copied at x = 0, rows below at x, all down
// to row 240. x, y, width, sx, sy, bandHeight and amplitude are 16-bit; height is not used.
void WaveBlit(Surface* destination, int x, int y, int width, int height, const Surface* source,
              int sx, int sy, int bandHeight, int amplitude, unsigned span);

// Spreads the 16 x 12 tiles of the picture away from the centre by spread / 64 of their distance.
void TileExplodeBlit(Surface* destination, const Surface* source, std::int32_t spread);

// Turns the top-left corners of the 32 x 24 tiles by (amount AND 255) / 256 of a turn about
// (144, 108) and spreads them by (amount + 128) / 128; the tiles stay upright.
void TileRotateBlit(Surface* destination, const Surface* source, std::int32_t amount);

// Copies strip-wide columns (vertical 0) or strip-high rows, strip n placed at
// centre + factor * (n * strip - centre) / 256 from x (or y); factor is clamped to -256 ... 256.
void ShearBlit(Surface* destination, int x, int y, int width, int height, const Surface* source,
               int sx, int sy, int factor, int centre, int strip, int flags, int vertical);

// The row sweep of the slash transition: 240 row angles, the direction byte stored right after
// them (it is read as the angle of row 240), and the head and tail rows of the moving pairs.
// Process-wide; prepared by SlashBlit's commands 1 and 2, reset by ResetDistortState.
struct SlashRows {
    std::array<std::uint8_t, 241> angles{}; // [240] is the direction byte: 0 rising, 64 falling
    std::int16_t head = 0;
    std::int16_t tail = 0;
};
extern SlashRows SlashState;

// Command 1 prepares rising angles, 2 falling ones (nothing drawn); any other command steps the
// rows and draws every row shifted by its angle.
void SlashBlit(Surface* destination, const Surface* source, std::int8_t command);

// The running phase of RowWaveBlit: starts at 0, advances by 240 per call, lives for the run.
extern std::uint8_t RowWavePhase;

// Shifts every row sideways along a sine that moves on by 240 rows per call.
void RowWaveBlit(Surface* destination, const Surface* source, std::int32_t amplitude);

// Shifts every column down by base plus a sine (2.5 periods across the screen); 16-bit arguments.
void ColumnWaveBlit(Surface* destination, const Surface* source, int amplitude, int base);

// SlashState and RowWavePhase back to their program-start values (tests).
void ResetDistortState();

} // namespace vunt
