// The program folder record, its path rule and the built-in files written into it.
#include "common/ProgramFolder.h"

#include "common/FileIo.h"
#include "platform/Platform.h"
#include "resources/BuiltIn.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vunt {

ProgramFolderState Program;

void ResetProgramFolder() {
    Program = ProgramFolderState{};
}

bool IsAbsolutePath(std::string_view path) {
    if (!path.empty() && path.front() == kPathSeparator) return true;
#ifdef _WIN32
    return path.size() >= 3 && path[1] == ':' && path[2] == kPathSeparator;
#else
    return false;
#endif
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == kPathSeparator) return folder + name;
    return folder + kPathSeparator + name;
}

std::string ProgramPath(const std::string& name) {
    if (IsAbsolutePath(name)) return name;
    if (Program.Folder.empty()) return name;
    return name.empty() ? Program.Folder : JoinPath(Program.Folder, name);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparator);
    if (slash == std::string::npos) return {};
    bool root = slash == 0;
#ifdef _WIN32
    root = root || (slash == 2 && path[1] == ':');
#endif
    return path.substr(0, root ? slash + 1 : slash);
}

std::string ExecutableFolder() {
    return FolderOf(Host().ExecutablePath());
}

bool FileReadable(const std::string& name) {
    if (name.empty()) return false;
    std::FILE* file = OpenReadFile(ProgramPath(name));
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}

bool NamesUserFile(const std::string& name) {
    return name != "default" && FileReadable(name);
}

namespace {

// Whether the file at path is the asset cut short (empty, or a true beginning of it): what a
// write that was stopped half-way leaves. A file of the user's own is never one.
bool CutShort(const std::string& path, std::span<const std::uint8_t> asset) {
    std::vector<std::uint8_t> held;
    if (!ReadFilePrefix(path, asset.size(), held) || held.size() >= asset.size()) return false;
    return std::equal(held.begin(), held.end(), asset.begin());
}

} // namespace

void WriteMissingAsset(const std::string& name, const char* kind, int id) {
    const std::string path = ProgramPath(name);
    const std::span<const std::uint8_t> bytes = BuiltInResource(kind, id);
    if (bytes.empty()) return;
    // A symlink or anything else in the asset's place is left alone.
    std::error_code error;
    const auto type = std::filesystem::symlink_status(path, error).type();
    const bool missing = type == std::filesystem::file_type::not_found;
    if (missing || (IsPlainFile(path) && CutShort(path, bytes))) WriteNewFile(path, bytes);
}

} // namespace vunt
