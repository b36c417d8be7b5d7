// The in-screen boxes' chrome, centred text and modal loop, and the loop's hooks.
#include "shell/InScreenBox.h"

#include "display/Blit.h"
#include "display/Display.h"

#include <algorithm>

namespace vunt {

namespace {
constexpr int kGlyphHeight = 16; // a glyph cell's height: rendered lines match it
ModalLoopHooks DefaultHooks;
ModalLoopHooks* CurrentHooks = &DefaultHooks;
} // namespace

void SetModalLoopHooks(ModalLoopHooks* hooks) {
    CurrentHooks = hooks != nullptr ? hooks : &DefaultHooks;
}

ModalLoopHooks& ModalHooks() {
    return *CurrentHooks;
}

void DrawBoxChrome(Surface* s, int x, int y, int width, int height) {
    const PixelLayout& l = Display.Layout;
    FillRect(s, x, y, width, height, PackColor(0, 0, l.BlueMax >> 1));
    FillRect(s, x, y, width, 18, PackColor(0, 0, l.BlueMax));
    FrameRect(s, x, y, width, height, PackColor(l.RedMax, l.GreenMax, l.BlueMax));
}

bool GlyphStripDraws(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 127; });
}

namespace {

// The platform's rendering of a text the glyph strip cannot draw; false for any other text, and
// when the platform cannot render it (the glyph strip then draws what it can).
bool RenderedLine(const std::string& text, TextBitmap& line) {
    return !GlyphStripDraws(text) && Host().RenderText(text, kGlyphHeight, line);
}

int GlyphCells(const std::string& text, int maxCells) {
    return static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxCells)));
}

} // namespace

int TextWidth(const std::string& text, int maxCells) {
    TextBitmap line;
    return RenderedLine(text, line) ? line.width : 8 * GlyphCells(text, maxCells);
}

void DrawCentredText(Surface* s, int left, int width, int y, const std::string& text,
                     int maxCells) {
    TextBitmap line;
    if (!RenderedLine(text, line)) {
        const int count = GlyphCells(text, maxCells);
        DrawGlyphs(s, left + (width - 8 * count) / 2, y, text.c_str(), count);
        return;
    }
    const PixelLayout& l = Display.Layout;
    DrawTextBitmap(s, left + (width - line.width) / 2, y, line,
                   PackColor(l.RedMax, l.GreenMax, l.BlueMax));
}

void RunModalLoop(const std::function<bool(const Message&)>& take,
                  const std::function<bool()>& idle) {
    ModalHooks().ModalLoop(true);
    for (bool done = false; !done;) {
        Message message;
        while (!done && Host().PollMessage(message)) done = take(message);
        if (!done) done = idle();
        if (!done) Host().WaitTick();
    }
    ModalHooks().ModalLoop(false);
}

} // namespace vunt
