// Lines of UTF-8 text rendered with FreeType in the IPA Gothic font, one bit a pixel.
#pragma once

#include "platform/Platform.h"

#include <memory>
#include <string>

namespace vunt {

// The fonts tried in turn: Debian's fonts-ipafont-gothic and its alternatives link.
inline constexpr const char* kTextFontFiles[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

// Opens the font on first use and keeps it until destroyed. Glyphs are hinted and rendered
// monochrome, so a line gives the same pixels wherever the same font and FreeType are installed.
class TextRenderer {
  public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The line on one baseline, pixelHeight pixels high and as wide as its advances; characters
    // the font lacks take its missing-glyph shape, bytes that are not UTF-8 are skipped. False
    // when no font can be opened.
    bool Render(const std::string& utf8, int pixelHeight, TextBitmap& out);

  private:
    struct Font;
    std::unique_ptr<Font> font_;
    bool tried_ = false;
};

} // namespace vunt
