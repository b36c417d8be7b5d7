// Bounded reads and safe writes through the platform's file services.
#include "common/FileIo.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace vunt {
namespace {

// Up to limit bytes of file into out; the count read.
std::size_t ReadUpTo(std::FILE* file, std::size_t limit, std::vector<std::uint8_t>& out) {
    out.clear();
    std::size_t held = 0;
    // Reading in steps of at most 65536 bytes lets the buffer grow with what the file really holds
    // instead of with limit. A limit of 100000 asks for 65536 bytes and then for 34464.
    while (held < limit) {
        const std::size_t chunk = limit - held < 65536 ? limit - held : 65536;
        out.resize(held + chunk);
        const std::size_t n = std::fread(out.data() + held, 1, chunk, file);
        held += n;
        // A short count means the end of the file or a read error; the two look alike here, so
        // callers ask ferror before they close the file.
        if (n < chunk) break;
    }
    out.resize(held);
    return held;
}

// Whether name is a temporary of one of the program's own files, as its writes name them.
bool IsOwnTemporary(const std::string& name) {
    static constexpr const char* kOwnFiles[] = {"xcheck.ch", "VuntScreenSaver.ini", "VuntScr.doc",
                                                "VuntScreenSaver.wav", "VuntScreenSaver.mid"};
    constexpr std::string_view kMark = ".new-";
    constexpr std::size_t kUnique = 6;
    for (const std::string_view own : kOwnFiles) {
        // The exact length is tested first, so the mark and the last six characters surely lie
        // inside name: "xcheck.ch.new-a1B2c3" has 9 + 5 + 6 = 20.
        if (name.size() != own.size() + kMark.size() + kUnique || !name.starts_with(own) ||
            name.compare(own.size(), kMark.size(), kMark) != 0)
            continue;
        return std::all_of(name.end() - kUnique, name.end(),
                           [](unsigned char c) { return std::isalnum(c) != 0 && c < 0x80; });
    }
    return false;
}

} // namespace

bool IsPlainFile(const std::string& path) {
    // With an error code the status call does not throw; a path that cannot be examined simply
    // counts as not regular.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
}

std::FILE* OpenReadFile(const std::string& path) {
    return path.empty() ? nullptr : Host().OpenRegularFile(path);
}

PrefixRead ReadFilePrefixOf(const std::string& path, std::size_t maxBytes,
                            std::vector<std::uint8_t>& out) {
    out.clear();
    std::FILE* file = OpenReadFile(path);
    if (file == nullptr) return PrefixRead::NotOpened;
    ReadUpTo(file, maxBytes, out);
    // The error flag belongs to the stream, so it has to be read before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) out.clear();
    return failed ? PrefixRead::ReadFailed : PrefixRead::Read;
}

bool ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
    return ReadFilePrefixOf(path, maxBytes, out) == PrefixRead::Read;
}

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
    out.clear();
    std::FILE* file = OpenReadFile(path);
    if (file == nullptr) return false;
    // One byte more than allowed tells a file that is too large.
    const bool fits = ReadUpTo(file, maxBytes + 1, out) <= maxBytes && !std::ferror(file);
    std::fclose(file);
    if (!fits) out.clear();
    return fits;
}

bool WriteFileStart(const std::string& path, std::span<const std::uint8_t> bytes) {
    return Host().WriteFileStart(path, bytes);
}

bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, bool ownerOnly) {
    return Host().ReplaceFile(path, bytes, ownerOnly);
}

void RemoveStaleTemporaries(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from error, which ends the loop: one entry that cannot be examined or removed
        // must not stop the sweep.
        std::error_code ignored;
        // The entry itself is judged, so a symlink or folder with a matching name stays.
        if (IsOwnTemporary(it->path().filename().string()) &&
            it->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(it->path(), ignored);
    }
}

} // namespace vunt
