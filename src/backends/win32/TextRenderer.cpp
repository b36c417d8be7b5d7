// GDI rendering of text lines for the in-screen boxes: the font, the line's bitmap, its coverage.
#include "backends/win32/TextRenderer.h"

#include "backends/win32/Windows.h"
#include "common/Utf8.h"

#include <algorithm>

namespace vunt {

namespace {

// Turns one line of UTF-8 into a coverage map by letting GDI draw white text on a black memory
// bitmap and reading the pixels back. The device context and the font outlive a call, while the
// bitmap is made for each line and unselected at its end. Rendering runs in a fixed order: select
// the font, measure the text with it, size the bitmap from that, draw, flush, then read. Wider
// lines are cut off at this width.
constexpr int kMaxLineWidth = 4096;
constexpr int kMaxPixelHeight = 256;

void AppendUtf16(char32_t cp, std::wstring& out) {
    if (cp < 0x10000) {
        out.push_back(static_cast<wchar_t>(cp));
        return;
    }
    // Above the 16-bit range a character takes two units, ten bits each: U+1F600 leaves 0xF600,
    // giving 0xD83D then 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
}

// A top-down 32-bit DIB section of width x height, selected into dc while it lives.
struct LineBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    const std::uint32_t* pixels = nullptr;
    LineBitmap(HDC into, int width, int height) : dc(into) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first, so pixel order matches the coverage array.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr) return;
        pixels = static_cast<const std::uint32_t*>(bits);
        previous = SelectObject(dc, bitmap);
    }
    ~LineBitmap() {
        if (bitmap == nullptr) return;
        // GDI does not delete a bitmap that is still selected, so the earlier one goes back first;
        // this also leaves the context ready for the next line.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
    }
    LineBitmap(const LineBitmap&) = delete;
    LineBitmap& operator=(const LineBitmap&) = delete;
};

} // namespace

struct GdiTextRenderer::Gdi {
    HDC dc = nullptr;
    HFONT font = nullptr;
    int fontHeight = 0;
    ~Gdi() {
        // The context goes first because the font is still selected into it.
        if (dc != nullptr) DeleteDC(dc);
        if (font != nullptr) DeleteObject(font);
    }
    // Selects the saver's font at pixelHeight pixels an em; false when GDI gives none.
    bool UseFont(int pixelHeight) {
        if (font != nullptr && fontHeight == pixelHeight) return true;
        HFONT made =
            CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, kTextFontFace);
        if (made == nullptr) return false;
        // The new font replaces the old in the context before the old is deleted. If creation
        // fails, the old font and its height stay in use.
        SelectObject(dc, made);
        if (font != nullptr) DeleteObject(font);
        font = made;
        fontHeight = pixelHeight;
        return true;
    }
};

std::wstring WideFromUtf8Skipping(const std::string& text) {
    std::wstring out;
    for (const char32_t cp : DecodeUtf8(text)) AppendUtf16(cp, out);
    return out;
}

GdiTextRenderer::GdiTextRenderer() = default;
GdiTextRenderer::~GdiTextRenderer() = default;

bool GdiTextRenderer::Render(const std::string& utf8, int pixelHeight, TextBitmap& out) {
    out = TextBitmap{};
    if (pixelHeight < 1 || pixelHeight > kMaxPixelHeight) return false;
    if (!gdi_) {
        auto gdi = std::make_unique<Gdi>();
        gdi->dc = CreateCompatibleDC(nullptr);
        if (gdi->dc == nullptr) return false;
        // Stored only once the context exists, so a failed call is tried afresh next time.
        gdi_ = std::move(gdi);
    }
    if (!gdi_->UseFont(pixelHeight)) return false;
    HDC dc = gdi_->dc;
    const std::wstring text = WideFromUtf8Skipping(utf8);
    const int count = static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFF));
    SIZE extent{};
    TEXTMETRICW metrics{};
    if (!GetTextExtentPoint32W(dc, text.c_str(), count, &extent) || !GetTextMetricsW(dc, &metrics))
        return false;
    out.width = std::clamp(static_cast<int>(extent.cx), 0, kMaxLineWidth);
    out.height = pixelHeight;
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    // Empty text succeeds with no pixels; a bitmap of zero width could not be made.
    if (out.width == 0) return true;
    const LineBitmap line(dc, out.width, out.height);
    if (line.pixels == nullptr) return false;
    // The baseline sits so that the font's ascent and descent share the line's height.
    const int baseline =
        static_cast<int>(metrics.tmAscent) +
        (pixelHeight - static_cast<int>(metrics.tmAscent) - static_cast<int>(metrics.tmDescent)) /
            2;
    PatBlt(dc, 0, 0, out.width, out.height, BLACKNESS);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    TextOutW(dc, 0, baseline, text.c_str(), count);
    // GDI may batch drawing calls, so they must finish before the bitmap's memory is read
    // directly.
    GdiFlush();
    const std::size_t size = out.coverage.size();
    for (std::size_t i = 0; i < size; ++i)
        if ((line.pixels[i] & 0xFFFFFFu) != 0) out.coverage[i] = 255;
    return true;
}

} // namespace vunt
