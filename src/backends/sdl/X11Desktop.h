// The X11 side of the desktop: the root window's picture and the monitor's power level (DPMS).
#pragma once

#include "platform/Platform.h"

struct _XImage;
struct SDL_Window;

namespace vunt {

// An X image (any TrueColor layout, its channel masks set) converted to RGB.
void ImageToRgb(_XImage* image, DesktopImage& out);
// Takes an SDL window off the screen at once. SDL leaving full screen on the window's way out
// waits up to 100 ms for a window manager to resize it; an unmapped window is released at once.
void UnmapWindow(SDL_Window* window);

// The rectangle (x, y, width, height) of the root window read into out as RGB; false when there
// is no X display (Wayland without XWayland) or the read fails.
bool ReadRootWindow(int x, int y, int width, int height, DesktopImage& out);

// The monitor power services the low-power request needs; the X11 one and test fakes.
class MonitorPower {
  public:
    virtual ~MonitorPower() = default;
    virtual bool Capable() = 0;
    virtual bool Enabled() = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual void ForceStandby() = 0;
};

// Asks for standby where the display can do it, enabling power management for the request when
// it was off; returns whether power management must be switched off again at the end.
bool RequestStandby(MonitorPower& power);

// Monitor power through the X11 DPMS extension of the display named by $DISPLAY.
class X11MonitorPower : public MonitorPower {
  public:
    X11MonitorPower();
    ~X11MonitorPower() override;
    bool Capable() override;
    bool Enabled() override;
    void Enable() override;
    void Disable() override;
    void ForceStandby() override;

  private:
    void* display_ = nullptr;
};

} // namespace vunt
