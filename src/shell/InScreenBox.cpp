// The in-screen boxes' chrome, centred text and modal loop, and the loop's hooks.
#include "shell/InScreenBox.h"

#include "display/Blit.h"
#include "display/Display.h"

#include <algorithm>

namespace vunt {

namespace {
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

void DrawCentredText(Surface* s, int left, int width, int y, const std::string& text,
                     int maxCells) {
    const int count =
        static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxCells)));
    DrawGlyphs(s, left + (width - 8 * count) / 2, y, text.c_str(), count);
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
