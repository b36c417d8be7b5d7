// The saver shell's own state: the settings read, the open settings stream, desktop snapshot,
// basic colour, password settings and the shell's message queue (posted close and quit).
#pragma once

#include "display/Display.h"
#include "display/Stretch.h"
#include "platform/Platform.h"
#include "settings/SettingsFields.h"
#include "settings/SettingsFile.h"

#include <cstdint>
#include <deque>
#include <string>

namespace vunt {

// Lifetime: saver start-up to the end of the process; Shutdown releases what it holds.
struct ShellState {
    Settings Fields;             // the settings file's values, read at start-up and loading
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

// The basic colour as a display pixel.
std::uint16_t BasicColorPixel();

void PostMessage(MessageType type);
void PostQuitMessage(int code);

} // namespace vunt
