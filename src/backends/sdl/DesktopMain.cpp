// Desktop runs: the command-line text, the program folder, and the SDL backend around the core.
#include "backends/sdl/DesktopMain.h"

#include "backends/posix/PosixPlatform.h"
#include "backends/sdl/SdlPlatform.h"
#include "effects/EffectChoice.h"
#include "shell/Entry.h"
#include "shell/SettingsCommand.h"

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
        if (std::strcmp(argv[i], "--effect") == 0 && i + 1 < argc) {
            options.effects.emplace_back(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "--list-settings") == 0) {
            options.listSettings = true;
            continue;
        }
        if (std::strcmp(argv[i], "--set") == 0) {
            options.setSettings = true;
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                options.assignments.push_back(argv[++i]);
            continue;
        }
        if (!options.commandLine.empty()) options.commandLine += ' ';
        options.commandLine += argv[i];
    }
    return options;
}

namespace {

// --list-settings and --set need no display: only the backend's file services are used.
int RunSettingsCommand(const DesktopOptions& options, const std::string& folder) {
    if (options.setSettings && options.assignments.empty()) {
        std::fprintf(stderr, "vunt-screensaver: --set takes NAME=VALUE ...\n");
        return 2;
    }
    SdlPlatform platform;
    platform.programFolder = folder;
    SetHost(&platform);
    const int code = SettingsCommandEntry(options.listSettings, options.assignments);
    SetHost(nullptr);
    return code;
}

} // namespace

int RunDesktop(int argc, char** argv) {
    InstallTerminationHandlers();
    const DesktopOptions options = ParseDesktopArguments(argc, argv);
    for (const std::string& name : options.effects) {
        if (ChooseEffect(name)) continue;
        std::fprintf(stderr, "vunt-screensaver: unknown effect '%s' (see --help)\n", name.c_str());
        return 2;
    }
    std::string problem;
    const std::string folder = options.home.empty() ? DefaultProgramFolder(problem)
                                                    : PrepareProgramFolder(options.home, problem);
    if (folder.empty()) {
        std::fprintf(stderr, "vunt-screensaver: %s\n", problem.c_str());
        return 1;
    }
    if (options.listSettings || options.setSettings) return RunSettingsCommand(options, folder);
    int code = 0;
    {
        SdlPlatform platform;
        platform.programFolder = folder;
        SetHost(&platform);
        SetModalLoopHooks(&platform);
        code = SaverEntry(options.commandLine);
        SetModalLoopHooks(nullptr);
        SetHost(nullptr);
    }
    return code;
}

} // namespace vunt

// Leak checks (sanitizer builds) ignore what the system's D-Bus library keeps until exit when
// SDL's video starts it, the font patterns fontconfig keeps for the process's font map, and the
// caches GTK, GLib, Pango and Cairo keep for the process's life once the setup dialog has run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libcairo.so\n"
           "leak:libharfbuzz.so\n";
}
