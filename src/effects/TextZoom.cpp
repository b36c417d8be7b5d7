// The text-window effects: the 299-frame magnified patch that follows the typing cursor (the
// screen, or the glyphs alone) and the 126-frame orbit of two to four copies of the text window.
#include "effects/TextZoom.h"

#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Zoom.h"
#include "effects/EffectRun.h"
#include "effects/Typewriter.h"

#include <algorithm>

namespace vunt {

// Both kinds of effect are small state machines: 0 is idle, 1 grows and 2 shrinks back to idle.
// The two zooms differ only in their kZooms row and state byte, and share the position, zoom,
// jitter and hold counter in TextZoom. The orbit keeps its own record and draws the text surface
// directly, without WorkSurface. Running frames raise EffectRuns.WindowBusy, the last one clears
// it, and an idle effect does not start while it is set.
TextZoomState TextZoom;
GuruguruState Guruguru;

void ResetTextZoom() {
    TextZoom = TextZoomState{};
}
void ResetGuruguru() {
    Guruguru = GuruguruState{};
}

namespace {

// Five times in units of 1/512, which makes the 64 x 48 patch exactly 320 x 240, the whole screen.
constexpr std::int16_t FullZoom = 2560;

struct ZoomEffect {
    EffectId id;
    std::uint8_t TextZoomState::*state;
    int slide;       // zoom x moves left by this much per growing frame
    bool textSource; // TextSurface (glyphs only, keyed) instead of the BackBuffer
};

constexpr ZoomEffect kZooms[] = {
    {EffectId::expansion, &TextZoomState::expansionState, 6, false},
    {EffectId::expansion2, &TextZoomState::expansion2State, 5, true},
};

// Text cells are 8 x 16 pixels. The position is worked out anew on every call, so the patch
// follows the typing while the jitter stays fixed for the run: column 10 with jitter -3 gives 77.
int CursorX() {
    return 8 * Typewriter.TypeColumn + TextZoom.jitterX;
}
int CursorY() {
    return 16 * Typewriter.TypeRow + TextZoom.jitterY + Typewriter.TextWindowY;
}

std::int16_t Add16(std::int16_t value, int delta) {
    return static_cast<std::int16_t>(value + delta);
}

// Each jitter, -7 to 0, has to be stored before its CursorX or CursorY call, because those
// functions add it in.
void StartZoom(std::uint8_t& state) {
    TextZoomState& z = TextZoom;
    z.jitterX = static_cast<std::int8_t>(-static_cast<int>(NextRandom() & 7));
    const std::uint32_t r2 = NextRandom();
    z.zoom = 0;
    z.holdCounter = 0;
    z.zoomX = static_cast<std::int16_t>(CursorX());
    z.jitterY = static_cast<std::int8_t>(-static_cast<int>(r2 & 7));
    z.zoomY = static_cast<std::int16_t>(CursorY());
    state = 1;
}

// The 64 x 48 patch around the cursor into WorkSurface; a patch past the source's right or
// bottom edge copies nothing, leaving what WorkSurface held.
void CapturePatch(const Surface* source) {
    // The cursor sits 30 pixels right and 20 down inside the patch, except near the left and top
    // edges, where the patch is held at 0.
    const int sx = std::max(CursorX() - 30, 0);
    const int sy = std::max(CursorY() - 20, 0);
    BlitFast(Display.WorkSurface.get(), 0, 0, 64, 48, source, sx, sy, CopyAll);
}

void GrowZoom(const ZoomEffect& e, std::uint8_t& state) {
    TextZoomState& z = TextZoom;
    // The last step may go below 0 for one frame before the position settles at 0: with a slide of
    // 6, 3 becomes -3 and then 0.
    z.zoomX = z.zoomX > 0 ? Add16(z.zoomX, -e.slide) : 0;
    z.zoomY = z.zoomY > 0 ? Add16(z.zoomY, -4) : 0;
    // The zoom reaches 2580 on frame 43 and is set back to 2560 on the next, after which the
    // outline is no longer drawn.
    if (z.zoom < FullZoom) {
        z.zoom = Add16(z.zoom, 60);
        DrawRectOutline(Display.WorkSurface.get(), 0, 0, 63, 47);
    } else {
        z.zoom = FullZoom;
    }
    // Counts growing and holding together: the byte wraps to 0 on the 256th frame, and that starts
    // the shrinking.
    z.holdCounter = static_cast<std::uint8_t>(z.holdCounter + 1);
    if (z.holdCounter == 0) state = 2;
}

// True when the patch has shrunk away.
bool ShrinkZoom(std::uint8_t& state) {
    TextZoomState& z = TextZoom;
    z.zoom = Add16(z.zoom, -60);
    DrawRectOutline(Display.WorkSurface.get(), 0, 0, 63, 45);
    const bool ended = z.zoom <= 0;
    if (ended) {
        // From 2560 the 43rd step gives -20. The frame is still drawn after this, and a negative
        // zoom would turn into a huge unsigned scale.
        z.zoom = 1;
        state = 0;
        EffectRuns.WindowBusy = false;
    }
    // Drifts towards the middle of the screen, (160, 120), while the patch shrinks.
    if (z.zoomX < 160) z.zoomX = Add16(z.zoomX, 4);
    if (z.zoomY < 120) z.zoomY = Add16(z.zoomY, 4);
    return ended;
}

void ZoomFrame(const ZoomEffect& e, std::uint8_t& state) {
    CapturePatch(e.textSource ? Display.TextSurface.get() : Display.BackBuffer.get());
    // Has to come before ShrinkZoom, which clears the flag on the last frame; set afterwards, it
    // would stay up with no effect running.
    EffectRuns.WindowBusy = true;
    bool ended = false;
    if (state == 1)
        GrowZoom(e, state);
    else
        ended = ShrinkZoom(state);
    const TextZoomState& z = TextZoom;
    const auto scale = static_cast<std::uint32_t>(z.zoom);
    ZoomBlit(Display.BackBuffer.get(), z.zoomX, z.zoomY, 64, 48, Display.WorkSurface.get(), 0, 0, 0,
             0, scale, scale, e.textSource ? CopyKeyed : CopyAll);
    if (ended) TraceEffectEnd(e.id);
}

void RunZoom(const ZoomEffect& e) {
    std::uint8_t& state = TextZoom.*e.state;
    if (state != 0) {
        ZoomFrame(e, state);
        return;
    }
    if (!EffectTestPasses(e.id) || EffectRuns.WindowBusy) return;
    StartZoom(state);
    TraceEffectStart(e.id);
}

void StartGuruguru() {
    GuruguruState& g = Guruguru;
    g.angleA = 0;
    // A quarter turn ahead of angleA, so the two sines give the x and y of a circle.
    g.angleB = 64;
    g.radius = 0;
    g.state = 1;
    g.copies = static_cast<std::uint8_t>(NextRandom() % 3 + 2);
}

// Widens to 252 then narrows to 0; true on the frame the radius is back at 0.
bool StepOrbit() {
    GuruguruState& g = Guruguru;
    if (g.state == 1) {
        // The radius stays a multiple of 4, so the tests for 252 and 0 are met exactly, after 63
        // steps each way. A step that misses 252 would wrap the byte.
        g.radius = static_cast<std::uint8_t>(g.radius + 4);
        if (g.radius == 252) g.state = 2;
        return false;
    }
    g.radius = static_cast<std::uint8_t>(g.radius - 4);
    if (g.radius != 0) return false;
    g.state = 0;
    EffectRuns.WindowBusy = false;
    return true;
}

void DrawOrbit() {
    const GuruguruState& g = Guruguru;
    // Two copies stand opposite each other. Three are 85 apart, leaving one gap of 86, since 256
    // does not divide by 3.
    const int spacing = 256 / g.copies;
    std::uint8_t p = g.angleA, q = g.angleB;
    for (int i = 0; i < g.copies; ++i) {
        p = static_cast<std::uint8_t>(p + spacing);
        q = static_cast<std::uint8_t>(q + spacing);
        BlitClipped(Display.BackBuffer.get(), (SineTable[2u * p] * g.radius) >> 16,
                    (SineTable[2u * q] * g.radius) >> 16, 320, 240, Display.TextSurface.get(), 0, 0,
                    CopyKeyed);
    }
}

} // namespace

void ExpansionStep() {
    for (const ZoomEffect& e : kZooms) RunZoom(e);
}

void GuruguruStep() {
    GuruguruState& g = Guruguru;
    if (g.state == 0) {
        if (!EffectTestPasses(EffectId::GURUGURU) || EffectRuns.WindowBusy) return;
        StartGuruguru();
        TraceEffectStart(EffectId::GURUGURU);
        return;
    }
    EffectRuns.WindowBusy = true;
    g.angleA = static_cast<std::uint8_t>(g.angleA + 4);
    g.angleB = static_cast<std::uint8_t>(g.angleB + 4);
    // The state may already be idle after this, but the closing frame is still drawn, with radius
    // 0 and all copies at the origin.
    const bool ended = StepOrbit();
    DrawOrbit();
    if (ended) TraceEffectEnd(EffectId::GURUGURU);
}

} // namespace vunt
