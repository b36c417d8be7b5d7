// The run marker file "xcheck.ch": whether the last run ended cleanly, and the playlist position.
#pragma once

#include <cstdint>
#include <string>

namespace vunt {

// At start, before the window opens: reads the marker in folder (showing "ShutDownFailer
// CheckYourSystem" / "Error!!" when the last run did not end cleanly) and returns the stored
// playlist position (0 when there is none). Writes nothing.
std::uint16_t CheckStartMarker(const std::string& folder);
// Once the saver shows: the running mark. A start that never got so far leaves the marker as
// it found it.
void MarkSaverRunning(const std::string& folder);
// A hosted copy, once it shows, joins the copies that run as one saver (a host starts one per
// monitor): the first of them checks the marker and writes the running mark, the others leave
// it alone. Returns the stored playlist position.
std::uint16_t JoinCopiesMarker(const std::string& folder);
// At a clean end: the clean-exit mark with the playlist position. A hosted copy writes it only
// as the last of the copies to end, and only when none of them ended otherwise.
void WriteCleanExitMarker(const std::string& folder, std::uint16_t playlistPosition);
// How this process holds the marker: alone, as one of the hosted copies that run as one saver,
// or no more (a copy that has ended or could not join). Lifetime: the process.
enum class MarkerHold { Sole, Copy, Apart };
extern MarkerHold RunMarkerHold;
void ResetRunMarker();

// Setup mode's check: shows "ShutDownFailer CheckYourSystem" / "Error!!" when the last run did
// not end cleanly; a missing marker is created empty. Writes no mark.
void CheckRunMarker(const std::string& folder);
// Removes the marker (the next start finds no state and position 0).
void DeleteRunMarker(const std::string& folder);

} // namespace vunt
