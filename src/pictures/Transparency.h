// How a loaded picture's transparency shows: over black, or as the colour key.
#pragma once

#include "pictures/BmpReader.h"

#include <cstdint>

namespace vunt {

enum class Transparency : std::uint8_t {
    // A background or slideshow picture, copied without the key: composited over black.
    OverBlack,
    // The title picture or the glyph strip, copied with the key: a pixel less than half opaque
    // becomes the colour key (magenta), every other one is shown opaque.
    ColorKey
};

// Folds the picture's alpha into its colours by the rule and drops it; an opaque picture (alpha
// empty) is left as it is, so a magenta pixel of it stays the key.
void FlattenAlpha(RgbPicture& pic, Transparency rule);

} // namespace vunt
