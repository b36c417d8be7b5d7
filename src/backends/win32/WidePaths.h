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

// wide as the ANSI code page's bytes when the code page spells every character of it (the bytes
// read back to wide exactly); empty otherwise.
inline std::string AnsiExactly(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
    return WideFromCodePage(out, CP_ACP) == wide ? out : std::string();
}

// The short form of an existing path (GetShortPathNameW); empty when the volume gives none.
inline std::wstring ShortPath(const std::wstring& path) {
    const DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring out(n, L'\0');
    const DWORD written = GetShortPathNameW(path.c_str(), out.data(), n);
    if (written == 0 || written >= n) return {};
    out.resize(written);
    return out;
}

// shortName with the extension spelled as longName spells it when the two differ only in case:
// a short name carries its extension in capitals, and the core's checks of a name's kind read
// the name's own.
inline std::wstring WithOwnExtension(const std::wstring& shortName, const std::wstring& longName) {
    const std::size_t dot = shortName.rfind(L'.');
    const std::size_t longDot = longName.rfind(L'.');
    if (dot == std::wstring::npos || longDot == std::wstring::npos ||
        shortName.find(L'\\', dot) != std::wstring::npos ||
        longName.find(L'\\', longDot) != std::wstring::npos)
        return shortName;
    const std::wstring own = longName.substr(longDot);
    if (CompareStringOrdinal(shortName.c_str() + dot, -1, own.c_str(), -1, TRUE) != CSTR_EQUAL)
        return shortName;
    return shortName.substr(0, dot) + own;
}

// A path the system gave, as the core's paths are kept on Windows (the ANSI code page's bytes,
// those the settings file holds): its own spelling, else the spelling of its short form; empty
// when the code page can spell neither.
inline std::string CorePathFromWide(const std::wstring& path) {
    std::string out = AnsiExactly(path);
    return out.empty() && !path.empty() ? AnsiExactly(WithOwnExtension(ShortPath(path), path))
                                        : out;
}

// One argument of the command line as the core takes it: its ANSI spelling, else the short form
// of the path it is or, for name=value, of the value; false when neither can be spelled.
inline bool CoreArgumentFromWide(const std::wstring& argument, std::string& out) {
    out = CorePathFromWide(argument);
    const std::size_t equals = argument.find(L'=');
    if (out.empty() && equals != std::wstring::npos) {
        const std::string name = AnsiExactly(argument.substr(0, equals + 1));
        const std::string value = CorePathFromWide(argument.substr(equals + 1));
        if (!name.empty() && !value.empty()) out = name + value;
    }
    return !out.empty() || argument.empty();
}

// The message for a name the ANSI code page cannot spell and the volume gives no short name for.
inline std::string UnspellableName(const std::wstring& name) {
    std::string utf8(static_cast<std::size_t>(name.size()) * 3, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                      utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return "'" + utf8 + "' cannot be written in the ANSI code page (" + std::to_string(GetACP()) +
           ") and has no short name";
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
