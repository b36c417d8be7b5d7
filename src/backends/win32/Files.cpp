// The folder listing (FindFirstFileW / FindNextFileW) and the safe file services of the platform.
#include "backends/win32/Win32Platform.h"

#include "backends/win32/SafeFiles.h"
#include "backends/win32/Text.h"
#include "backends/win32/WidePaths.h"

#include "backends/win32/Windows.h"

namespace vunt {

bool Win32Platform::ListFolder(const std::string& folder, std::vector<FolderEntry>& out) {
    out.clear();
    if (folder.empty() || folder.find('\0') != std::string::npos) return false;
    std::wstring pattern = WideFromAnsi(folder);
    if (pattern.empty()) return false;
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        FolderEntry entry;
        // A name the ANSI code page cannot spell is listed by its short name; without one the
        // entry cannot be named to the core at all and is left out.
        entry.name = AnsiExactly(found.cFileName);
        if (entry.name.empty())
            entry.name = AnsiExactly(WithOwnExtension(found.cAlternateFileName, found.cFileName));
        if (entry.name.empty()) continue;
        // As the described walk tests it: a folder that carries any other attribute is a file.
        entry.isFolder = found.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY;
        out.push_back(std::move(entry));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return true;
}

std::FILE* Win32Platform::OpenRegularFile(const std::string& path) {
    return OpenRegularStream(path);
}

bool Win32Platform::WriteFileStart(const std::string& path, std::span<const std::uint8_t> bytes) {
    return WriteRegularFileStart(path, bytes.data(), bytes.size());
}

bool Win32Platform::ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                bool ownerOnly) {
    return ReplaceWholeFile(path, bytes.data(), bytes.size(), ownerOnly);
}

} // namespace vunt
