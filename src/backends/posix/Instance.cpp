// The process services of the POSIX backends: the executable's path and the single-instance lock.
#include "backends/posix/PosixPlatform.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vunt {

namespace {

// "VuntScreenSaver.lock" in the user's runtime folder, or a per-user name in /tmp without one.
std::string InstanceLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return std::string(runtime) + "/VuntScreenSaver.lock";
    return "/tmp/VuntScreenSaver-" + std::to_string(getuid()) + ".lock";
}

} // namespace

std::string PosixPlatform::ExecutablePath() {
    return ProcessExecutablePath();
}

std::string ProcessExecutablePath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

bool PosixPlatform::AcquireInstanceLock() {
    if (lockFd_ >= 0) return true;
    const int fd =
        open(InstanceLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

void PosixPlatform::ReleaseInstanceLock() {
    if (lockFd_ < 0) return;
    flock(lockFd_, LOCK_UN);
    close(lockFd_);
    lockFd_ = -1;
}

} // namespace vunt
