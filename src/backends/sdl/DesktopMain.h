// The desktop run's command line and program folder, worked out before the core starts.
#pragma once

#include <string>
#include <vector>

namespace vunt {

struct DesktopOptions {
    std::string commandLine;  // the arguments after the program's name, blank-separated
    std::string home;         // --home DIR, empty when not given
    bool root = false;        // -root, --root: the host's window (XSCREENSAVER_WINDOW) or the root
    bool hasWindowId = false; // -window-id ID, --window-id ID
    std::string windowId;
    bool sound = false;                   // --sound: a hosted run plays the key click and the music
    bool windowed = false;                // --window: a normal resizable window
    bool listSettings = false;            // --list-settings
    bool setSettings = false;             // --set NAME=VALUE ...
    std::vector<std::string> assignments; // the NAME=VALUE arguments after --set
    std::vector<std::string> effects;     // --effect NAME, each time it is given
};

DesktopOptions ParseDesktopArguments(int argc, char** argv);

// The host's window of a run, from the options and XSCREENSAVER_WINDOW (null when unset).
struct HostWindowChoice {
    bool hosted = false;
    bool root = false;  // the root window (-root without XSCREENSAVER_WINDOW)
    std::string idText; // the id as given, when not the root
    std::string source; // where it came from, for the one-line error
};
HostWindowChoice ChooseHostWindow(const DesktopOptions& options, const char* environmentWindow);

// Runs the program with the SDL backend; returns the exit code.
int RunDesktop(int argc, char** argv);

} // namespace vunt
