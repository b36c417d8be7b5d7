// Desktop runs: the command-line text, the program folder, and the SDL backend around the core.
#include "backends/sdl/DesktopMain.h"

#include "backends/posix/PosixPlatform.h"
#include "backends/sdl/SdlPlatform.h"
#include "shell/Entry.h"

#include <cstdio>
#include <cstring>

namespace vunt {

DesktopOptions ParseDesktopArguments(int argc, char** argv) {
    DesktopOptions options;
    for (int i = 1; i < argc; ++i) {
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
    InstallTerminationHandlers();
    const DesktopOptions options = ParseDesktopArguments(argc, argv);
    std::string problem;
    const std::string folder = options.home.empty() ? DefaultProgramFolder(problem)
                                                    : PrepareProgramFolder(options.home, problem);
    if (folder.empty()) {
        std::fprintf(stderr, "vunt-screensaver: %s\n", problem.c_str());
        return 1;
    }
    int code = 0;
    {
        SdlPlatform platform;
        platform.programFolder = folder;
        SetHost(&platform);
        code = SaverEntry(options.commandLine);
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
