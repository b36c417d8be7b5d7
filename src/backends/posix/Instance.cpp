// The process services of the POSIX backends: the executable's path and the single-instance lock.
#include "backends/posix/PosixPlatform.h"

#include "common/ProgramFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vunt {

namespace {

// The lock's name + ".lock" ("VuntScreenSaver.lock") in a folder of the user's own: the runtime
// folder when there is one that only the user may write, otherwise the program folder. A name in a
// folder that others may write (/tmp) could be taken by anyone first.
std::string InstanceLockPath(const std::string& programFolder, const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return std::string(runtime) + "/" + name + ".lock";
    return JoinPath(programFolder, name + ".lock");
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
    const std::string path = InstanceLockPath(programFolder, lockName);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "vunt-screensaver: cannot open the lock %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        std::fprintf(stderr,
                     "vunt-screensaver: another copy is running (it holds %s); this one "
                     "ends\n",
                     path.c_str());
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
