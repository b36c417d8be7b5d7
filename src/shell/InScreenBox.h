// What the saver's own in-screen boxes share: the chrome, centred text and the modal loop.
#pragma once

#include "display/Surface.h"
#include "platform/Platform.h"

#include <functional>
#include <string>

namespace vunt {

// Observers of the modal loops, for scripted runs (the headless backend) and tests: boxes can be
// answered at once, and input is taken differently while a loop runs. By default neither.
class ModalLoopHooks {
  public:
    virtual ~ModalLoopHooks() = default;
    // True where nobody can answer a box: the in-screen box is recorded and answered at once.
    virtual bool AnswersMessageBoxes() { return false; }
    // A modal loop opens (true) or closes (false).
    virtual void ModalLoop(bool open) { (void)open; }
};
// The hooks in use (not owned); null puts the defaults back.
void SetModalLoopHooks(ModalLoopHooks* hooks);
ModalLoopHooks& ModalHooks();

// A box at (x, y, width, height): dark blue body, an 18-pixel bright blue title bar, white frame.
void DrawBoxChrome(Surface* surface, int x, int y, int width, int height);
// Whether the glyph strip draws every character of text (codes 0 to 126).
bool GlyphStripDraws(const std::string& text);
// The width in pixels DrawCentredText gives text: the line as the platform renders it, or
// maxCells glyph cells at most.
int TextWidth(const std::string& text, int maxCells);
// Text centred between left and left + width, 16 pixels high from y: a text the glyph strip
// cannot draw (Japanese) as the line the platform renders, in white; any other text, and any
// the platform cannot render, as its first maxCells characters in glyph cells.
void DrawCentredText(Surface* surface, int left, int width, int y, const std::string& text,
                     int maxCells);

// Takes messages until take returns true; between turns, idle runs (true ends the loop) and the
// clock moves on a tick. The hooks see the loop open and close.
void RunModalLoop(const std::function<bool(const Message&)>& take,
                  const std::function<bool()>& idle);

} // namespace vunt
