// The shell's state record, program-folder paths and its own posted messages.
#include "shell/Shell.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vunt {

ShellState Shell;

void ResetShell() {
    Shell = ShellState{};
}

std::string ProgramPath(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    if (Shell.ProgramFolder.empty()) return name;
    return Shell.ProgramFolder + "/" + name;
}

std::uint16_t BasicColorPixel() {
    return PackColor(Shell.BasicDisplay.r, Shell.BasicDisplay.g, Shell.BasicDisplay.b);
}

bool FileReadable(const std::string& name) {
    if (name.empty()) return false;
    const std::string path = ProgramPath(name);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

void PostMessage(MessageType type) {
    Shell.Posted.push_back(type);
}

void PostQuitMessage(int code) {
    Shell.QuitPosted = true;
    Shell.QuitCode = code;
}

} // namespace vunt
