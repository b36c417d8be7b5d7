// The program folder and the one rule that turns the program's file names into paths.
#pragma once

#include <string>

namespace vunt {

// Lifetime: the whole process; set by SaverEntry from the backend before any mode runs.
struct ProgramFolderState {
    std::string Folder; // full path; empty until set
};
extern ProgramFolderState Program;
void ResetProgramFolder();

// A name as the program resolves it: absolute paths unchanged, others inside the program folder
// (the folder itself for an empty name); unchanged while there is no program folder.
std::string ProgramPath(const std::string& name);
// folder + "/" + name ("/" not doubled); name alone for an empty folder.
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder part of a path: before its last '/', "/" for a name in the root, empty for none.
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
