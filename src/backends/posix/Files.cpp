// POSIX folder listing, the folder test and the safe file services of the platform layer.
#include "backends/posix/PosixPlatform.h"

#include "backends/posix/SafeFiles.h"

#include <dirent.h>
#include <sys/stat.h>

namespace vunt {

namespace {

// Whether path names a folder, a symlink to one included.
bool IsFolder(const std::string& path) {
    struct stat st {};
    // A dangling link fails stat and so counts as no folder.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// Entries come in readdir's order, unsorted and with "." and ".." among them; out is cleared
// first, so a failed open leaves it empty.
bool PosixPlatform::ListFolder(const std::string& folder, std::vector<FolderEntry>& out) {
    out.clear();
    if (folder.empty()) return false;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    while (dirent* d = readdir(dir)) {
        FolderEntry entry;
        entry.name = d->d_name;
        // The entry's own type spares a stat for each name; links, and entries whose type the file
        // system does not report, need IsFolder to look at the target.
        if (d->d_type == DT_DIR) {
            entry.isFolder = true;
        } else if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            entry.isFolder = IsFolder(folder + "/" + entry.name);
        }
        out.push_back(std::move(entry));
    }
    closedir(dir);
    return true;
}

std::FILE* PosixPlatform::OpenRegularFile(const std::string& path) {
    return OpenRegularStream(path);
}

bool PosixPlatform::WriteFileStart(const std::string& path, std::span<const std::uint8_t> bytes) {
    return WriteRegularFileStart(path, bytes.data(), bytes.size());
}

bool PosixPlatform::ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                bool ownerOnly) {
    // 0600 lets only the owner read and write; 0644 also lets everyone else read.
    return ReplaceWholeFile(path, bytes.data(), bytes.size(), ownerOnly ? 0600 : 0644);
}

} // namespace vunt
