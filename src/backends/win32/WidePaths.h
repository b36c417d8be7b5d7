// A path made absolute against the process's current folder, for the saver and its plug-in
// helper programs alike.
#pragma once

#include <string>
#include <windows.h>

namespace vunt {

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

} // namespace vunt
