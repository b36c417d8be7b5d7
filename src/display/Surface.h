// A software drawing surface of 16-bit pixels: the plain record every drawing operation works on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vunt {

struct Surface {
    int width = 0;
    int height = 0;
    int pitch = 0; // pixels from the start of one row to the next
    std::vector<std::uint16_t> pixels;
    std::uint16_t colorKey = 0; // source colour key; used by copies with flag 17
    bool hasColorKey = false;

    std::uint16_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * pitch; }
    const std::uint16_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * pitch;
    }
    std::uint16_t& At(int x, int y) { return Row(y)[x]; }
    std::uint16_t At(int x, int y) const { return Row(y)[x]; }
};

// A variable that holds one surface or none.
using SurfaceSlot = std::unique_ptr<Surface>;

// A new surface of the given size, all pixels 0, without colour key; null for a size below 1 or
// above 8192 in either direction.
SurfaceSlot MakeSurface(int width, int height);

// Pixels and row pitch in bytes of a locked surface; pixels is null when the lock failed.
struct LockedPixels {
    std::uint16_t* pixels = nullptr;
    int pitchBytes = 0;
};
LockedPixels Lock(Surface* surface);
void Unlock(Surface* surface);

} // namespace vunt
