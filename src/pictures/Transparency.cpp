// Flattening a picture's alpha for the surface it is loaded into.
#include "pictures/Transparency.h"

namespace vunt {

namespace {

// c * a / 255, rounded to the nearest (255 is odd, so there is never a tie).
std::uint8_t OverBlack(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((unsigned{c} * a + 127) / 255);
}

} // namespace

void FlattenAlpha(RgbPicture& pic, Transparency rule) {
    if (pic.alpha.empty()) return;
    for (std::size_t i = 0; i < pic.alpha.size(); ++i) {
        std::uint8_t* p = pic.rgb.data() + 3 * i;
        const std::uint8_t a = pic.alpha[i];
        if (rule == Transparency::OverBlack) {
            for (int k = 0; k < 3; ++k) p[k] = OverBlack(p[k], a);
        } else if (a < 128) {
            // Full red and blue reduce to the display's key whatever its layout.
            p[0] = 255;
            p[1] = 0;
            p[2] = 255;
        }
    }
    pic.alpha = {};
}

} // namespace vunt
