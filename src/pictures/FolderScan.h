// Folder walks: entries of a folder handed out one at a time (optionally wrapping), and counted.
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vunt {

// The state of one walk: no listing, or one open listing (which may be exhausted).
struct FolderScan {
    bool open = false;
    std::string folder;               // the folder actually listed (full path)
    std::vector<FolderEntry> entries; // the listing, in listing order
    std::size_t next = 0;             // index of the entry the next read takes
};

// The walk shared by the background change and the setup dialog's folder rule; closed at window
// destruction.
extern FolderScan SharedFolderScan;

// The listing record: the entry of the last NextFolderFile call of any walk on this thread (the
// slideshow's next picture is picked ahead on a worker).
extern thread_local FolderEntry ListingRecord;
// Both back to their program-start values.
void ResetFolderScans();

// The bare name of the next entry of the walk, or "" for none. wrap: start over at the end.
std::string NextFolderFile(FolderScan& scan, const std::string& folder, const std::string& pattern,
                           bool wrap);
// The number of entries of folder matching pattern, a leading "." and ".." pair not counted.
int CountFolderFiles(const std::string& folder, const std::string& pattern);
// Ends the walk's listing; the next NextFolderFile starts a fresh one.
void CloseFolderScan(FolderScan& scan);

// The entries of folder that match pattern, sorted by name without regard to case, "." and ".."
// first. A folder that cannot be listed (empty text, missing) lists the program folder instead.
// listed, when given, receives the full path of the folder actually listed.
std::vector<FolderEntry> ListMatching(const std::string& folder, const std::string& pattern,
                                      std::string* listed = nullptr);
// Whether name matches a pattern of '*' and '?' wildcards, case-insensitively; "*.*" matches all.
bool MatchesPattern(const std::string& name, const std::string& pattern);

} // namespace vunt
