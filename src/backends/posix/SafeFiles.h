// The files the saver reads and writes, without trusting what lies at their path: regular files
// only, opened without waiting, writes that never follow a symlink or leave half a file, and the
// owner rule for folders and plug-ins.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace vunt {

// The file at path opened read-only when it is a regular file; -1 otherwise. Neither the open nor
// a read waits: a FIFO or a device at the path is refused, and the descriptor stays non-blocking,
// so a regular file whose read would wait (/proc/kmsg) fails the read with EAGAIN instead. It is
// closed on exec.
int OpenRegularFile(const std::string& path);
// OpenRegularFile as a binary stdio stream; null when it cannot be had.
std::FILE* OpenRegularStream(const std::string& path);

// Writes bytes at the start of the existing regular file at path (a symlink is not followed),
// leaving what follows them.
bool WriteRegularFileStart(const std::string& path, const void* bytes, std::size_t size);
// Writes the whole file under a fresh temporary name in path's folder, with mode, flushed to the
// disk, and renames it over path: a reader sees the old file or the new one, never half of one,
// and a symlink at path is replaced rather than followed.
bool ReplaceWholeFile(const std::string& path, const void* bytes, std::size_t size, mode_t mode);

enum class FileRead : unsigned char { Ok, NotRegular, TooLarge, Failed };
// The whole regular file at path into out when it holds at most maxBytes; out is left empty
// otherwise. NotRegular also for a missing file.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

// Whether a file or folder with this owner and mode may be trusted by user: it belongs to the
// user (or to root) and neither its group nor others may write it.
bool OwnerMayTrust(uid_t owner, mode_t mode, uid_t user);
inline bool OwnerMayTrust(const struct stat& st) {
    return OwnerMayTrust(st.st_uid, st.st_mode, getuid());
}

} // namespace vunt
