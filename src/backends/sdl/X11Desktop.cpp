// XGetImage of the root window converted to RGB, and DPMS standby, with X errors kept quiet.
#include "backends/sdl/X11Desktop.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/dpms.h>

#include <cstdlib>

namespace vunt {

namespace {

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Runs body with X errors ignored, flushing them before the previous handler comes back.
template <typename Body> void QuietX(Display* display, Body body) {
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    body();
    XSync(display, False);
    XSetErrorHandler(previous);
}

int LowBit(unsigned long mask) {
    int n = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// One channel of a pixel widened to 8 bits.
std::uint8_t ChannelByte(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = LowBit(mask);
    const unsigned long max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

} // namespace

void ImageToRgb(_XImage* image, DesktopImage& out) {
    out.width = image->width;
    out.height = image->height;
    out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
    std::uint8_t* p = out.rgb.data();
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            *p++ = ChannelByte(pixel, image->red_mask);
            *p++ = ChannelByte(pixel, image->green_mask);
            *p++ = ChannelByte(pixel, image->blue_mask);
        }
    }
}

namespace {

bool HasDisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && name[0] != '\0';
}

} // namespace

void UnmapWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XUnmapWindow(info.info.x11.display, info.info.x11.window);
    XSync(info.info.x11.display, False);
}

bool ReadRootWindow(int x, int y, int width, int height, DesktopImage& out) {
    if (!HasDisplayName() || width <= 0 || height <= 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XImage* image = nullptr;
    QuietX(display, [&] {
        image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
    });
    const bool ok = image != nullptr && image->bits_per_pixel >= 15;
    if (ok) ImageToRgb(image, out);
    if (image != nullptr) XDestroyImage(image);
    XCloseDisplay(display);
    return ok;
}

bool RequestStandby(MonitorPower& power) {
    if (!power.Capable()) return false;
    const bool wasOff = !power.Enabled();
    if (wasOff) power.Enable();
    power.ForceStandby();
    return wasOff;
}

X11MonitorPower::X11MonitorPower() {
    if (HasDisplayName()) display_ = XOpenDisplay(nullptr);
}

X11MonitorPower::~X11MonitorPower() {
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

bool X11MonitorPower::Capable() {
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) return false;
    int event = 0, error = 0;
    bool capable = false;
    QuietX(display,
           [&] { capable = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display); });
    return capable;
}

bool X11MonitorPower::Enabled() {
    auto* display = static_cast<Display*>(display_);
    CARD16 level = 0;
    BOOL on = False;
    QuietX(display, [&] { DPMSInfo(display, &level, &on); });
    return on;
}

void X11MonitorPower::Enable() {
    auto* display = static_cast<Display*>(display_);
    QuietX(display, [&] { DPMSEnable(display); });
}

void X11MonitorPower::Disable() {
    auto* display = static_cast<Display*>(display_);
    QuietX(display, [&] { DPMSDisable(display); });
}

void X11MonitorPower::ForceStandby() {
    auto* display = static_cast<Display*>(display_);
    QuietX(display, [&] { DPMSForceLevel(display, DPMSModeStandby); });
}

} // namespace vunt
