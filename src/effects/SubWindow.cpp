// The window effects: four framed windows with the logo text, opening for 499 frames and closing
// in turn, and the card flip of the screen about its vertical or horizontal middle line.
#include "effects/SubWindow.h"

#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Distort.h"
#include "display/Zoom.h"
#include "effects/EffectRun.h"

namespace vunt {

// Each step function either advances its running effect by one frame or, while idle, runs the
// trigger test; a pass only fills in the record, so drawing begins on the next call. Both effects
// put a fresh copy of the screen into WorkSurface on every running frame before they draw over the
// BackBuffer. A running frame raises EffectRuns.WindowBusy and the last one lowers it, and neither
// effect starts while the flag is up. The windows are chained by size: each further window waits
// for the one it follows to pass half of its largest size, in opening as in closing.
SubWindowState SubWindows;
WindowRotationState Rotation;

void ResetSubWindow() {
    SubWindows = SubWindowState{};
}
void ResetWindowRotation() {
    Rotation = WindowRotationState{};
}

namespace {

constexpr char kLogoText[] = " Vunt System Ver3.023";
constexpr int kOpeningFrames = 500; // counter values below this open the windows

// Where a window's picture comes from and how its placement is drawn at start.
struct WindowKind {
    bool titlePicture; // VuntPictureSurface, keyed; otherwise WorkSurface, opaque
    int sx, sy, width, height;
    // Twice width and height, since the picture is zoomed by 2 * size. At size 100 window 0 gets a
    // frame 640 * 100 >> 9 = 125 pixels wide, which matches its picture of 320 * 200 / 512.
    int frameWidth, frameHeight; // frame size at size 512
    int largestBase, largestMask, xBase, xMask, yBase, yMask;
};

// Only window 0 takes in the title bar: windows 1 and 2 start at source rows 20 and 100, below its
// 16 rows, and window 3 shows the title picture.
constexpr WindowKind kWindows[4] = {
    {false, 0, 0, 320, 240, 640, 480, 110, 63, 10, 63, 10, 63},
    {false, 0, 20, 160, 120, 320, 240, 70, 63, 160, 63, 0, 127},
    {false, 140, 100, 160, 120, 320, 240, 50, 127, 0, 127, 120, 63},
    {true, 0, 0, 320, 240, 640, 480, 20, 63, 120, 63, 120, 63},
};

// The masks are powers of two less one, so a result lies between base and base + mask: 110 and 63
// give 110 to 173.
std::int16_t Drawn(int base, int mask) {
    return static_cast<std::int16_t>(base +
                                     static_cast<int>(NextRandom() & static_cast<unsigned>(mask)));
}

void StartSubWindow() {
    SubWindowState& s = SubWindows;
    s.extraWindows = static_cast<std::uint8_t>(NextRandom() & 3);
    // All four windows get a placement, even those that extraWindows leaves out.
    for (int i = 0; i < 4; ++i) {
        const WindowKind& k = kWindows[i];
        s.largest[i] = Drawn(k.largestBase, k.largestMask);
        s.x[i] = Drawn(k.xBase, k.xMask);
        s.y[i] = Drawn(k.yBase, k.yMask);
    }
    s.size.fill(0);
    s.frameCounter = 0;
    s.active = true;
}

// The screen moved down 16 rows under a black title bar with the logo text, in WorkSurface.
void PrepareWindowPicture() {
    // Must run before the frame's first DrawWindow, or the windows would appear inside one
    // another's pictures.
    Surface* work = Display.WorkSurface.get();
    FillSurface(work, 0);
    BlitFast(work, 0, 16, 320, 224, Display.BackBuffer.get(), 0, 0, CopyAll);
    DrawGlyphs(work, 0, 0, kLogoText, 21);
}

void DrawWindow(int i) {
    const SubWindowState& s = SubWindows;
    const int size = s.size[i];
    // Without this return a closed window would still get an outline of no size at its corner.
    if (size == 0) return;
    const WindowKind& k = kWindows[i];
    Surface* back = Display.BackBuffer.get();
    const Surface* source =
        k.titlePicture ? Display.VuntPictureSurface.get() : Display.WorkSurface.get();
    const auto scale = static_cast<std::uint32_t>(2 * size);
    ZoomBlit(back, s.x[i], s.y[i], k.width, k.height, source, k.sx, k.sy, 0, 0, scale, scale,
             k.titlePicture ? CopyKeyed : CopyAll);
    const int w = (k.frameWidth * size) >> 9, h = (k.frameHeight * size) >> 9;
    DrawRectOutline(back, s.x[i], s.y[i], s.x[i] + w, s.y[i] + h);
    if (i != 0) return;
    // The bar's 16 rows doubled, like the frame sizes, so the line stays on the bar's lower edge:
    // 8 rows down at size 128.
    const int bar = (32 * size) >> 9;
    DrawLine(back, s.x[0], s.y[0] + bar, s.x[0] + w, s.y[0] + bar);
}

void GrowWindow(int i) {
    std::int16_t& size = SubWindows.size[i];
    // An odd largest is overshot for one frame and then held: with 111 the size goes 110, 112,
    // 111.
    size =
        size < SubWindows.largest[i] ? static_cast<std::int16_t>(size + 2) : SubWindows.largest[i];
}

void ShrinkWindow(int i) {
    std::int16_t& size = SubWindows.size[i];
    // Stops at exactly 0 from odd sizes too (3, 1, 0), which ClosingFrame relies on to see the
    // end.
    size = size > 2 ? static_cast<std::int16_t>(size - 2) : std::int16_t{0};
}

bool MoreThanHalfOpen(int i) {
    return SubWindows.size[i] > SubWindows.largest[i] / 2;
}
bool LessThanHalfOpen(int i) {
    return SubWindows.size[i] < SubWindows.largest[i] / 2;
}

// Window 2 follows window 1, window 1 follows window 0 and window 3 follows window 2; window 2 is
// handled before window 1.
struct Follower {
    int window, leader, minExtra;
};
// As window 2 comes before window 1, it is tested against window 1's size from the previous frame
// and is drawn beneath it. Window 3 comes last, so it sees window 2's new size and lies on top.
constexpr Follower kFollowers[] = {{2, 1, 1}, {1, 0, 0}, {3, 2, 2}};

void OpeningFrame() {
    GrowWindow(0);
    DrawWindow(0);
    for (const Follower& f : kFollowers) {
        if (SubWindows.extraWindows <= f.minExtra || !MoreThanHalfOpen(f.leader)) continue;
        GrowWindow(f.window);
        DrawWindow(f.window);
    }
}

// True when every window taking part has closed.
bool ClosingFrame() {
    ShrinkWindow(0);
    DrawWindow(0);
    for (const Follower& f : kFollowers) {
        if (SubWindows.extraWindows <= f.minExtra) continue;
        // Leaders only shrink here, so once this test holds it goes on holding and the follower
        // closes fully.
        if (LessThanHalfOpen(f.leader)) ShrinkWindow(f.window);
        DrawWindow(f.window);
    }
    for (int i = 0; i <= SubWindows.extraWindows; ++i)
        if (SubWindows.size[i] != 0) return false;
    return true;
}

void SubWindowFrame() {
    SubWindowState& s = SubWindows;
    EffectRuns.WindowBusy = true;
    s.frameCounter = static_cast<std::uint16_t>(s.frameCounter + 1);
    PrepareWindowPicture();
    if (s.frameCounter < kOpeningFrames) {
        OpeningFrame();
        return;
    }
    if (!ClosingFrame()) return;
    s.active = false;
    EffectRuns.WindowBusy = false;
    TraceEffectEnd(EffectId::SubWindow);
}

void StartRotation() {
    WindowRotationState& r = Rotation;
    r.orientation = static_cast<std::uint8_t>(NextRandom() & 1);
    // A quarter turn, where the sine peaks; RotationFrame ends the flip only near this angle, so
    // it stops about as it began.
    r.angle = 64;
    r.active = true;
    r.speed = static_cast<std::uint8_t>((NextRandom() & 3) + 1);
}

void RotationFrame() {
    WindowRotationState& r = Rotation;
    r.angle = static_cast<std::uint8_t>(r.angle + r.speed);
    EffectRuns.WindowBusy = true;
    CopyScreen();
    Surface* back = Display.BackBuffer.get();
    const Surface* work = Display.WorkSurface.get();
    // Only after CopyScreen, which needs the picture that this wipes.
    FillSurface(back, 0);
    const int s = (SineTable[2u * r.angle] << 8) >> 16;
    if (r.orientation == 0)
        ShearBlit(back, 160, 0, 320, 240, work, 0, 0, s, 160, 2, CopyAll, 0);
    else
        ShearBlit(back, 0, 120, 320, 240, work, 0, 0, s, 120, 2, CopyAll, 1);
    // Three angles are accepted because speed 3 does not divide 256: from 64, 85 steps lead to
    // 319, which wraps to 63. Speeds 2 and 4 meet 64 itself on every turn. Each hit then ends the
    // flip with a chance of one in four.
    if (r.angle < 63 || r.angle > 65 || (NextRandom() & 3) != 0) return;
    r.active = false;
    EffectRuns.WindowBusy = false;
    TraceEffectEnd(EffectId::WindowRotation);
}

} // namespace

void SubWindowStep() {
    if (SubWindows.active) {
        SubWindowFrame();
        return;
    }
    // The trigger test runs even while another window effect is busy; a pass at that time is
    // dropped, not kept for later.
    if (!EffectTestPasses(EffectId::SubWindow) || EffectRuns.WindowBusy) return;
    StartSubWindow();
    TraceEffectStart(EffectId::SubWindow);
}

void WindowRotationStep() {
    if (Rotation.active) {
        RotationFrame();
        return;
    }
    if (!EffectTestPasses(EffectId::WindowRotation) || EffectRuns.WindowBusy) return;
    StartRotation();
    TraceEffectStart(EffectId::WindowRotation);
}

} // namespace vunt
