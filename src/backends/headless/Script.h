// The scripted input of headless runs: one event a line, "FRAME EVENT [ARG]".
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vunt {

// One line of the script: the messages it puts in the queue (repeat times over, kept as a
// count), or a wait of waitMs.
struct ScriptEvent {
    std::uint32_t frame = 0;
    std::vector<Message> messages;
    std::uint32_t repeat = 1;
    std::uint32_t waitMs = 0;
};

// The virtual-key code of a key name: a character ("A", "a", "5"), a name ("Enter", "Escape",
// "Space", ...) or a code ("0x41"). False for anything else.
bool ParseKeyName(const std::string& name, std::uint32_t& code);
// Parses the whole script; on a bad line returns false with error naming it.
bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);

} // namespace vunt
