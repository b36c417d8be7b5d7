// Small drawing helpers the transition modes share.
#pragma once

#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "pictures/BackgroundChange.h"

#include <cstdint>

namespace vunt {

// A <- B: the whole 320 x 240 picture, every pixel.
inline void CopyWhole(Surface* destination, const Surface* source) {
    BlitFast(destination, 0, 0, 320, 240, source, 0, 0, CopyAll);
}

// Moves an offset 2 toward 0.
inline void MoveTowardZero(std::int16_t& offset) {
    if (offset > 0) {
        offset = static_cast<std::int16_t>(offset - 2);
    } else if (offset < 0) {
        offset = static_cast<std::int16_t>(offset + 2);
    }
}

// On a change's first step, draws mode's variant from the random sequence.
inline void PickVariant(int mode) {
    if (BackgroundChange.ChangeStep == 0) {
        BackgroundChange.ChangeVariant = ChangeVariantOf(mode, NextRandom());
    }
}

inline Surface* Back() {
    return Display.BackBuffer.get();
}
inline Surface* NextPicture() {
    return Display.NextPictureSurface.get();
}
inline Surface* BackPicture() {
    return Display.BackPictureSurface.get();
}

} // namespace vunt
