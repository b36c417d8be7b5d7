// The Windows desktop run: the mode's window from the command line, the program folder, and the
// desktop backend around the core.
#pragma once

#include "shell/CommandLine.h"

#include <cstdint>
#include <string>

namespace vunt {

// The window a Windows-style switch names: "/p 1234" (the preview's parent), "/c:1234" (the
// setup dialog's owner). hasWindow is false when none is named; valid is false for a number
// that is not one.
struct SwitchWindow {
    bool hasWindow = false;
    bool valid = true;
    std::uintptr_t handle = 0;
};
SwitchWindow ParseSwitchWindow(const std::string& commandLine);

// Runs a desktop run's options (/s, /p HWND, /c, /c:HWND, a bare run); returns the exit code.
int RunWindowsDesktop(const RunOptions& options);

} // namespace vunt
