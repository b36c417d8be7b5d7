// The typewriter's text file: opened by the loading pass, read line by line, closed at shutdown.
#pragma once

#include <cstdio>
#include <string>

namespace vunt {

// Lifetime: from the loading pass to Shutdown, which closes TextStream.
struct TypewriterTextState {
    std::FILE* TextStream = nullptr; // the text, read only
    std::string FirstLine;           // its first line (at most 35 bytes)
};
extern TypewriterTextState TypewriterText;
// Closes the text and empties the record.
void ResetTypewriterText();

// The TEXT setting: a readable file of the user's, or the built-in text written to the program
// folder when missing; its first line is read at once.
void OpenTypewriterText(const std::string& name);
void CloseTypewriterText();

} // namespace vunt
