// The program folder record, its path rule and the built-in files written into it.
#include "common/ProgramFolder.h"

#include "common/FileIo.h"
#include "platform/Platform.h"
#include "resources/BuiltIn.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vunt {

ProgramFolderState Program;

void ResetProgramFolder() {
    Program = ProgramFolderState{};
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ProgramPath(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    if (Program.Folder.empty()) return name;
    return name.empty() ? Program.Folder : JoinPath(Program.Folder, name);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ExecutableFolder() {
    return FolderOf(Host().ExecutablePath());
}

bool FileReadable(const std::string& name) {
    if (name.empty()) return false;
    const std::string path = ProgramPath(name);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

bool NamesUserFile(const std::string& name) {
    return name != "default" && FileReadable(name);
}

void WriteMissingAsset(const std::string& name, const char* kind, int id) {
    const std::string path = ProgramPath(name);
    std::error_code error;
    if (std::filesystem::exists(path, error) || error) return;
    const std::span<const std::uint8_t> bytes = BuiltInResource(kind, id);
    if (bytes.empty()) return;
    WriteNewFile(path, bytes);
}

} // namespace vunt
