// Conversions between the ANSI code page, UTF-8 and the UTF-16 of the wide Win32 API.
#include "backends/win32/Text.h"

#include "backends/win32/WidePaths.h"
#include "backends/win32/Windows.h"

namespace vunt {

std::wstring WideFromAnsi(const std::string& text) {
    return WideFromCodePage(text, CP_ACP);
}

std::wstring WideFromUtf8(const std::string& text) {
    return WideFromCodePage(text, CP_UTF8);
}

// The explicit length keeps a terminator out of both the count and the result. The first call,
// with no buffer, only measures and the second fills, so both need the same flags and input.
std::string AnsiFromWide(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // n counts bytes, not characters: on a double-byte code page, two kanji give size 2 but n 4.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

// Goes by way of UTF-16, as Win32 has no direct conversion between two 8-bit encodings; empty when
// either half fails.
std::string Utf8FromAnsi(const std::string& text) {
    const std::wstring wide = WideFromAnsi(text);
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace vunt
