// The desktop run's host window from the command line's options, and the SDL backend's entry.
#pragma once

#include "shell/CommandLine.h"

#include <string>

namespace vunt {

// A desktop run's options: the command line's record (its action is Desktop, ListSettings or
// SetSettings).
using DesktopOptions = RunOptions;

// The command line's record, for argv as main has it.
DesktopOptions ParseDesktopArguments(int argc, char** argv);

// The host's window of a run, from the options and XSCREENSAVER_WINDOW (null when unset).
struct HostWindowChoice {
    bool hosted = false;
    bool root = false;  // the root window (-root without XSCREENSAVER_WINDOW)
    std::string idText; // the id as given, when not the root
    std::string source; // where it came from, for the one-line error
};
HostWindowChoice ChooseHostWindow(const DesktopOptions& options, const char* environmentWindow);

// Runs the program with the SDL backend for a desktop run's options; returns the exit code.
int RunDesktop(const DesktopOptions& options);

} // namespace vunt
