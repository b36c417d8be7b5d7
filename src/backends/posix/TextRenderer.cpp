// FreeType rendering of text lines for the in-screen boxes: the font, glyph placement.
#include "backends/posix/TextRenderer.h"

#include "common/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace vunt {

// Turns a line of UTF-8 into a coverage bitmap in two passes over the decoded characters: the
// first sums the advances to size the line, the second loads each glyph again and draws it at the
// pen. The first Render call opens the library and a face, which later calls reuse through font_.
// Font releases the face before the library it came from.
struct TextRenderer::Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Font() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

namespace {

// Ors a monochrome glyph bitmap into the line at (left, top), clipped to the line.
void PlaceGlyph(const FT_Bitmap& glyph, int left, int top, TextBitmap& out) {
    for (unsigned row = 0; row < glyph.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= out.height) continue;
        // Rows are pitch bytes apart, which can be more than the width needs.
        const unsigned char* bits = glyph.buffer + static_cast<std::ptrdiff_t>(row) * glyph.pitch;
        for (unsigned col = 0; col < glyph.width; ++col) {
            const int x = left + static_cast<int>(col);
            // The leftmost pixel is the high bit of its byte: col 10 tests byte 1 with mask 0x20.
            if (x < 0 || x >= out.width || (bits[col / 8] & (0x80 >> (col % 8))) == 0) continue;
            out.coverage[static_cast<std::size_t>(y) * out.width + x] = 255;
        }
    }
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

} // namespace

// Defined here, where Font is complete, because the unique_ptr must be able to delete it.
TextRenderer::TextRenderer() = default;
TextRenderer::~TextRenderer() = default;

bool TextRenderer::Render(const std::string& utf8, int pixelHeight, TextBitmap& out) {
    out = TextBitmap{};
    if (!tried_) {
        // Set before the attempt, so a failed one is not repeated: later calls find font_ null and
        // return false.
        tried_ = true;
        auto font = std::make_unique<Font>();
        if (FT_Init_FreeType(&font->library) != 0) return false;
        for (const char* file : kTextFontFiles) {
            if (FT_New_Face(font->library, file, 0, &font->face) == 0) break;
            font->face = nullptr;
        }
        // Without a face, the local Font goes out of scope here and frees the library.
        if (font->face != nullptr) font_ = std::move(font);
    }
    if (!font_ || pixelHeight < 1 || pixelHeight > 256) return false;
    FT_Face face = font_->face;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) return false;
    const std::u32string text = DecodeUtf8(utf8);
    int width = 0;
    for (char32_t cp : text) {
        if (FT_Load_Char(face, cp, kLoadFlags) == 0)
            width += static_cast<int>(face->glyph->advance.x >> 6);
    }
    // Glyphs past the 4096-pixel cap are clipped by PlaceGlyph.
    out.width = std::min(width, 4096);
    out.height = pixelHeight;
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    // The baseline sits so that the font's ascender and descender share the line's height.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    // FreeType's descender is negative and in 1/64 pixels; the shift rounds down, so -180 gives 3
    // pixels below the baseline.
    const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    // Spare height is halved above and below: height 20 with ascender 14 and descender 2 puts the
    // baseline at 16.
    const int baseline = ascender + (pixelHeight - ascender - descender) / 2;
    int pen = 0;
    for (char32_t cp : text) {
        if (FT_Load_Char(face, cp, kLoadFlags) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        PlaceGlyph(g->bitmap, pen + g->bitmap_left, baseline - g->bitmap_top, out);
        pen += static_cast<int>(g->advance.x >> 6);
    }
    return true;
}

} // namespace vunt
