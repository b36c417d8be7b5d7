// The process services of the POSIX backends: the executable's path and the single-instance lock.
#include "backends/posix/PosixPlatform.h"

#include "common/ProgramFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace vunt {

namespace {

// The lock is "VuntScreenSaver.lock" in the program folder, which is the user's own and no one
// else's to write, so every start for that folder (from a session, cron or sudo alike) meets the
// same file. The whole file is flocked: exclusively by a saver, the setup dialog or a settings
// command, shared by hosted copies. Byte-range locks of its own open file mark the rest:
constexpr off_t kRecordGate = 0;         // held while a copy reads or stores the copies' record
constexpr off_t kCopyRunning = 1;        // held shared by every hosted copy that has joined
constexpr off_t kWindowBase = 1LL << 32; // + a window id: held by the copy that draws into it
constexpr const char* kLockFile = "VuntScreenSaver.lock";
// The record (the unended count, 4 bytes little-endian) is the file's own first bytes.

bool RangeLock(int fd, short type, off_t start, int command) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = 1;
    return fcntl(fd, command, &range) == 0;
}

// Whether the last RangeLock failed because another open file holds the range (and not because
// the file system has no such locks).
bool RangeHeld() {
    return errno == EAGAIN || errno == EACCES;
}

void Pause5ms() {
    const timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
}

// Opens the lock file; -1 (with the reason on stderr) when it cannot be.
int OpenLockFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        std::fprintf(stderr, "vunt-screensaver: cannot open the lock %s: %s\n", path.c_str(),
                     std::strerror(errno));
    return fd;
}

void ReportHeld(const std::string& what) {
    std::fprintf(stderr, "vunt-screensaver: another copy is running (%s); this one ends\n",
                 what.c_str());
}

// Earlier versions left a lock file per host window beside the settings: those no copy holds go.
void RemoveOldWindowLocks(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    constexpr const char* kOldPrefix = "VuntScreenSaver-window-0x";
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name.rfind(kOldPrefix, 0) != 0 || name.size() < 5 ||
            name.compare(name.size() - 5, 5, ".lock") != 0)
            continue;
        const std::string path = JoinPath(folder, name);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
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

bool PosixPlatform::TakeInstanceLock(bool shared) {
    if (lockFd_ >= 0) return true;
    lockUnusable_ = programFolder.empty();
    if (programFolder.empty()) return false;
    const std::string path = JoinPath(programFolder, kLockFile);
    const int fd = OpenLockFile(path);
    lockUnusable_ = fd < 0;
    if (fd < 0) return false;
    if (flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        close(fd);
        ReportHeld("it holds " + path);
        return false;
    }
    if (shared && lockedWindow != 0 &&
        !RangeLock(fd, F_WRLCK, kWindowBase + static_cast<off_t>(lockedWindow), F_OFD_SETLK) &&
        RangeHeld()) {
        close(fd);
        char window[32];
        std::snprintf(window, sizeof window, "0x%lx", lockedWindow);
        ReportHeld(std::string("it draws into window ") + window);
        return false;
    }
    lockFd_ = fd;
    RemoveOldWindowLocks(programFolder);
    return true;
}

bool PosixPlatform::AcquireInstanceLock() {
    return TakeInstanceLock(false);
}

bool PosixPlatform::AcquireSharedInstanceLock() {
    return TakeInstanceLock(true);
}

void PosixPlatform::ReleaseInstanceLock() {
    if (lockFd_ < 0) return;
    close(lockFd_); // releases the flock and every range of this open file
    lockFd_ = -1;
}

bool PosixPlatform::EnterCopiesRecord(CopiesRecord& record) {
    record = CopiesRecord{};
    if (lockFd_ < 0) return false;
    bool entered = false;
    // A copy holds the gate only for a marker's read or write: tries 5 ms apart.
    for (std::uint32_t waited = 0; !entered && waited <= copiesGateWaitMs; waited += 5) {
        entered = RangeLock(lockFd_, F_WRLCK, kRecordGate, F_OFD_SETLK);
        if (!entered && !RangeHeld()) return false; // no range locks here: the copies go apart
        if (!entered) Pause5ms();
    }
    if (!entered) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kCopyRunning;
    probe.l_len = 1;
    // Another open file's shared range is the only thing that can stand in the way.
    record.othersRunning = fcntl(lockFd_, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    unsigned char bytes[4] = {};
    if (pread(lockFd_, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes))
        record.unended =
            bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

void PosixPlatform::LeaveCopiesRecord(const CopiesRecord& record, bool joined) {
    if (lockFd_ < 0) return;
    if (joined) RangeLock(lockFd_, F_RDLCK, kCopyRunning, F_OFD_SETLK);
    const unsigned char bytes[4] = {static_cast<unsigned char>(record.unended),
                                    static_cast<unsigned char>(record.unended >> 8),
                                    static_cast<unsigned char>(record.unended >> 16),
                                    static_cast<unsigned char>(record.unended >> 24)};
    if (pwrite(lockFd_, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        std::fprintf(stderr, "vunt-screensaver: cannot store the copies' record: %s\n",
                     std::strerror(errno));
    RangeLock(lockFd_, F_UNLCK, kRecordGate, F_OFD_SETLK);
}

} // namespace vunt
