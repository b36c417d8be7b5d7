// Folder walks by full path: listing order, the "." and ".." rule, wrap-around and counting.
#include "pictures/FolderScan.h"

#include "common/ProgramFolder.h"

#include <algorithm>
#include <cctype>

namespace vunt {

// Lists folders in a fixed order and hands their entries out one by one. NextFolderFile opens a
// listing through StartListing on first use, then reads from the stored entries until they run
// out, when it stops or lists again. Both the walk and CountFolderFiles rely on ListMatching
// putting "." and ".." first.
FolderScan SharedFolderScan;
thread_local FolderEntry ListingRecord;

void ResetFolderScans() {
    SharedFolderScan = FolderScan{};
    ListingRecord = FolderEntry{};
}

namespace {

int CompareNoCase(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Names differing only in case still get a definite order, so repeated listings of an
    // unchanged folder sort alike: "A.bmp" comes before "a.bmp".
    return a.compare(b);
}

// Plain text order would put a name such as "!x" ahead of ".", and the checks on entry 0 would
// then miss the dot entries.
int DotRank(const std::string& name) {
    if (name == ".") return 0;
    if (name == "..") return 1;
    return 2;
}

bool ListingOrder(const FolderEntry& a, const FolderEntry& b) {
    int ra = DotRank(a.name), rb = DotRank(b.name);
    if (ra != rb) return ra < rb;
    return CompareNoCase(a.name, b.name) < 0;
}

bool MatchFrom(const std::string& name, std::size_t n, const std::string& pattern, std::size_t p) {
    while (p < pattern.size()) {
        char c = pattern[p];
        if (c == '*') {
            // Tries every length for the star, from nothing to the whole rest. For "a.spi" against
            // "*.spi", k = 1 leaves ".spi", which matches.
            for (std::size_t k = n; k <= name.size(); ++k) {
                if (MatchFrom(name, k, pattern, p + 1)) return true;
            }
            return false;
        }
        if (n >= name.size()) return false;
        if (c != '?' && std::tolower(static_cast<unsigned char>(c)) !=
                            std::tolower(static_cast<unsigned char>(name[n]))) {
            return false;
        }
        ++n;
        ++p;
    }
    return n == name.size();
}

// Opens a fresh listing into the scan and returns its first usable entry, as a walk starts.
std::string StartListing(FolderScan& scan, const std::string& folder, const std::string& pattern) {
    scan.entries = ListMatching(folder, pattern, &scan.folder);
    scan.open = true;
    scan.next = 0;
    if (scan.entries.empty()) return {};
    const FolderEntry& first = scan.entries[scan.next++];
    if (first.name.empty() || first.name[0] != '.') {
        ListingRecord = first;
        return ListingRecord.name;
    }
    // Steps over the second entry unread, as the partner of the first. With ".", "..", "sub" and
    // "a.bmp", next goes to 2, the loop passes over the folder "sub", and "a.bmp" is returned with
    // next at 4.
    ++scan.next;
    while (scan.next < scan.entries.size()) {
        const FolderEntry& e = scan.entries[scan.next++];
        if (!e.isFolder) {
            ListingRecord = e;
            return ListingRecord.name;
        }
    }
    return {};
}

} // namespace

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    // The general matcher would demand a dot for "*.*" and so refuse a name such as "README".
    if (pattern == "*.*" || pattern == "*") return true;
    return MatchFrom(name, 0, pattern, 0);
}

std::vector<FolderEntry> ListMatching(const std::string& folder, const std::string& pattern,
                                      std::string* listed) {
    std::vector<FolderEntry> all;
    std::string path = ProgramPath(folder);
    if (folder.empty() || !Host().ListFolder(path, all)) {
        all.clear();
        path = ProgramPath("");
        Host().ListFolder(path, all);
    }
    if (listed != nullptr) *listed = path;
    std::vector<FolderEntry> matching;
    for (FolderEntry& e : all) {
        if (MatchesPattern(e.name, pattern)) matching.push_back(std::move(e));
    }
    std::sort(matching.begin(), matching.end(), ListingOrder);
    return matching;
}

std::string NextFolderFile(FolderScan& scan, const std::string& folder, const std::string& pattern,
                           bool wrap) {
    if (!scan.open) return StartListing(scan, folder, pattern);
    if (scan.next < scan.entries.size()) {
        ListingRecord = scan.entries[scan.next++];
        return ListingRecord.name;
    }
    // The exhausted scan stays open here, so further calls without wrap keep returning "" until
    // CloseFolderScan.
    if (!wrap) return {};
    CloseFolderScan(scan);
    return StartListing(scan, folder, pattern);
}

int CountFolderFiles(const std::string& folder, const std::string& pattern) {
    std::vector<FolderEntry> entries = ListMatching(folder, pattern);
    std::size_t count = entries.size();
    if (count > 0 && !entries[0].name.empty() && entries[0].name[0] == '.') {
        count -= std::min<std::size_t>(2, count);
    }
    return static_cast<int>(count);
}

void CloseFolderScan(FolderScan& scan) {
    scan.open = false;
    scan.folder.clear();
    scan.entries.clear();
    scan.next = 0;
}

} // namespace vunt
