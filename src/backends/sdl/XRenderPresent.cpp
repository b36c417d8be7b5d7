// XRender presentation: the frame into a pixmap (shared memory or XPutImage), one scaled composite,
// bar fills.
#include "backends/sdl/XRenderPresent.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include <cstdlib>

namespace vunt {

namespace {

Display* Dpy(void* d) {
    return static_cast<Display*>(d);
}

} // namespace

bool XRenderPresenter::Open(SDL_Window* window) {
    Close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    int event = 0, error = 0;
    if (!XRenderQueryExtension(display, &event, &error)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
    XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
    if (format == nullptr || attributes.depth < 24) return false;
    display_ = display;
    window_ = info.info.x11.window;
    depth_ = attributes.depth;
    destination_ = XRenderCreatePicture(display, window_, format, 0, nullptr);
    gc_ = XCreateGC(display, window_, 0, nullptr);
    return true;
}

bool XRenderPresenter::PrepareSource(int width, int height) {
    if (pixmap_ != 0 && width == width_ && height == height_) return true;
    Display* display = Dpy(display_);
    if (source_ != 0) XRenderFreePicture(display, source_);
    if (pixmap_ != 0) XFreePixmap(display, pixmap_);
    pixmap_ = XCreatePixmap(display, window_, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 24);
    XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardRGB24);
    if (format == nullptr) return false;
    source_ = XRenderCreatePicture(display, pixmap_, format, 0, nullptr);
    XRenderSetPictureFilter(display, source_, FilterNearest, nullptr, 0);
    width_ = width;
    height_ = height;
    scaledTo_ = SDL_Rect{};
    // The frame goes through shared memory where the server allows it, else through the socket.
    if (std::getenv("VUNT_NO_SHM") == nullptr) shared_.Create(display_, width, height);
    return true;
}

void XRenderPresenter::SetScale(int width, int height, const SDL_Rect& target) {
    if (SDL_RectEquals(&scaledTo_, &target)) return;
    XTransform transform = {{{XDoubleToFixed(static_cast<double>(width) / target.w), 0, 0},
                             {0, XDoubleToFixed(static_cast<double>(height) / target.h), 0},
                             {0, 0, XDoubleToFixed(1.0)}}};
    XRenderSetPictureTransform(Dpy(display_), source_, &transform);
    scaledTo_ = target;
}

// The frame's pixels into the source pixmap through the X socket.
void XRenderPresenter::PutThroughSocket(int width, int height) {
    XImage image{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(pixels_.data());
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    if (!XInitImage(&image)) return;
    XPutImage(Dpy(display_), pixmap_, static_cast<GC>(gc_), &image, 0, 0, 0, 0,
              static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void XRenderPresenter::Present(const std::uint8_t* rgb, int width, int height, int windowWidth,
                               int windowHeight, const SDL_Rect& target) {
    if (display_ == nullptr || target.w <= 0 || target.h <= 0 || !PrepareSource(width, height))
        return;
    Display* display = Dpy(display_);
    const std::size_t count = static_cast<std::size_t>(width) * height;
    pixels_.resize(shared_.Ready() ? 0 : count);
    std::uint32_t* pixels = shared_.Ready() ? shared_.NextPixels() : pixels_.data();
    for (std::size_t i = 0; i < count; ++i, rgb += 3)
        pixels[i] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    if (shared_.Ready()) {
        shared_.Put(pixmap_, gc_);
    } else {
        PutThroughSocket(width, height);
    }
    SetScale(width, height, target);
    XRenderComposite(display, PictOpSrc, source_, None, destination_, 0, 0, 0, 0, target.x,
                     target.y, static_cast<unsigned>(target.w), static_cast<unsigned>(target.h));
    const XRenderColor black{0, 0, 0, 0xFFFF};
    const XRectangle bars[] = {
        {0, 0, static_cast<unsigned short>(windowWidth), static_cast<unsigned short>(target.y)},
        {0, static_cast<short>(target.y + target.h), static_cast<unsigned short>(windowWidth),
         static_cast<unsigned short>(windowHeight - target.y - target.h)},
        {0, static_cast<short>(target.y), static_cast<unsigned short>(target.x),
         static_cast<unsigned short>(target.h)},
        {static_cast<short>(target.x + target.w), static_cast<short>(target.y),
         static_cast<unsigned short>(windowWidth - target.x - target.w),
         static_cast<unsigned short>(target.h)},
    };
    XRenderFillRectangles(display, PictOpSrc, destination_, &black, bars, 4);
    XFlush(display);
}

void XRenderPresenter::Close() {
    if (display_ == nullptr) return;
    Display* display = Dpy(display_);
    shared_.Destroy();
    if (source_ != 0) XRenderFreePicture(display, source_);
    if (pixmap_ != 0) XFreePixmap(display, pixmap_);
    if (destination_ != 0) XRenderFreePicture(display, destination_);
    if (gc_ != nullptr) XFreeGC(display, static_cast<GC>(gc_));
    XFlush(display);
    display_ = nullptr;
    window_ = pixmap_ = source_ = destination_ = 0;
    gc_ = nullptr;
    width_ = height_ = 0;
}

} // namespace vunt
