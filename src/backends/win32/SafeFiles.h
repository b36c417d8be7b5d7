// The files the saver reads and writes on Windows, without trusting what lies at their path:
// regular disk files only, bounded reads, writes that never follow a link or leave half a file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vunt {

// The regular disk file at path (ANSI code page) opened for binary reading; null for anything
// else: a folder, a device (CON, NUL, COM1), a pipe. Close with fclose.
std::FILE* OpenRegularStream(const std::string& path);
// Writes bytes at the start of the existing regular file at path (a link is not followed),
// leaving what follows them.
bool WriteRegularFileStart(const std::string& path, const void* bytes, std::size_t size);
// Writes the whole file under a fresh temporary name in path's folder, flushed to the disk, and
// moves it over path with MoveFileExW: a reader sees the old file or the new one, never half of
// one, and a link at path is replaced rather than followed. ownerOnly gives the file a protected
// access list that lets only its owner in.
bool ReplaceWholeFile(const std::string& path, const void* bytes, std::size_t size, bool ownerOnly);

// A temporary name beside path that no one has yet: path + ".new-" + six characters from
// [0-9a-z] (a number in base 36), the form the start's clean-up of stale temporaries knows.
std::wstring TemporaryName(const std::wstring& path);

enum class FileRead : unsigned char { Ok, NotRegular, TooLarge, Failed };
// The whole regular file at path into out when it holds at most maxBytes; out is left empty
// otherwise. NotRegular also for a missing file.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

} // namespace vunt
