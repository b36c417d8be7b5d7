// Regular-file opens that never wait, and the owner rule for trusted folders and plug-ins.
#include "backends/posix/SafeFiles.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace vunt {

int OpenRegularFile(const std::string& path) {
    if (path.empty()) return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* OpenRegularStream(const std::string& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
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
