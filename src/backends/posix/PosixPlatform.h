// The POSIX services every Linux backend shares: files, folders, libraries, process, lock.
#pragma once

#include "platform/Platform.h"

#include <string>

namespace vunt {

// A Platform whose file, folder, library, process and lock services are real POSIX ones. The
// headless and SDL backends derive from it and add clock, window, input and sound.
class PosixPlatform : public Platform {
  public:
    // The program folder; set by the backend from --home or the default rule before the run.
    std::string programFolder;

    std::string ExecutablePath() override;
    std::string ProgramFolder() override { return programFolder; }
    bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out) override;
    bool IsFolder(const std::string& path) override;
    void* LibraryOpen(const std::string& path) override;
    void* LibrarySymbol(void* library, const char* name) override;
    void LibraryClose(void* library) override;
    bool AcquireInstanceLock() override;
    void ReleaseInstanceLock() override;

  private:
    int lockFd_ = -1;
};

// The full path of the running executable (/proc/self/exe); empty when it cannot be read.
std::string ProcessExecutablePath();
// SIGTERM and SIGINT set a request instead of ending the process; the backend turns it into a
// Terminate message (a clean end).
void InstallTerminationHandlers();
// True once for each request received since the last call.
bool TakeTerminationRequest();
// The file an install lays beside the executable: its folder is then never the program folder.
inline constexpr const char* kInstalledCopyMark = "vunt-screensaver.installed";
// Whether the executable's folder is a portable copy's program folder: writable and not marked
// as an installed copy.
bool PortableCopyFolder(const std::string& folder);
// The program folder without --home: the executable's folder for a portable copy, otherwise
// $XDG_CONFIG_HOME/vunt-screensaver (default ~/.config/vunt-screensaver), created on demand.
std::string DefaultProgramFolder();
// The configuration folder the default rule falls back to, from the values of XDG_CONFIG_HOME
// and HOME (either may be null); relative values are ignored, /tmp stands in for no home.
std::string ConfigProgramFolder(const char* xdgConfigHome, const char* home);
// An explicit program folder made absolute and created (with its parents) when missing; empty
// when it cannot be made.
std::string PrepareProgramFolder(const std::string& folder);

} // namespace vunt
