// The distortion blits, each a sequence of BlitClipped strip or tile copies placed by integer
// (and for the tile explosion, one double-precision) arithmetic on the sine table.
#include "display/Distort.h"

#include "display/Blit.h"
#include "display/Display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vunt {

SlashRows SlashState;
std::uint8_t RowWavePhase = 0;

void ResetDistortState() {
    SlashState = SlashRows{};
    RowWavePhase = 0;
}

namespace {

std::int16_t As16(std::int64_t v) {
    return static_cast<std::int16_t>(v);
}

// A position far off any surface, kept inside int range; BlitClipped refuses it either way.
int Position(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 30), 1 << 30));
}

// Table entry k; entries past 512 repeat the period (entry k is entry k - 512), so that a span
// beyond one period never reads outside the table.
std::int64_t SineEntry(std::uint32_t k) {
    if (k > 512) k = (k - 1) % 512 + 1;
    return SineTable[k];
}

// amplitude x sine of byte angle a.
std::int64_t SineOfAngle(unsigned a, std::int64_t amplitude) {
    return (SineTable[2 * (a & 255u)] * amplitude) >> 16;
}

} // namespace

void WaveBlit(Surface* destination, int x, int y, int width, int height, const Surface* source,
              int sx, int sy, int bandHeight, int amplitude, unsigned span) {
    (void)height;
    x = As16(x), y = As16(y), width = As16(width), sx = As16(sx), sy = As16(sy);
    bandHeight = As16(bandHeight), amplitude = As16(amplitude);
    span &= 0xFFFFu;
    if (bandHeight < 1) return; // the sine step divides by the band height
    const auto m = static_cast<std::uint32_t>((std::int64_t{span} * 65536) / bandHeight);
    BlitClipped(destination, 0, 0, width, y, source, sx, sy, CopyAll);
    std::uint32_t k = 0;
    for (int j = 0; j < bandHeight; ++j) {
        k += m;
        const int r = y + j;
        const auto offset = static_cast<int>((SineEntry(k >> 16) * amplitude) >> 16);
        BlitClipped(destination, x + offset, r, width, 1, source, sx, sy + r, CopyAll);
    }
    BlitClipped(destination, x, y + bandHeight, width, 240 - y - bandHeight, source, sx,
                sy + y + bandHeight, CopyAll);
}

void TileExplodeBlit(Surface* destination, const Surface* source, std::int32_t spread) {
    const std::int64_t s = std::int64_t{spread} + 64;
    for (int r = 0; r < 20; ++r) {
        const std::int64_t row = static_cast<std::int64_t>(std::trunc(r - 9.5));
        const std::int64_t y = 120 + ((row * 12 * s) >> 6);
        for (int k = 0; k < 20; ++k) {
            const std::int64_t x =
                160 + (static_cast<std::int64_t>(std::trunc((k - 9.5) * 16.0 * double(s))) >> 6);
            BlitClipped(destination, Position(x), Position(y), 16, 12, source, 16 * k, 12 * r,
                        CopyAll);
        }
    }
}

void TileRotateBlit(Surface* destination, const Surface* source, std::int32_t amount) {
    const std::int64_t S = SineTable[2 * (static_cast<std::uint32_t>(amount) & 255u)];
    const std::int64_t K = SineTable[2 * ((static_cast<std::uint32_t>(amount) + 64u) & 255u)];
    const std::int64_t m = std::int64_t{amount} + 128;
    for (int y = 0; y < 240; y += 24) {
        for (int k = 0; k < 10; ++k) {
            const std::int64_t u = 32 * k - 144, v = y - 108;
            const std::int64_t X = ((((u * K) >> 16) - ((v * S) >> 16)) * m >> 7) + 144;
            const std::int64_t Y = ((((u * S) >> 16) + ((v * K) >> 16)) * m >> 7) + 108;
            BlitClipped(destination, Position(X), Position(Y), 32, 24, source, 32 * k, y, CopyAll);
        }
    }
}

void ShearBlit(Surface* destination, int x, int y, int width, int height, const Surface* source,
               int sx, int sy, int factor, int centre, int strip, int flags, int vertical) {
    if (strip < 1) return; // no strip would ever cover the length
    factor = std::clamp(factor, -256, 256);
    const std::int64_t length = std::llabs(vertical ? std::int64_t{height} : std::int64_t{width});
    for (std::int64_t at = 0; at < length; at += strip) {
        const std::int64_t shift = (factor * (at - centre)) >> 8;
        // A last, partial strip copies only the columns (or rows) that remain.
        const auto part = static_cast<int>(std::min<std::int64_t>(strip, length - at));
        if (vertical)
            BlitClipped(destination, x, Position(y + shift), width, part, source, sx,
                        Position(sy + at), flags);
        else
            BlitClipped(destination, Position(x + shift), y, part, height, source,
                        Position(sx + at), sy, flags);
    }
}

namespace {

void PrepareSlash(std::uint8_t angle) {
    SlashState.angles.fill(angle);
    SlashState.head = 2;
    SlashState.tail = 0;
}

// One step of the moving pairs: rows tail .. head - 1 turn by delta; the head takes in the next
// pair once its last row has made the first step, the tail lets a pair go at the end angle.
void StepSlash(int delta, std::uint8_t firstStep, std::uint8_t endAngle) {
    SlashRows& s = SlashState;
    if (s.tail < s.head) {
        for (int i = std::max<int>(s.tail, 0); i < s.head && i < 240; ++i)
            s.angles[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(s.angles[static_cast<std::size_t>(i)] + delta);
    }
    if (s.head >= 1 && s.head <= 240 &&
        s.angles[static_cast<std::size_t>(s.head - 1)] == firstStep && s.head < 240)
        s.head = static_cast<std::int16_t>(s.head + 2);
    if (s.tail >= 0 && s.tail <= 240 && s.angles[static_cast<std::size_t>(s.tail)] == endAngle)
        s.tail = static_cast<std::int16_t>(s.tail + 2);
}

} // namespace

void SlashBlit(Surface* destination, const Surface* source, std::int8_t command) {
    if (command == 1 || command == 2) {
        PrepareSlash(command == 1 ? 0 : 64);
        return;
    }
    if (SlashState.angles[240] == 0)
        StepSlash(2, 2, 194);
    else
        StepSlash(-2, 62, 0);
    for (int i = 0; i < 240; ++i) {
        const int offset = As16(SineOfAngle(SlashState.angles[static_cast<std::size_t>(i)], 320));
        BlitClipped(destination, offset, i, 320, 1, source, 0, i, CopyAll);
    }
}

void RowWaveBlit(Surface* destination, const Surface* source, std::int32_t amplitude) {
    for (int i = 0; i < 240; ++i) {
        RowWavePhase = static_cast<std::uint8_t>(RowWavePhase + 1);
        const int offset = As16(SineOfAngle(RowWavePhase, amplitude));
        BlitClipped(destination, offset, i, 320, 1, source, 0, i, CopyAll);
    }
}

void ColumnWaveBlit(Surface* destination, const Surface* source, int amplitude, int base) {
    amplitude = As16(amplitude), base = As16(base);
    unsigned q = 0;
    for (int i = 0; i < 320; ++i) {
        q = (q + 2) & 255u;
        const int offset = As16(SineOfAngle(q, amplitude)) + base;
        BlitClipped(destination, i, offset, 1, 240, source, i, 0, CopyAll);
    }
}

} // namespace vunt
