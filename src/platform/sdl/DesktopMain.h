// The desktop run's command line and program folder, worked out before the core starts.
#pragma once

#include <string>

namespace vunt {

struct DesktopOptions {
    std::string commandLine; // the arguments after the program's name, blank-separated
    std::string home;        // --home DIR, empty when not given
};

DesktopOptions ParseDesktopArguments(int argc, char** argv);

// The program folder: --home when given, else the executable's folder when it is writable, else
// the user's configuration folder (created on demand).
std::string ChooseProgramFolder(const std::string& explicitHome);
// $XDG_CONFIG_HOME/vunt-screensaver when that is an absolute path, else ~/.config/vunt-screensaver.
std::string ConfigProgramFolder(const char* xdgConfigHome, const char* home);

// Runs the program with the SDL backend; returns the exit code.
int RunDesktop(int argc, char** argv);

} // namespace vunt
