// Process services of the POSIX backends: termination signals as a clean end, and the choice
// of the program folder.
#include "platform/posix/PosixPlatform.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace vunt {

namespace {

// Turns termination signals into a flag that is polled, and settles which folder the program keeps
// its files in. The handler just sets the flag; TakeTerminationRequest reads and clears it, so
// several signals between two polls count as one. The folder is the executable's own when
// writable, else one under the user's configuration, created if needed.
volatile std::sig_atomic_t TerminationRequests = 0;

extern "C" void OnTerminationSignal(int) {
    TerminationRequests = 1;
}

std::string ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return {};
    return exe.parent_path().string();
}

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/vunt-screensaver";
    const char* home = std::getenv("HOME");
    // An unset, empty or relative HOME falls back to /tmp, so the result is an absolute path.
    const std::string base = home != nullptr && home[0] == '/' ? home : "/tmp";
    return base + "/.config/vunt-screensaver";
}

} // namespace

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
    std::filesystem::create_directories(absolute, error);
    // Decides alone whether creation worked, since this call overwrites error.
    if (!std::filesystem::is_directory(absolute, error)) return {};
    // "/a/b/../c/" becomes "/a/c/" and then "/a/c"; the size test below keeps a lone "/" intact.
    std::string normal = absolute.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string DefaultProgramFolder() {
    const std::string own = ExecutableFolder();
    if (!own.empty() && access(own.c_str(), W_OK) == 0) return own;
    return PrepareProgramFolder(ConfigFolder());
}

} // namespace vunt
