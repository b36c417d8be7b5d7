// Bounded file reads and the program's file writes, by full path; the one way the saver opens
// the files it reads, so a FIFO, a device or a folder in a file's place never holds it up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vunt {

// Whether path itself is a regular file: a symlink to one is not.
bool IsPlainFile(const std::string& path);
// The regular file at path opened for binary reading without waiting on it, neither in the open
// nor in a read (a read that would wait fails, setting the stream's error); null for anything
// else. Every reader of the saver's files opens them here (close with fclose).
std::FILE* OpenReadFile(const std::string& path);

enum class PrefixRead : std::uint8_t { Read, NotOpened, ReadFailed };
// At most maxBytes from the start of a regular file into out; out is empty unless it was Read.
PrefixRead ReadFilePrefixOf(const std::string& path, std::size_t maxBytes,
                            std::vector<std::uint8_t>& out);
// ReadFilePrefixOf; false when the file could not be opened or read.
bool ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);
// The whole of a regular file into out; false when it is none, cannot be read or holds more than
// maxBytes.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);
// Writes bytes at offset 0 of an existing regular file, leaving whatever follows them; false when
// it cannot be written (also for a symlink, which is never followed).
bool WriteFileStart(const std::string& path, std::span<const std::uint8_t> bytes);
// Writes a whole new file: under a temporary name, then renamed into place, so that it is never
// seen half-written; mode 0600 when ownerOnly. False when it cannot be written.
bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes,
                  bool ownerOnly = false);
// Removes from folder the temporaries ("NAME.new-" and six letters or digits) of the program's
// own files (run marker, settings, default text, click and music) that a run killed between the
// write and the rename left. Only while holding the single-instance lock: no write is under way.
void RemoveStaleTemporaries(const std::string& folder);

} // namespace vunt
