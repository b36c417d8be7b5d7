// XRender presentation: the changed rectangles of the frame into a pixmap through the socket, the
// screen rectangles they cover composited scaled, bar fills.
#include "backends/sdl/XRenderPresent.h"

#include "display/Scaler.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>

namespace vunt {

namespace {

::Display* Dpy(void* d) {
    return static_cast<::Display*>(d);
}

// The server rounds its sample points its own way: a screen rectangle is composited with this
// many pixels more on each side, so that every pixel whose frame pixel changed is drawn again.
constexpr int kCompositeMargin = 2;

} // namespace

// Draws over SDL's own X connection, which is borrowed here and never closed. The members are set
// only after every check has passed, so a refused window leaves the presenter closed.
bool XRenderPresenter::Open(SDL_Window* window) {
    Close();
    SDL_SysWMinfo info;
    // SDL reads this version to know which layout of the struct the caller was built with, so it
    // must be filled in before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ::Display* display = info.info.x11.display;
    int event = 0, error = 0;
    if (!XRenderQueryExtension(display, &event, &error)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
    XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
    // The source pixmap is created 24 bits deep, so shallower windows are refused.
    if (format == nullptr || attributes.depth < 24) return false;
    display_ = display;
    window_ = info.info.x11.window;
    destination_ = XRenderCreatePicture(display, window_, format, 0, nullptr);
    gc_ = XCreateGC(display, window_, 0, nullptr);
    return true;
}

// Keeps the pixmap while the frame size stays the same. A new pixmap has undefined contents, and
// fresh tells Present to upload the whole frame into it.
bool XRenderPresenter::PrepareSource(int width, int height, bool& fresh) {
    fresh = false;
    if (pixmap_ != 0 && width == width_ && height == height_) return true;
    ::Display* display = Dpy(display_);
    if (source_ != 0) XRenderFreePicture(display, source_);
    if (pixmap_ != 0) XFreePixmap(display, pixmap_);
    // Cleared at once, so that the early return below leaves no freed id for Close to free again.
    source_ = 0;
    pixmap_ = XCreatePixmap(display, window_, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 24);
    XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardRGB24);
    if (format == nullptr) return false;
    source_ = XRenderCreatePicture(display, pixmap_, format, 0, nullptr);
    XRenderSetPictureFilter(display, source_, FilterNearest, nullptr, 0);
    width_ = width;
    height_ = height;
    // The new picture has no transform yet. An empty rectangle equals no target that Present
    // accepts, so SetScale will set one.
    scaledTo_ = SDL_Rect{};
    fresh = true;
    return true;
}

void XRenderPresenter::SetScale(int width, int height, const SDL_Rect& target) {
    if (SDL_RectEquals(&scaledTo_, &target)) return;
    // XRender transforms map destination to source, hence frame size over target size: a 320 pixel
    // wide frame on a 1280 pixel wide target gives 0.25, and target column 640 samples frame
    // column 160.
    XTransform transform = {{{XDoubleToFixed(static_cast<double>(width) / target.w), 0, 0},
                             {0, XDoubleToFixed(static_cast<double>(height) / target.h), 0},
                             {0, 0, XDoubleToFixed(1.0)}}};
    XRenderSetPictureTransform(Dpy(display_), source_, &transform);
    scaledTo_ = target;
}

// A rectangle of the frame, converted to screen pixels, into the source pixmap through the X
// socket.
void XRenderPresenter::Upload(const PresentedFrame& frame, const FramePart& r) {
    upload_.resize(static_cast<std::size_t>(r.w) * r.h);
    frame.ConvertPart(r, upload_.data(), r.w);
    XImage image{};
    image.width = r.w;
    image.height = r.h;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(upload_.data());
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = 24;
    // Rows are packed without padding, matching the stride of r.w pixels given to ConvertPart.
    image.bytes_per_line = r.w * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    if (!XInitImage(&image)) return;
    // The buffer holds just this rectangle, so reading starts at 0, 0 and only the destination is
    // offset. Xlib copies the pixels out during the call, which lets the next Upload reuse the
    // buffer.
    XPutImage(Dpy(display_), pixmap_, static_cast<GC>(gc_), &image, 0, 0, r.x, r.y,
              static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
}

void XRenderPresenter::Composite(const SDL_Rect& screen, const SDL_Rect& target) {
    SDL_Rect r{screen.x - kCompositeMargin, screen.y - kCompositeMargin,
               screen.w + 2 * kCompositeMargin, screen.h + 2 * kCompositeMargin};
    SDL_Rect clipped{};
    // Clipping to target keeps the added margin from painting over the bars.
    if (!SDL_IntersectRect(&r, &target, &clipped)) return;
    // Source coordinates are given in scaled pixels relative to target, and the transform takes
    // them back to the frame. With target.x 160 and a scale of 0.25, screen column 200 becomes 40
    // and reads frame column 10.
    XRenderComposite(Dpy(display_), PictOpSrc, source_, None, destination_, clipped.x - target.x,
                     clipped.y - target.y, 0, 0, clipped.x, clipped.y,
                     static_cast<unsigned>(clipped.w), static_cast<unsigned>(clipped.h));
}

// The top and bottom bars span the window and the side bars only target's height, so none overlap.
// Target must lie inside the window, since the sizes are unsigned. A 1440 x 1080 target at x 240
// in a 1920 x 1080 window gives two side bars 240 wide and two of zero height.
void XRenderPresenter::FillBars(int windowWidth, int windowHeight, const SDL_Rect& target) {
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
    XRenderFillRectangles(Dpy(display_), PictOpSrc, destination_, &black, bars, 4);
}

void XRenderPresenter::Present(const PresentedFrame& frame, int windowWidth, int windowHeight,
                               const SDL_Rect& target, bool repaint) {
    if (display_ == nullptr || target.w <= 0 || target.h <= 0 || frame.Width() <= 0) return;
    bool fresh = false;
    if (!PrepareSource(frame.Width(), frame.Height(), fresh)) return;
    // Must be worked out before SetScale, which overwrites scaledTo_ with the new target.
    const bool whole = repaint || fresh || !SDL_RectEquals(&scaledTo_, &target);
    if (!whole && frame.Changed().empty()) return;
    SetScale(frame.Width(), frame.Height(), target);
    if (fresh) {
        Upload(frame, {0, 0, frame.Width(), frame.Height()});
    } else {
        // The pixmap still holds the rest of the frame from earlier calls, so even a full repaint
        // uploads only what changed.
        for (const FramePart& r : frame.Changed()) Upload(frame, r);
    }
    if (whole) {
        Composite(target, target);
        FillBars(windowWidth, windowHeight, target);
    } else {
        const FramePart place{target.x, target.y, target.w, target.h};
        for (const FramePart& r : frame.Changed()) {
            const FramePart screen = ScreenRectOf(r, frame.Width(), frame.Height(), place);
            Composite({screen.x, screen.y, screen.w, screen.h}, target);
        }
    }
    // Sends the requests still waiting in Xlib's buffer, so the frame does not sit there until
    // later traffic.
    XFlush(Dpy(display_));
}

void XRenderPresenter::Close() {
    if (display_ == nullptr) return;
    ::Display* display = Dpy(display_);
    if (source_ != 0) XRenderFreePicture(display, source_);
    if (pixmap_ != 0) XFreePixmap(display, pixmap_);
    if (destination_ != 0) XRenderFreePicture(display, destination_);
    if (gc_ != nullptr) XFreeGC(display, static_cast<GC>(gc_));
    XFlush(display);
    display_ = nullptr;
    // A zero pixmap_ makes PrepareSource build everything anew after the next Open, which also
    // resets scaledTo_.
    window_ = pixmap_ = source_ = destination_ = 0;
    gc_ = nullptr;
    width_ = height_ = 0;
}

} // namespace vunt
