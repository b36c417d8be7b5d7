// The POSIX services every Linux backend shares: files, folders, libraries, process, lock.
#pragma once

#include "backends/posix/TextRenderer.h"
#include "platform/Platform.h"

#include <string>

namespace vunt {

// A Platform whose file, folder, library, process and lock services are real POSIX ones. The
// headless and SDL backends derive from it and add clock, window, input and sound.
class PosixPlatform : public Platform {
  public:
    // The program folder; set by the backend from --home or the default rule before the run.
    std::string programFolder;
    // The host window a hosted run draws into (0: none): one copy a window holds it.
    unsigned long lockedWindow = 0;

    std::string ExecutablePath() override;
    std::string ProgramFolder() override { return programFolder; }
    bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out) override;
    // backends/posix/SafeFiles.h
    std::FILE* OpenRegularFile(const std::string& path) override;
    bool WriteFileStart(const std::string& path, std::span<const std::uint8_t> bytes) override;
    bool ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                     bool ownerOnly) override;
    // Plug-ins run in a helper process (backends/posix/PluginHelper.h), at most this long a call.
    PluginReply PluginIsSupported(const std::string& pluginPath,
                                  const std::string& picturePath) override;
    PluginReply PluginGetPicture(const std::string& pluginPath,
                                 const std::string& picturePath) override;
    std::uint32_t pluginTimeLimitMs = 10000;
    // backends/posix/Instance.cpp
    bool AcquireInstanceLock() override;
    bool AcquireSharedInstanceLock() override;
    void ReleaseInstanceLock() override;
    bool InstanceLockUnusable() override { return lockUnusable_; }
    bool EnterCopiesRecord(CopiesRecord& record) override;
    void LeaveCopiesRecord(const CopiesRecord& record, bool joined) override;
    std::uint32_t copiesGateWaitMs = 2000; // how long EnterCopiesRecord waits for the gate
    std::unique_ptr<WorkerJob> StartWorker(std::function<void()> job) override;
    bool RenderText(const std::string& utf8, int pixelHeight, TextBitmap& out) override {
        return text_.Render(utf8, pixelHeight, out);
    }

  private:
    bool TakeInstanceLock(bool shared);
    int lockFd_ = -1;
    bool lockUnusable_ = false;
    TextRenderer text_;
};

// The full path of the running executable (/proc/self/exe); empty when it cannot be read.
std::string ProcessExecutablePath();
// How a desktop box in a child process ended: answered, never shown (no display, no program),
// or taken down because stopRequested turned true while it was open.
enum class BoxRun { Answered, NotShown, Stopped };
// Starts program with the arguments option, caption and text in a process group of its own and
// waits for it, polling stopRequested; a box that ends with exit code 0 was answered.
BoxRun RunBoxProcess(const std::string& program, const std::string& option,
                     const std::string& caption, const std::string& text, bool (*stopRequested)());

// SIGTERM, SIGINT and SIGHUP (a closed terminal, a logout) set a request instead of ending the
// process; the backend turns it into a Terminate message (a clean end).
void InstallTerminationHandlers();
// True once for each request received since the last call.
bool TakeTerminationRequest();
// The end of a run a signal asked to end: once its clean end is done (code 0), the process dies
// by that signal, its default action restored, as hosts and shells expect of a program that
// handles it. Any other code (the run failed, and said so) is returned as it is.
int EndAfterTermination(int code);
// The file an install lays beside the executable: its folder is then never the program folder.
inline constexpr const char* kInstalledCopyMark = "vunt-screensaver.installed";
// Whether the executable's folder is a portable copy's program folder: writable and not marked
// as an installed copy.
bool PortableCopyFolder(const std::string& folder);
// Whether a request has arrived that no one has taken yet (the request stays).
bool TerminationPending();
// The program folder without --home: the executable's folder for a portable copy
// (PortableCopyFolder) of the user's own (ProgramFolderProblem), otherwise
// $XDG_CONFIG_HOME/vunt-screensaver (default
// ~/.config/vunt-screensaver), created on demand; empty with problem (one line) when none may be
// used.
std::string DefaultProgramFolder(std::string& problem);
// The configuration folder the default rule falls back to, from the values of XDG_CONFIG_HOME
// and HOME (either may be null) and the home of the password database; relative values are
// ignored; empty when there is no home at all.
std::string ConfigProgramFolder(const char* xdgConfigHome, const char* home,
                                const std::string& passwordHome);
// The user's home folder as the password database has it; empty when it has none.
std::string PasswordDatabaseHome();
// Why folder may not be the program folder (one line), empty when it may: it must be a folder
// that belongs to the user and that neither its group nor others may write, as ssh asks of ~/.ssh.
std::string ProgramFolderProblem(const std::string& folder);
// An explicit program folder made absolute and created (with its parents) when missing; empty
// with problem (one line) when it cannot be made or may not be used.
std::string PrepareProgramFolder(const std::string& folder, std::string& problem);
// The program folder a command that only reads looks in: home (made absolute) or the folder of
// the default rule, never created (a missing one holds no file, so the defaults apply); empty
// with problem (one line) when an existing one may not be used.
std::string ProgramFolderToRead(const std::string& home, std::string& problem);

} // namespace vunt
