// Desktop runs: the host window, the program folder, and the SDL backend around the core.
#include "backends/sdl/DesktopMain.h"

#include "backends/posix/PosixPlatform.h"
#include "backends/sdl/SdlPlatform.h"
#include "backends/sdl/X11Host.h"
#include "common/Hosting.h"
#include "shell/Entry.h"
#include "shell/PictureCheckCommand.h"
#include "shell/RunSettings.h"
#include "shell/SettingsCommand.h"

#include <cstdio>
#include <cstdlib>

namespace vunt {

DesktopOptions ParseDesktopArguments(int argc, char** argv) {
    return ParseCommandLine(argc, argv);
}

HostWindowChoice ChooseHostWindow(const DesktopOptions& options, const char* environmentWindow) {
    HostWindowChoice choice;
    const std::string& line = options.commandLine;
    const bool saverMode = line.size() < 2 || line[1] == 's' || line[1] == 'S';
    if (options.hasWindowId) {
        choice = {true, false, options.windowId, "-window-id " + options.windowId};
    } else if (environmentWindow != nullptr && (options.root || (saverMode && !options.windowed))) {
        choice = {true, false, environmentWindow,
                  std::string("XSCREENSAVER_WINDOW=") + environmentWindow};
    } else if (options.root) {
        choice = {true, true, "", "-root"};
    }
    return choice;
}

namespace {

// Points the platform at the host's window; false with the one-line error printed when the id
// is not one or names no window.
bool TakeHostWindow(const HostWindowChoice& choice, SdlPlatform& platform) {
    unsigned long window = 0;
    if (choice.root) {
        window = RootWindowId();
    } else if (!ParseWindowId(choice.idText, window)) {
        std::fprintf(stderr, "vunt-screensaver: %s is not a window id\n", choice.source.c_str());
        return false;
    }
    if (window == 0 || !platform.UseHostWindow(window)) {
        std::fprintf(stderr, "vunt-screensaver: %s names no window\n", choice.source.c_str());
        return false;
    }
    platform.lockedWindow = window; // one copy per host window, so one per monitor runs
    return true;
}

// --list-settings and --set need no display: only the backend's file services are used.
int RunSettingsCommand(const DesktopOptions& options, const std::string& folder) {
    SdlPlatform platform;
    platform.programFolder = folder;
    SetHost(&platform);
    const int code = SettingsCommandEntry(options.listSettings, options.assignments);
    SetHost(nullptr);
    return code;
}

// --check-pictures needs no display and writes nothing: not even the program folder is made.
int RunPictureCheck(const DesktopOptions& options) {
    std::string problem;
    const std::string folder = ProgramFolderToRead(options.home, problem);
    if (folder.empty()) {
        std::fprintf(stderr, "vunt-screensaver: %s\n", problem.c_str());
        return 1;
    }
    SdlPlatform platform;
    platform.programFolder = folder;
    SetHost(&platform);
    const int code = CheckPicturesEntry(options.checkFolder);
    SetHost(nullptr);
    return code;
}

} // namespace

int RunDesktop(const DesktopOptions& options) {
    if (options.action == RunAction::CheckPictures) return RunPictureCheck(options);
    InstallTerminationHandlers();
    TakeRunChoices(options);
    const HostWindowChoice host = ChooseHostWindow(options, std::getenv("XSCREENSAVER_WINDOW"));
    std::string problem;
    const std::string folder = options.home.empty() ? DefaultProgramFolder(problem)
                                                    : PrepareProgramFolder(options.home, problem);
    if (folder.empty()) {
        std::fprintf(stderr, "vunt-screensaver: %s\n", problem.c_str());
        return 1;
    }
    if (options.listSettings || options.setSettings)
        return EndAfterTermination(RunSettingsCommand(options, folder));
    int code = 0;
    {
        SdlPlatform platform;
        platform.programFolder = folder;
        if (host.hosted && !TakeHostWindow(host, platform)) return 2;
        if (options.windowed && !host.hosted) platform.UseOwnWindow();
        // A host's window, or a window to try the show in: input, locking and boxes are not ours.
        Hosting = {host.hosted || options.windowed, options.sound || !host.hosted};
        const bool ownMode = host.hosted || options.windowed;
        SetHost(&platform);
        SetModalLoopHooks(&platform);
        code = SaverEntry(ownMode ? "/s" : options.commandLine);
#ifndef __SANITIZE_ADDRESS__
        // The sanitizer build closes the device as every other caller does, so its leak check
        // sees a clean exit; the saver itself leaves it to the process's end, which is quicker.
        platform.LeaveAudioToExit();
#endif
        SetModalLoopHooks(nullptr);
        SetHost(nullptr);
    }
    return EndAfterTermination(code);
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
