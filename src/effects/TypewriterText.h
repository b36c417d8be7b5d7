// The typewriter's text file and settings: opened by the loading pass, read line by line, closed
// at shutdown.
#pragma once

#include "settings/SettingsFields.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace vunt {

// Lifetime: from the loading pass to Shutdown, which closes TextStream.
struct TypewriterTextState {
    std::FILE* TextStream = nullptr; // the text, open for reading only
    std::uint8_t TypeSpeed = 0;      // longest pause between characters; 0 counts as 1
    bool MissType = false;           // typing mistakes
};
extern TypewriterTextState TypewriterText;
// Closes the text and empties the record.
void ResetTypewriterText();

// The TEXT setting: a readable file of the user's, or the built-in text written to the program
// folder when missing. A text the saver may only read is typed. Starts the typewriter on it.
void OpenTypewriterText(const std::string& name);
// TypeSpeed (its low 8 bits) and MissType (on only when exactly 1).
void ApplyTypewriterSettings(const Settings& settings);
void CloseTypewriterText();

// Reads one line as fgets does: bytes until limit - 1 are stored or a LF has been stored, then a
// NUL. False, with line untouched, when the end of the file comes before any byte.
bool ReadTextLine(std::FILE* stream, std::uint8_t* line, int limit);

} // namespace vunt
