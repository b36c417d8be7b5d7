// The run marker file "xcheck.ch": whether the last run ended cleanly, and the playlist position.
#pragma once

#include <cstdint>
#include <string>

namespace vunt {

// At start: reads the marker in folder (showing "ShutDownFailer CheckYourSystem" / "Error!!" when
// the last run did not end cleanly), writes the running mark, and returns the stored playlist
// position (0 when there is none).
std::uint16_t StartRunMarker(const std::string& folder);
// At a clean end: the clean-exit mark with the playlist position.
void WriteCleanExitMarker(const std::string& folder, std::uint16_t playlistPosition);

// Setup mode's check: shows "ShutDownFailer CheckYourSystem" / "Error!!" when the last run did
// not end cleanly; a missing marker is created empty. Writes no mark.
void CheckRunMarker(const std::string& folder);
// Removes the marker (the next start finds no state and position 0).
void DeleteRunMarker(const std::string& folder);

} // namespace vunt
