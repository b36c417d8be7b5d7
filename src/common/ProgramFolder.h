// The program folder and the one rule that turns the program's file names into paths.
#pragma once

#include <string>
#include <string_view>

namespace vunt {

// Lifetime: the whole process; set by SaverEntry from the backend before any mode runs.
struct ProgramFolderState {
    std::string Folder; // full path; empty until set
};
extern ProgramFolderState Program;
void ResetProgramFolder();

// The one separator of the path rule ("%s\%s"): '\' on Windows as described, '/' elsewhere.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif
// Whether path is absolute: starts with the separator (or, on Windows, a drive "X:\").
bool IsAbsolutePath(std::string_view path);

// A name as the program resolves it: absolute paths unchanged, others inside the program folder
// (the folder itself for an empty name); unchanged while there is no program folder.
std::string ProgramPath(const std::string& name);
// folder + separator + name (the separator not doubled); name alone for an empty folder.
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder part of a path: before its last separator, the root itself ("/", "C:\") for a name
// in the root, empty for none.
std::string FolderOf(const std::string& path);
// The folder of the running executable (empty when the backend cannot say).
std::string ExecutableFolder();
// Whether name, resolved as ProgramPath does, can be opened for reading and is not a folder.
bool FileReadable(const std::string& name);
// Whether a setting names a file of the user's: anything but "default" that FileReadable finds.
bool NamesUserFile(const std::string& name);
// Writes the built-in resource (kind, id) to the program folder's file name unless it exists.
void WriteMissingAsset(const std::string& name, const char* kind, int id);

} // namespace vunt
