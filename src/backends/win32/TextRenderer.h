// Lines of UTF-8 text rendered with GDI in the saver's font, one bit a pixel.
#pragma once

#include "platform/Platform.h"

#include <memory>
#include <string>

namespace vunt {

// The saver's font; a system without it gets the font mapper's choice among the fonts of the
// Japanese character set, as any program asking for it does.
inline constexpr const wchar_t* kTextFontFace = L"ＭＳ Ｐゴシック";

// Keeps a memory device context and the font of the last height asked for until destroyed.
// Glyphs are drawn without antialiasing, so every pixel is inked or not, as on Linux.
class GdiTextRenderer {
  public:
    GdiTextRenderer();
    ~GdiTextRenderer();
    GdiTextRenderer(const GdiTextRenderer&) = delete;
    GdiTextRenderer& operator=(const GdiTextRenderer&) = delete;

    // The line on one baseline, pixelHeight pixels high (the font's em) and as wide as its
    // advances (at most 4096 pixels); bytes that are not UTF-8 are skipped. False when GDI
    // cannot draw it.
    bool Render(const std::string& utf8, int pixelHeight, TextBitmap& out);

  private:
    struct Gdi;
    std::unique_ptr<Gdi> gdi_;
};

// UTF-8 as UTF-16; a byte that starts no valid sequence is skipped, as the Linux renderer does.
std::wstring WideFromUtf8Skipping(const std::string& text);

} // namespace vunt
