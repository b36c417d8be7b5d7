// Bounded reads and safe writes through the platform's file services.
#include "common/FileIo.h"

#include "platform/Platform.h"

#include <filesystem>
#include <system_error>

namespace vunt {
namespace {

// Up to limit bytes of file into out; the count read.
std::size_t ReadUpTo(std::FILE* file, std::size_t limit, std::vector<std::uint8_t>& out) {
    out.clear();
    std::size_t held = 0;
    while (held < limit) {
        const std::size_t chunk = limit - held < 65536 ? limit - held : 65536;
        out.resize(held + chunk);
        const std::size_t n = std::fread(out.data() + held, 1, chunk, file);
        held += n;
        if (n < chunk) break;
    }
    out.resize(held);
    return held;
}

} // namespace

bool IsPlainFile(const std::string& path) {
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

} // namespace vunt
