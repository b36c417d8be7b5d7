// Desktop runs: the command-line text, the program folder, and the SDL backend around the core.
#include "platform/sdl/DesktopMain.h"

#include "platform/sdl/SdlPlatform.h"
#include "shell/Entry.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vunt {

namespace {

// Splits the desktop command line into a program folder and the text for the core, then runs the
// core on an SDL backend. The folder is chosen before the backend is installed, so the core finds
// it set from its first call. An explicit folder wins over the executable's own, which wins over
// the configuration folder.
std::string ExecutableFolder() {
    char path[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string full(path, static_cast<std::size_t>(n));
    const std::size_t slash = full.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : full.substr(0, slash);
}

// Creates folder and its missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& folder) {
    // Makes each prefix in turn: "/a/b" gives "/a" at i = 2 and "/a/b" at i = 4. Failures are
    // ignored, as parents usually exist; the stat below decides.
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0700);
    }
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string ConfigProgramFolder(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/vunt-screensaver";
    return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") +
           "/.config/vunt-screensaver";
}

std::string ChooseProgramFolder(const std::string& explicitHome) {
    if (!explicitHome.empty()) {
        MakeFolders(explicitHome);
        return explicitHome;
    }
    const std::string own = ExecutableFolder();
    if (!own.empty() && access(own.c_str(), W_OK) == 0) return own;
    const std::string config =
        ConfigProgramFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    MakeFolders(config);
    return config;
}

DesktopOptions ParseDesktopArguments(int argc, char** argv) {
    DesktopOptions options;
    for (int i = 1; i < argc; ++i) {
        // A final --home without a value stays in the command line. "--home /d /s x" gives home
        // "/d" and the text "/s x".
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            options.home = argv[++i];
            continue;
        }
        if (!options.commandLine.empty()) options.commandLine += ' ';
        options.commandLine += argv[i];
    }
    return options;
}

int RunDesktop(int argc, char** argv) {
    InstallPoliteEndSignals();
    const DesktopOptions options = ParseDesktopArguments(argc, argv);
    int code = 0;
    {
        SdlPlatform platform;
        platform.programFolder = ChooseProgramFolder(options.home);
        SetHost(&platform);
        code = SaverEntry(options.commandLine);
        // The default backend returns before platform is destroyed at the end of the block, so
        // Host() never refers to a dead object.
        SetHost(nullptr);
    }
    return code;
}

} // namespace vunt

// Leak checks (sanitizer builds) ignore what the system's D-Bus library keeps until exit when
// SDL's video starts it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
