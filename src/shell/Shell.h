// The saver shell's own state: program folder, open settings stream, desktop snapshot, basic
// colour, password settings and the shell's message queue (posted close and quit).
#pragma once

#include "display/Display.h"
#include "display/Stretch.h"
#include "platform/Platform.h"
#include "settings/SettingsFile.h"

#include <cstdint>
#include <deque>
#include <string>

namespace vunt {

// Lifetime: saver start-up to the end of the process; Shutdown releases what it holds.
struct ShellState {
    std::string ProgramFolder;
    SettingsStream SettingsFile; // open from start-up to the end of the loading pass
    SnapshotDib Snapshot;        // the desktop as it was at start
    bool InstanceLocked = false;
    bool WindowOpen = false;
    std::uint8_t BasicColorR = 0, BasicColorG = 0, BasicColorB = 0;
    Rgb BasicDisplay{0, 0, 0}; // the basic colour in the display's channel ranges
    std::string Password;      // empty: no password prompt
    std::uint32_t PassTime = 0;
    std::deque<MessageType> Posted; // messages the saver posted to its own window
    bool QuitPosted = false;
    int QuitCode = 0;
};
extern ShellState Shell;
void ResetShell();

// A bare name of the program's files as a path in the program folder; absolute paths stay.
std::string ProgramPath(const std::string& name);
// The basic colour as a display pixel.
std::uint16_t BasicColorPixel();
// Whether a file of that name (resolved as ProgramPath does) can be opened for reading.
bool FileReadable(const std::string& name);

void PostMessage(MessageType type);
void PostQuitMessage(int code);

} // namespace vunt
