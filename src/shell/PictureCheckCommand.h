// --check-pictures: what the slideshow does with each file of its folder, one line a file.
#pragma once

#include <string>

namespace vunt {

// Prints a line for each file of folder (the settings' picture folder when empty; a relative
// folder given here is taken from the current directory) in the slideshow's order: shown by
// which reader, or refused and why. Reads the settings file if there is one and writes nothing.
// Returns the exit code: 0 done, 1 the folder cannot be read (one line on standard error).
int CheckPicturesEntry(const std::string& folder);

} // namespace vunt
