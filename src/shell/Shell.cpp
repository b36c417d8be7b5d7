// The shell's state record, the basic colour and its own posted messages.
#include "shell/Shell.h"

namespace vunt {

ShellState Shell;

void ResetShell() {
    Shell = ShellState{};
}

std::uint16_t BasicColorPixel() {
    return PackColor(Shell.BasicDisplay.r, Shell.BasicDisplay.g, Shell.BasicDisplay.b);
}

void PostMessage(MessageType type) {
    Shell.Posted.push_back(type);
}

void PostQuitMessage(int code) {
    Shell.QuitPosted = true;
    Shell.QuitCode = code;
}

} // namespace vunt
