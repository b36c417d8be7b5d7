// Choosing the next picture of the slideshow's walk, made ahead of the change on a worker.
#pragma once

#include "display/Surface.h"
#include "pictures/FolderScan.h"
#include "pictures/PictureLoad.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vunt {

// What the slot NextPictureSurface receives from a pick.
enum class PickSlot : std::uint8_t {
    Replace, // the decoded picture
    Empty,   // a BMP that could not be loaded
    Keep     // every file tried was refused by the plug-ins
};

// A file as it was when it was tried: whether it existed, its size and time of last change.
struct FileStamp {
    std::string path;
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// The outcome of one change's picture pick, in the order it happened.
struct ChangePick {
    bool made = false;
    std::string folder;             // the folder walked
    FolderScan from;                // the walk before the pick
    FolderScan scan;                // the walk after the pick
    std::vector<TraceEvent> events; // the plug-in events and skips, in order, for the trace
    std::string loaded;             // the name loaded (empty when none was)
    std::string path;               // ChangePath after the pick
    PickSlot slot = PickSlot::Keep;
    SurfaceSlot picture;                            // for Replace
    std::vector<FileStamp> stamps;                  // every file tried
    std::vector<std::vector<FolderEntry>> listings; // every listing the walk took
};

// The pick of the change: the next name of the walk; a name ending in "bmp" loaded as BMP; any
// other through the plug-ins, refused names skipped (every file then going to the plug-ins) for
// at most one pass over the listing's entries ("." and ".." not counted; the first try is one of
// them). An empty walk tries nothing. A picture's transparency shows over black, as the
// background's does. Once *stop is set no further file is tried (a pick that is being cancelled).
ChangePick PickNextPicture(FolderScan scan, const std::string& folder,
                           const std::string& pluginFolder,
                           const std::atomic<bool>* stop = nullptr);
// Whether the pick starts from the walk as it is now and the files and listings it saw are
// unchanged.
bool PickStillCurrent(const ChangePick& pick, const FolderScan& walk, const std::string& folder);
FileStamp StampOf(const std::string& path);

// The pick of the next change made ahead, while the show runs. Starts a pick from the walk as it
// is now (nothing when one is already made or being made).
void StartDecodeAhead(const FolderScan& scan, const std::string& folder,
                      const std::string& pluginFolder);
// The pick made ahead (waiting for it if it is still being made); made is false when none was
// started. The next StartDecodeAhead begins afresh.
ChangePick TakeDecodeAhead();
// The pick for a change that starts now from walk, when one made ahead from it is ready (one
// made from a walk or files that have changed since is started again); false while none is.
// Never waits for a plug-in.
bool TakeReadyPick(const FolderScan& walk, const std::string& folder,
                   const std::string& pluginFolder, ChangePick& out);
// Whether a pick started ahead is made (TakeDecodeAhead would not wait).
bool DecodeAheadReady();
// Waits until a pick started ahead is made, keeping it for TakeDecodeAhead.
void WaitDecodeAhead();
// Drops the pick being made: it tries no further file, its plug-in call ends at once, and the
// worker is waited for.
void CancelDecodeAhead();

} // namespace vunt
