// Creation and locking of software surfaces.
#include "display/Surface.h"

namespace vunt {

SurfaceSlot MakeSurface(int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return nullptr;
    auto s = std::make_unique<Surface>();
    s->width = width;
    s->height = height;
    // Rows are stored without padding, which the size of the pixel array below relies on.
    s->pitch = width;
    s->pixels.assign(static_cast<std::size_t>(width) * height, 0);
    return s;
}

LockedPixels Lock(Surface* surface) {
    if (surface == nullptr) return {};
    // The surface counts its pitch in 16-bit pixels, the lock in bytes.
    return {surface->pixels.data(), surface->pitch * 2};
}

// Lock only lends a pointer into the surface's own vector, so nothing needs releasing.
void Unlock(Surface* surface) {
    (void)surface;
}

} // namespace vunt
