// XGetImage of the root window converted to RGB, and DPMS standby, with X errors kept quiet.
#include "backends/sdl/X11Desktop.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/dpms.h>

#include <cstdlib>
#include <vector>

namespace vunt {

namespace {

// Copies a rectangle of the root window into RGB bytes, takes SDL windows off the screen and
// drives the monitor's power level. Xlib's default error handler ends the process, so the root
// read and the DPMS calls run inside QuietX, which swaps in a handler that ignores errors.
// ReadRootWindow opens a connection for each call and hands the XImage to ImageToRgb, which
// decodes it with one ChannelReader per colour. X11MonitorPower keeps one connection for its
// lifetime, and RequestStandby drives it through the MonitorPower interface.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Runs body with X errors ignored, flushing them before the previous handler comes back.
template <typename Body> void QuietX(Display* display, Body body) {
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    body();
    // Calls such as DPMSEnable only queue a request, so an error from one could otherwise arrive
    // after the swap back and reach the previous handler.
    XSync(display, False);
    XSetErrorHandler(previous);
}

// Counts the zero bits below the mask's lowest set bit: 0xF800 gives 11. A zero mask gives 0;
// without the first test the loop would never end.
int LowBit(unsigned long mask) {
    int n = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// One channel of a pixel widened to 8 bits, value * 255 / max, by a table of every value.
struct ChannelReader {
    unsigned long mask = 0;
    int shift = 0;
    std::vector<std::uint8_t> bytes;

    // For mask 0xF800 the shift is 11 and max is 31, so the table has 32 entries and value 16
    // becomes 16 * 255 / 31 = 131.
    explicit ChannelReader(unsigned long m) : mask(m), shift(LowBit(m)) {
        const unsigned long max = m >> shift;
        if (max == 0) {
            bytes.assign(1, 0);
            return;
        }
        // A channel wider than 16 bits gets an empty table, and operator() then does the division
        // for each pixel.
        bytes.resize(max > 0xFFFF ? 0 : max + 1);
        for (unsigned long v = 0; v < bytes.size(); ++v)
            bytes[v] = static_cast<std::uint8_t>(v * 255u / max);
    }
    std::uint8_t operator()(unsigned long pixel) const {
        const unsigned long v = (pixel & mask) >> shift;
        if (v < bytes.size()) return bytes[v];
        return mask == 0 ? 0 : static_cast<std::uint8_t>(v * 255u / (mask >> shift));
    }
};

// The pixel at p of an image of 16, 24 or 32 bits a pixel in the given byte order.
unsigned long ReadPixel(const unsigned char* p, int bytes, bool msbFirst) {
    // Building the value byte by byte makes the result independent of the host's own byte order:
    // bytes 12 34 with msbFirst give 0x1234.
    unsigned long pixel = 0;
    for (int i = 0; i < bytes; ++i)
        pixel |= static_cast<unsigned long>(p[msbFirst ? bytes - 1 - i : i]) << (8 * i);
    return pixel;
}

} // namespace

// The image's memory is read directly; only a layout other than 16, 24 or 32 bits a pixel is read
// through XGetPixel.
void ImageToRgb(_XImage* image, DesktopImage& out) {
    out.width = image->width;
    out.height = image->height;
    out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
    const ChannelReader red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    const int bpp = image->bits_per_pixel;
    const bool direct = bpp == 16 || bpp == 24 || bpp == 32;
    const bool msbFirst = image->byte_order == MSBFirst;
    std::uint8_t* p = out.rgb.data();
    for (int y = 0; y < image->height; ++y) {
        // Rows may end in padding, so each start comes from bytes_per_line, not from width times
        // pixel size.
        const auto* row = reinterpret_cast<const unsigned char*>(image->data) +
                          static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel =
                direct ? ReadPixel(row + x * (bpp / 8), bpp / 8, msbFirst) : XGetPixel(image, x, y);
            *p++ = red(pixel);
            *p++ = green(pixel);
            *p++ = blue(pixel);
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
    // SDL_GetWindowWMInfo fails unless the caller has filled in the version first.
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
    // A rectangle reaching outside the root window is an X error; with the handler swapped, image
    // just stays null.
    QuietX(display, [&] {
        image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
    });
    // Refuses shallow layouts such as 8 bits a pixel, where pixels are usually palette indices and
    // not colour channels.
    const bool ok = image != nullptr && image->bits_per_pixel >= 15;
    if (ok) ImageToRgb(image, out);
    if (image != nullptr) XDestroyImage(image);
    XCloseDisplay(display);
    return ok;
}

bool RequestStandby(MonitorPower& power) {
    if (!power.Capable()) return false;
    // Read before Enable changes it, since this is the answer the caller gets. The server rejects
    // a forced level while DPMS is disabled, hence Enable first.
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

// A null display_ ends here as false. The other methods pass display_ on untested, so they may be
// called only after this has returned true, as RequestStandby does.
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
    // Stays False when the query fails, so a failed read counts as power management being off.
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
