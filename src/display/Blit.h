// The everyday drawing primitives: fill, rectangle copies, glyph runs, lines with the one pen.
#pragma once

#include "display/Surface.h"
#include "platform/Platform.h"

#include <cstdint>

namespace vunt {

// Copy flags: 16 copies every pixel; 17 skips source pixels equal to the source's colour key.
constexpr int CopyAll = 16;
constexpr int CopyKeyed = 17;

// The one solid 1-pixel pen of lines and the wire-frame model; its colour is set by the loading
// pass. Lives for the whole run.
struct Pen {
    std::uint16_t color = 0;
    bool created = false;
};
extern Pen LinePen;
// Creates the pen in colour (the loading pass).
void CreateLinePen(std::uint16_t color);
void ResetLinePen();

// Every pixel of the surface becomes colour. A null surface is left alone.
void FillSurface(Surface* surface, std::uint16_t color);

// Fills the rectangle (x, y, width, height), clipped to the surface, with colour; and the same
// rectangle's 1-pixel frame. The saver's own boxes (password prompt, message box) use them.
void FillRect(Surface* surface, int x, int y, int width, int height, std::uint16_t color);
void FrameRect(Surface* surface, int x, int y, int width, int height, std::uint16_t color);

// Copies source (sx, sy, width, height) to destination (x, y). All or nothing: a rectangle that
// is empty, inverted or not wholly inside its surface copies nothing. Overlapping rectangles of
// one surface copy as if through a temporary.
void BlitFast(Surface* destination, int x, int y, int width, int height, const Surface* source,
              int sx, int sy, int flags);

// As BlitFast, after clipping the destination rectangle to the destination and moving the source
// rectangle with it; the source side is not clipped.
void BlitClipped(Surface* destination, int x, int y, int width, int height, const Surface* source,
                 int sx, int sy, int flags);

// Draws the first count (0-255) characters of text as 8 x 16 cells of the glyph strip
// (Display.FontSurface), keyed, from (x, y); codes 127 and up draw nothing but take their place.
void DrawGlyphs(Surface* surface, int x, int y, const char* text, int count);

// The inked pixels of a rendered text line in colour, from (x, y), clipped to the surface.
void DrawTextBitmap(Surface* surface, int x, int y, const TextBitmap& text, std::uint16_t color);

// A line with LinePen from (x1, y1) to (x2, y2): the start point drawn, the end point not.
void DrawLine(Surface* surface, int x1, int y1, int x2, int y2);

// The four sides (x1,y1)-(x2,y1)-(x2,y2)-(x1,y2)-(x1,y1), each as DrawLine draws it.
void DrawRectOutline(Surface* surface, int x1, int y1, int x2, int y2);

} // namespace vunt
