// Bounded file reads and the program's file writes, by full path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vunt {

// Whether path names a regular file (not a folder, pipe or device).
bool IsRegularFile(const std::string& path);
// At most maxBytes from the start of the file into out; false (out empty) when it cannot be
// opened.
bool ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);
// The whole of a regular file into out; false when it is none, cannot be read or holds more than
// maxBytes.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);
// Writes bytes at offset 0 of an existing file, leaving whatever follows them; false when it
// cannot be written.
bool WriteFileStart(const std::string& path, std::span<const std::uint8_t> bytes);
// Creates (or empties) the file and writes bytes into it; false when it cannot be written.
bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace vunt
