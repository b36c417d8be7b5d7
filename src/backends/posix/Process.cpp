// Process services of the POSIX backends: termination signals as a clean end, and the choice
// of the program folder.
#include "backends/posix/PosixPlatform.h"

#include "common/ProgramFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace vunt {

namespace {

volatile std::sig_atomic_t TerminationRequests = 0;

extern "C" void OnTerminationSignal(int) {
    TerminationRequests = 1;
}

// Creates the folder and its missing parents, each new one readable by its owner only (the
// program folder holds the settings and the password's hash).
void MakeOwnFolders(const std::filesystem::path& folder, std::error_code& error) {
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        if (std::filesystem::create_directory(partial, error))
            std::filesystem::permissions(partial, std::filesystem::perms::owner_all, error);
    }
}

} // namespace

std::string ConfigProgramFolder(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/vunt-screensaver";
    const std::string base = home != nullptr && home[0] == '/' ? home : "/tmp";
    return base + "/.config/vunt-screensaver";
}

void InstallTerminationHandlers() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TakeTerminationRequest() {
    if (TerminationRequests == 0) return false;
    TerminationRequests = 0;
    return true;
}

std::string PrepareProgramFolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) return {};
    MakeOwnFolders(absolute, error);
    if (!std::filesystem::is_directory(absolute, error)) return {};
    std::string normal = absolute.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

bool PortableCopyFolder(const std::string& folder) {
    if (folder.empty() || access(folder.c_str(), W_OK) != 0) return false;
    return access(JoinPath(folder, kInstalledCopyMark).c_str(), F_OK) != 0;
}

std::string DefaultProgramFolder() {
    const std::string own = FolderOf(ProcessExecutablePath());
    if (PortableCopyFolder(own)) return own;
    return PrepareProgramFolder(
        ConfigProgramFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
}

} // namespace vunt
