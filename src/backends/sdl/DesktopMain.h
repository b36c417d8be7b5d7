// The desktop run's command line and program folder, worked out before the core starts.
#pragma once

#include <string>
#include <vector>

namespace vunt {

struct DesktopOptions {
    std::string commandLine;              // the arguments after the program's name, blank-separated
    std::string home;                     // --home DIR, empty when not given
    bool listSettings = false;            // --list-settings
    bool setSettings = false;             // --set NAME=VALUE ...
    std::vector<std::string> assignments; // the NAME=VALUE arguments after --set
    std::vector<std::string> effects;     // --effect NAME, each time it is given
};

DesktopOptions ParseDesktopArguments(int argc, char** argv);

// Runs the program with the SDL backend; returns the exit code.
int RunDesktop(int argc, char** argv);

} // namespace vunt
