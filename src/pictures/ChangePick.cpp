// The slideshow's picture pick: the walk, the "bmp" test, the bounded plug-in retry, made ahead.
#include "pictures/ChangePick.h"

#include "common/ProgramFolder.h"
#include "common/Trace.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace vunt {

namespace {

// Picks one picture from a folder walk and holds at most one such pick ahead on a worker, so that
// a change can use a picture already decoded. A pick carries what it was based on: the walk before
// it, a stamp of the files tried and the listings taken. TakeReadyPick compares these with the
// present walk and disk before handing the pick over. Taking or cancelling empties the shared
// state, and only then does a new start have any effect.
constexpr int kPictureWidth = 320, kPictureHeight = 240;

// The pick being made ahead. Lifetime: from StartDecodeAhead to the next TakeDecodeAhead or
// CancelDecodeAhead; result is written only by the job until it is waited for.
struct DecodeAheadState {
    std::unique_ptr<WorkerJob> job;
    std::shared_ptr<ChangePick> result;
    std::shared_ptr<std::atomic<bool>> stop; // set by CancelDecodeAhead
};
// No lock guards this: the job works only through the pointers and copies it captured, so the
// functions that use it must be called from one thread.
DecodeAheadState Ahead;

// The walk's next name (wrapping), noting every listing it takes.
std::string WalkNext(ChangePick& pick, const std::string& folder) {
    FolderScan& scan = pick.scan;
    // Worked out before NextFolderFile runs, because that call may open or renew the listing and
    // moves next on.
    const bool lists = !scan.open || scan.next >= scan.entries.size();
    std::string name = NextFolderFile(scan, folder, "*.*", true);
    if (lists) pick.listings.push_back(scan.entries);
    pick.path = JoinPath(folder, name);
    return name;
}

bool TryPlugins(ChangePick& pick, const std::string& name, const std::string& pluginFolder) {
    // Stamped before the plug-in reads the file, so a file rewritten during decoding no longer
    // matches and the pick counts as stale.
    pick.stamps.push_back(StampOf(pick.path));
    const std::string plugin = FindPicturePlugin(pick.path, pluginFolder);
    if (LoadPluginPicture(pick.picture, pick.path, plugin, kPictureWidth, kPictureHeight,
                          Transparency::OverBlack)) {
        pick.loaded = name;
        pick.slot = PickSlot::Replace;
        return true;
    }
    pick.events.push_back({"change", "skip:" + TraceWord(name)});
    return false;
}

// The entries of the walk's listing a pass goes over: all but a leading "." and "..".
std::size_t PassLength(const FolderScan& scan) {
    const std::vector<FolderEntry>& entries = scan.entries;
    const bool dots = !entries.empty() && !entries[0].name.empty() && entries[0].name[0] == '.';
    // ".", ".." and three files give 5 - 2 = 3; the min turns a lone dot entry into 1 - 1 = 0
    // instead of an unsigned wrap.
    return entries.size() - (dots ? std::min<std::size_t>(2, entries.size()) : 0);
}

bool SameNames(const std::vector<FolderEntry>& a, const std::vector<FolderEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const FolderEntry& x, const FolderEntry& y) {
                          return x.name == y.name && x.isFolder == y.isFolder;
                      });
}

} // namespace

FileStamp StampOf(const std::string& path) {
    FileStamp stamp{path};
    const std::string full = ProgramPath(path);
    std::error_code error;
    // A folder or a missing file keeps exists false, size 0 and changed 0, so two stamps of it
    // compare equal.
    if (!std::filesystem::is_regular_file(full, error)) return stamp;
    stamp.size = std::filesystem::file_size(full, error);
    stamp.changed = std::filesystem::last_write_time(full, error).time_since_epoch().count();
    stamp.exists = !error;
    return stamp;
}

