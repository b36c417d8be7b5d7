// The X11 side of hosted runs: the host's window id, its desktop picture, its disappearance, and
// the monitor's power state.
#pragma once

#include "platform/Platform.h"

#include <string>

namespace vunt {

// A window id as hosts write it: decimal or 0x hexadecimal, nonzero, at most 32 bits; false for
// anything else ("-1", "garbage", "").
bool ParseWindowId(const std::string& text, unsigned long& out);

// A connection of our own to the host's window: whether it exists, the desktop picture a host
// offers on it (_SCREENSAVER_SCREENSHOT), and whether it has gone away since.
class X11HostWindow {
  public:
    ~X11HostWindow();
    // Opens the display and checks the window; false when it names no window.
    bool Open(unsigned long window);
    // The host's picture of the desktop, scaled as the window is; false when there is none.
    bool Screenshot(DesktopImage& out);
    // True once the window has been destroyed (or can no longer be read).
    bool Gone();

  private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    bool gone_ = false;
};

// The monitor's power state through DPMS on a connection of its own, read at most every 250 ms.
class X11PowerState {
  public:
    ~X11PowerState();
    // True while DPMS is enabled and its level is not "on"; false without DPMS or a display.
    bool MonitorOff(std::uint32_t nowMs);

  private:
    void* display_ = nullptr;
    bool opened_ = false, off_ = false;
    std::uint32_t readAt_ = 0;
};

// The root window of the display named by $DISPLAY; 0 without one.
unsigned long RootWindowId();

// X errors the saver survives (a host window destroyed under it) are counted, not fatal:
// installs a process-wide X error handler that ignores them.
void SurviveXErrors();
// Waits until the X server has answered every request sent on display (an Xlib Display*).
void SyncXDisplay(void* display);

} // namespace vunt
