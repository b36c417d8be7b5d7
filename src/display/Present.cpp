// The conversion of a 16-bit frame to RGB through the gamma ramp, with per-channel lookup tables.
#include "display/Present.h"

#include <array>

namespace vunt {

namespace {

// The widened level of a b-bit channel value: its bits repeated down to 8 bits, which is
// (v << (8 - b)) | (v >> (2b - 8)) for the 4- to 8-bit channels a display has.
unsigned WidenLevel(unsigned v, unsigned bits) {
    if (bits == 0) return 0;
    if (bits >= 8) return v & 0xFFu;
    unsigned level = 0;
    int shift = 8 - static_cast<int>(bits);
    for (; shift > -static_cast<int>(bits); shift -= static_cast<int>(bits))
        level |= shift >= 0 ? v << shift : v >> -shift;
    return level & 0xFFu;
}

unsigned BitsOf(unsigned max) {
    unsigned n = 0;
    while (max != 0) {
        max >>= 1;
        ++n;
    }
    return n;
}

// One channel: where it sits in a pixel and its output byte for every value it can hold.
struct Channel {
    unsigned shift = 0;
    unsigned max = 0;
    std::array<std::uint8_t, 256> out{};
};

Channel MakeChannel(unsigned shift, unsigned max, const std::array<std::uint16_t, 256>* ramp) {
    Channel c;
    c.shift = shift >= 16 ? 0 : shift;
    c.max = shift >= 16 ? 0 : max;
    const unsigned bits = BitsOf(c.max);
    for (unsigned v = 0; v <= c.max; ++v) {
        const unsigned level = WidenLevel(v, bits);
        c.out[v] = static_cast<std::uint8_t>(ramp ? (*ramp)[level] >> 8 : level);
    }
    return c;
}

} // namespace

void ConvertFrameToRgb(const Surface& frame, const PixelLayout& layout, const GammaRamp* ramp,
                       std::uint8_t* out) {
    const Channel r = MakeChannel(layout.RedShift, layout.RedMax, ramp ? &ramp->red : nullptr);
    const Channel g =
        MakeChannel(layout.GreenShift, layout.GreenMax, ramp ? &ramp->green : nullptr);
    const Channel b = MakeChannel(layout.BlueShift, layout.BlueMax, ramp ? &ramp->blue : nullptr);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint16_t* row = frame.Row(y);
        for (int x = 0; x < frame.width; ++x) {
            const unsigned p = row[x];
            out[0] = r.out[(p >> r.shift) & r.max];
            out[1] = g.out[(p >> g.shift) & g.max];
            out[2] = b.out[(p >> b.shift) & b.max];
            out += 3;
        }
    }
}

} // namespace vunt
