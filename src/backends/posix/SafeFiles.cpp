// Regular-file opens that never wait, writes that never follow a symlink, whole files replaced by
// rename, and the owner rule for trusted folders and plug-ins.
#include "backends/posix/SafeFiles.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vunt {

// Opens and writes files through descriptors whose type is checked after the open, never through a
// path checked beforehand. Both readers get their descriptor from OpenRegularFile, and both
// writers push their bytes through WriteAllAt; they differ in that one overwrites in place and the
// other builds a temporary file and renames it. Whoever receives a descriptor or stream closes it.
int OpenRegularFile(const std::string& path) {
    if (path.empty()) return -1;
    // O_NONBLOCK lets the open of a FIFO return without a writer, and O_NOCTTY keeps a terminal at
    // the path from becoming the controlling one; both take effect before the type can be checked.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

std::FILE* OpenRegularStream(const std::string& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    // fdopen takes over the descriptor only when it succeeds.
    if (file == nullptr) close(fd);
    return file;
}

namespace {

bool WriteAllAt(int fd, const void* bytes, std::size_t size, off_t offset) {
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure, since repeating it might never end.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

} // namespace

bool WriteRegularFileStart(const std::string& path, const void* bytes, std::size_t size) {
    // Without O_CREAT a missing file fails, and without O_TRUNC the bytes past size survive.
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WriteAllAt(fd, bytes, size, 0);
    // close stands first so that it runs even when ok is false.
    return close(fd) == 0 && ok;
}

bool ReplaceWholeFile(const std::string& path, const void* bytes, std::size_t size, mode_t mode) {
    std::string temp = path + ".new-XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The data is flushed before the rename, so that a crash cannot leave the new name on
    // unwritten contents.
    bool ok = WriteAllAt(fd, bytes, size, 0) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0) return FileRead::NotRegular;
    struct stat st {};
    FileRead result = FileRead::Ok;
    if (fstat(fd, &st) != 0) result = FileRead::Failed;
    if (result == FileRead::Ok && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        result = FileRead::TooLarge;
    // The size may change while it is read: never more than maxBytes + 1 bytes are taken.
    char buffer[65536];
    while (result == FileRead::Ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = FileRead::Failed;
        // Needed besides the size check above, as /proc files report size 0. With maxBytes 100000,
        // a read of 65536 fits, and a further 34465 would make 100001 and end as TooLarge.
        if (n > 0 && out.size() + static_cast<std::size_t>(n) > maxBytes)
            result = FileRead::TooLarge;
        if (result == FileRead::Ok) out.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    if (result != FileRead::Ok) out.clear();
    return result;
}

bool OwnerMayTrust(uid_t owner, mode_t mode, uid_t user) {
    return (owner == user || owner == 0) && (mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace vunt
