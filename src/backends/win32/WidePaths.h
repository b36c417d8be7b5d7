// UTF-16 texts and paths of the running program: 8-bit text widened, a path made absolute, the
// executable's own; for the saver and its plug-in helper programs alike.
#pragma once

#include <cstddef>
#include <string>
#include <windows.h>

namespace vunt {

// text in codePage (CP_UTF8, CP_ACP) as UTF-16 (MultiByteToWideChar with flags); empty when it
// cannot be converted, as when flags has MB_ERR_INVALID_CHARS and text is not valid in codePage.
inline std::wstring WideFromCodePage(const std::string& text, UINT codePage, DWORD flags = 0) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), size, out.data(), n);
    return out;
}

// A text or path of the core in UTF-16: taken as UTF-8 when it is valid UTF-8 (the core's own
// texts), else as the ANSI code page's text.
inline std::wstring WideFromCoreText(const std::string& text) {
    std::wstring wide = WideFromCodePage(text, CP_UTF8, MB_ERR_INVALID_CHARS);
    return wide.empty() ? WideFromCodePage(text, CP_ACP) : wide;
}

// The absolute form of path (GetFullPathNameW); path itself when it has none.
inline std::wstring FullPath(const std::wstring& path) {
    const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n) return path;
    full.resize(written);
    return full;
}

// The full path of the running executable; empty when it cannot be had.
inline std::wstring ExecutablePathWide() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

} // namespace vunt
