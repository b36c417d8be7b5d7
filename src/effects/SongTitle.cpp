// SongTitleStep: taking the name into the title strip, and the slide, blink and exit zoom.
#include "effects/SongTitle.h"

#include "common/ProgramFolder.h"
#include "common/Random.h"
#include "common/Trace.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Zoom.h"
#include "platform/Platform.h"
#include "sound/Music.h"

namespace vunt {

SongTitleState SongTitle;

void ResetSongTitle() {
    SongTitle = SongTitleState{};
}

namespace {

constexpr int kTitleY = 204;
constexpr int kEnterExtra = 10; // the title has fully entered w + 10 frames into the showing
constexpr int kBlinkEnd = 300;  // and leaves w + 300 frames into it
constexpr std::uint32_t kScaleStep = 8;

bool HasControlByte(const std::string& name) {
    for (char c : name)
        if (static_cast<std::int8_t>(c) < 32) return true;
    return false;
}

void EndShowing() {
    SongTitle.TitlePending = false;
    SongTitle.TitleFrame = 0;
    Host().Trace("title", "end");
}

void LeaveStretchingSideways(int w) {
    SongTitle.TitleScaleX += SongTitle.TitleScaleX >> 3;
    SongTitle.TitleScaleY -= kScaleStep;
    ZoomBlit(Display.BackBuffer.get(), static_cast<std::int16_t>(310 - w), kTitleY, w, 16,
             Display.TitleStripSurface.get(), 0, 0, (w >> 2) + (w >> 1), 8, SongTitle.TitleScaleX,
             SongTitle.TitleScaleY, CopyKeyed);
    if (SongTitle.TitleScaleY == 0) EndShowing();
}

void LeaveNarrowingDown(int w) {
    SongTitle.TitleScaleY += SongTitle.TitleScaleY >> 3;
    SongTitle.TitleScaleX -= kScaleStep;
    ZoomBlit(Display.BackBuffer.get(), static_cast<std::int16_t>(300 - w), kTitleY, w, 16,
             Display.TitleStripSurface.get(), 0, 0, w >> 1, 12, SongTitle.TitleScaleX,
             SongTitle.TitleScaleY, CopyKeyed);
    if (SongTitle.TitleScaleX == 0) EndShowing();
}

// The name shown: without a three-letter extension.
std::size_t ShownLength(const std::string& name) {
    const std::size_t length = name.size();
    return length >= 4 && name[length - 4] == '.' ? length - 4 : length;
}

// A new name into the strip, with a random exit style from full scale.
void TakeTitleName(const std::string& name) {
    SongTitle.TitleExitStyle = static_cast<std::uint8_t>(NextRandom() & 1);
    SongTitle.TitleScaleX = SongTitle.TitleScaleY = 512;
    FillSurface(Display.TitleStripSurface.get(), Display.ColorKey);
    const std::size_t shown = ShownLength(name);
    DrawGlyphs(Display.TitleStripSurface.get(), 0, 0, name.data(), static_cast<int>(shown));
    SongTitle.TitleWidth = static_cast<std::uint16_t>(8 * shown);
}

// The first frame of a showing: entry (a path, or a bare name) becomes its file name, drawn into
// the strip; the A key's showing of a bare name (already shown) keeps the strip, width, style and
// scales it has. False, with the showing given up, for a name with a byte below 32 as a signed
// byte; an empty name (an entry ending in '/') shows for the full length with a width of 0.
bool TitleFirstFrame(std::string& entry) {
    const std::size_t slash = entry.rfind(kPathSeparator);
    if (slash != std::string::npos) entry.erase(0, slash + 1);
    if (HasControlByte(entry)) {
        SongTitle.TitlePending = false;
        return false;
    }
    if (slash != std::string::npos || !SongTitle.TitleShownAgain) TakeTitleName(entry);
    Host().Trace("title", TraceQuoted(entry.substr(0, ShownLength(entry))));
    return true;
}

// One frame of the showing: entering, blinking or leaving.
void TitleShowingFrame() {
    const int t = ++SongTitle.TitleFrame;
    const int w = SongTitle.TitleWidth;
    Surface* back = Display.BackBuffer.get();
    const Surface* strip = Display.TitleStripSurface.get();
    if (t < w + kEnterExtra) {
        BlitClipped(back, static_cast<std::int16_t>(320 - t), kTitleY, w, 16, strip, 0, 0,
                    CopyKeyed);
    } else if (t < w + kBlinkEnd) {
        if ((t & 31) >= 16)
            BlitClipped(back, static_cast<std::int16_t>(310 - w), kTitleY, w, 16, strip, 0, 0,
                        CopyKeyed);
    } else if (SongTitle.TitleExitStyle == 1) {
        LeaveStretchingSideways(w);
    } else {
        LeaveNarrowingDown(w);
    }
}

} // namespace

void RequestSongTitle() {
    SongTitle.TitlePending = true;
    SongTitle.TitleFrame = 0;
    SongTitle.TitleShownAgain = false;
}

void ShowSongTitleAgain() {
    SongTitle.TitleFrame = 0;
    SongTitle.TitlePending = true;
    SongTitle.TitleShownAgain = true;
    SongTitle.TitleExitStyle = static_cast<std::uint8_t>(NextRandom() & 1);
    SongTitle.TitleScaleX = SongTitle.TitleScaleY = 512;
}

void SongTitleStep() {
    if (!SongTitle.TitlePending) return;
    if (SongTitle.TitleFrame == 0 && !TitleFirstFrame(Music.MusicEntry)) return;
    TitleShowingFrame();
}

} // namespace vunt