ChangePick PickNextPicture(FolderScan scan, const std::string& folder,
                           const std::string& pluginFolder, const std::atomic<bool>* stop) {
    ChangePick pick;
    KeepPluginEvents kept(pick.events);
    pick.made = true;
    pick.folder = folder;
    // The copy must come before the move below, which may empty scan.
    pick.from = scan;
    pick.scan = std::move(scan);
    std::string name = WalkNext(pick, folder);
    if (!name.empty() && EndsInBmp(pick.path)) {
        pick.stamps.push_back(StampOf(pick.path));
        pick.loaded = name;
        const bool loaded = LoadBitmapFile(pick.picture, pick.path, kPictureWidth, kPictureHeight,
                                           Transparency::OverBlack) != 0;
        pick.slot = loaded ? PickSlot::Replace : PickSlot::Empty;
        return pick;
    }
    // One pass over the folder at most: a folder nothing of which decodes must not hold the change.
    const std::size_t pass = PassLength(pick.scan);
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    for (std::size_t tried = 0; !name.empty() && tried < pass && !stopped(); ++tried) {
        // The first turn uses the name already taken above; with a pass of 3, two more are walked
        // here.
        if (tried > 0) name = WalkNext(pick, folder);
        if (!name.empty() && TryPlugins(pick, name, pluginFolder)) return pick;
    }
    pick.picture.reset();
    pick.slot = PickSlot::Keep;
    return pick;
}

bool PickStillCurrent(const ChangePick& pick, const FolderScan& walk, const std::string& folder) {
    const FolderScan& from = pick.from;
    // The comparisons in memory come first, since the stamps and the fresh listing below go to the
    // disk.
    if (pick.folder != folder || from.open != walk.open || from.next != walk.next ||
        from.folder != walk.folder || !SameNames(from.entries, walk.entries)) {
        return false;
    }
    for (const FileStamp& stamp : pick.stamps) {
        if (!(StampOf(stamp.path) == stamp)) return false;
    }
    if (pick.listings.empty()) return true;
    const std::vector<FolderEntry> now = ListMatching(folder, "*.*");
    return std::all_of(pick.listings.begin(), pick.listings.end(),
                       [&](const std::vector<FolderEntry>& seen) { return SameNames(seen, now); });
}

void StartDecodeAhead(const FolderScan& scan, const std::string& folder,
                      const std::string& pluginFolder) {
    // A finished pick that nobody has taken also counts, so it is not overwritten.
    if (Ahead.job) return;
    auto result = std::make_shared<ChangePick>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    Ahead.result = result;
    Ahead.stop = stop;
    Ahead.job = Host().StartWorker([result, stop, scan, folder, pluginFolder] {
        *result = PickNextPicture(scan, folder, pluginFolder, stop.get());
    });
}

ChangePick TakeDecodeAhead() {
    if (!Ahead.job) return {};
    Ahead.job->Wait();
    ChangePick pick = std::move(*Ahead.result);
    Ahead = DecodeAheadState{};
    return pick;
}

bool TakeReadyPick(const FolderScan& walk, const std::string& folder,
                   const std::string& pluginFolder, ChangePick& out) {
    // A stale pick is made again at once: where the worker is quick it is ready in this frame.
    for (int round = 0; round < 2; ++round) {
        // Does nothing in the first round if a pick exists. If that one proves stale, taking it
        // has emptied Ahead, so the second round really starts anew; a pick not ready then stays
        // for a later call.
        StartDecodeAhead(walk, folder, pluginFolder);
        if (!DecodeAheadReady()) return false;
        ChangePick pick = TakeDecodeAhead();
        if (PickStillCurrent(pick, walk, folder)) {
            out = std::move(pick);
            return true;
        }
    }
    return false;
}

bool DecodeAheadReady() {
    return Ahead.job && Ahead.job->Done();
}

void WaitDecodeAhead() {
    if (Ahead.job) Ahead.job->Wait();
}

void CancelDecodeAhead() {
    if (Ahead.job) {
        // The flag is set before Cancel: otherwise the worker could leave the cancelled call and
        // begin another file before seeing it.
        Ahead.stop->store(true);
        Ahead.job->Cancel();
        Ahead.job->Wait();
    }
    Ahead = DecodeAheadState{};
}

} // namespace vunt
