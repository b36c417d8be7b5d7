// Regular-file opens that never wait, and the owner rule for trusted folders and plug-ins.
#include "backends/posix/SafeFiles.h"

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

bool OwnerMayTrust(uid_t owner, mode_t mode, uid_t user) {
    return (owner == user || owner == 0) && (mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace vunt
