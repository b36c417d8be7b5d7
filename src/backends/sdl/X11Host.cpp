// Hosted runs on X11: window ids, the host's screenshot property, the window's end, DPMS state.
#include "backends/sdl/X11Host.h"

#include "backends/sdl/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/dpms.h>

#include <cerrno>
#include <cstdlib>

namespace vunt {

namespace {

// Ties the show to a host's X window: parses its id, notices its destruction, fetches the desktop
// picture attached to it, and reports whether the monitor is off. X11HostWindow::Open comes first,
// as it makes the connection and the event selection that Screenshot and Gone depend on.
// XErrorSeen carries errors from the handler back to Open, since X reports them apart from the
// call that caused them. X11PowerState uses a connection of its own, opened at the first
// MonitorOff.
volatile bool XErrorSeen = false;

int CountXError(Display*, XErrorEvent*) {
    XErrorSeen = true;
    return 0;
}

Display* OpenDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return nullptr;
    return XOpenDisplay(nullptr);
}

// The pixmap named by the window's _SCREENSAVER_SCREENSHOT property; 0 when it has none.
Pixmap ScreenshotPixmap(Display* display, Window window) {
    // True asks for an existing atom only; None means no client has ever named the property, so no
    // window can carry it.
    const Atom name = XInternAtom(display, "_SCREENSAVER_SCREENSHOT", True);
    if (name == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = 0;
    // Success alone proves little, as a missing property also returns it, so type, format and
    // count are checked too. Xlib stores 32-bit items as unsigned long, even where that is 64 bits
    // wide.
    if (XGetWindowProperty(display, window, name, 0, 1, False, XA_PIXMAP, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_PIXMAP && format == 32 && count == 1 && data != nullptr)
        pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr) XFree(data);
    return pixmap;
}

} // namespace

// Base 0 accepts decimal, hex and octal: "26" and "0x1a" both give 26. The first-digit test shuts
// out the signs and leading blanks strtoull would take. On failure out is left untouched.
bool ParseWindowId(const std::string& text, unsigned long& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    // strtoull sets errno on overflow but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value == 0 || value > 0xFFFFFFFFull) return false;
    out = static_cast<unsigned long>(value);
    return true;
}

unsigned long RootWindowId() {
    Display* display = OpenDisplay();
    if (display == nullptr) return 0;
    // The id belongs to the server, so it stays valid after this connection closes.
    const Window root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

// The handler is process-wide and stays installed, so a request on a window that has already gone
// no longer ends the process.
void SurviveXErrors() {
    XSetErrorHandler(CountXError);
}

void SyncXDisplay(void* display) {
    XSync(static_cast<Display*>(display), False);
}

X11HostWindow::~X11HostWindow() {
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

bool X11HostWindow::Open(unsigned long window) {
    Display* display = OpenDisplay();
    if (display == nullptr) return false;
    display_ = display;
    window_ = window;
    XErrorHandler previous = XSetErrorHandler(CountXError);
    XErrorSeen = false;
    XWindowAttributes attributes{};
    const bool exists = XGetWindowAttributes(display, window, &attributes) != 0;
    // Asks for the DestroyNotify that Gone waits for.
    if (exists) XSelectInput(display, window, StructureNotifyMask);
    // XSelectInput is only queued; the round trip brings in its error, if any, before XErrorSeen
    // is read.
    XSync(display, False);
    const bool ok = exists && !XErrorSeen;
    XErrorSeen = false;
    XSetErrorHandler(previous);
    return ok;
}

bool X11HostWindow::Screenshot(DesktopImage& out) {
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) return false;
    // xscreensaver keeps it on its own window, which may be the hack's window or a parent of it.
    Pixmap pixmap = 0;
    Window at = window_;
    // Looks at the window itself and then up to three ancestors, stopping before it would climb
    // into the root.
    for (int depth = 0; depth < 4 && pixmap == 0 && at != 0; ++depth) {
        pixmap = ScreenshotPixmap(display, at);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, at, &root, &parent, &children, &count) == 0) break;
        if (children != nullptr) XFree(children);
        at = parent == root ? 0 : parent;
    }
    if (pixmap == 0) return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth) == 0)
        return false;
    XImage* image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    // A pixmap has no visual: its pixels are laid out as the screen's default visual's.
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    // XGetImage leaves the masks of a pixmap's image at zero, and ImageToRgb would turn zero masks
    // into black.
    if (image->red_mask == 0) {
        image->red_mask = visual->red_mask;
        image->green_mask = visual->green_mask;
        image->blue_mask = visual->blue_mask;
    }
    const bool ok = image->bits_per_pixel >= 15;
    if (ok) ImageToRgb(image, out);
    XDestroyImage(image);
    return ok;
}

bool X11HostWindow::Gone() {
    auto* display = static_cast<Display*>(display_);
    if (gone_ || display == nullptr) return gone_;
    // XPending keeps XNextEvent from blocking. Other events are dropped, and once gone_ is set it
    // stays set.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window_) gone_ = true;
    }
    return gone_;
}

X11PowerState::~X11PowerState() {
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

bool X11PowerState::MonitorOff(std::uint32_t nowMs) {
    // Answers from the last reading for 250 ms. The unsigned difference survives the clock's wrap:
    // from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (opened_ && static_cast<std::uint32_t>(nowMs - readAt_) < 250u) return off_;
    if (!opened_) {
        // Marks the attempt, not its success: without a display or DPMS, no later call tries again
        // and the answer stays false.
        opened_ = true;
        Display* display = OpenDisplay();
        int event = 0, error = 0;
        if (display != nullptr && !DPMSQueryExtension(display, &event, &error)) {
            XCloseDisplay(display);
            display = nullptr;
        }
        display_ = display;
    }
    readAt_ = nowMs;
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) return off_ = false;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    // The level counts only while DPMS is enabled; standby, suspend and off all mean the monitor
    // is off.
    off_ = DPMSInfo(display, &level, &enabled) && enabled && level != DPMSModeOn;
    return off_;
}

} // namespace vunt
