// The Win32 services every Windows backend shares: clock, files, folders, process, lock, plug-ins.
#pragma once

#include "backends/win32/TextRenderer.h"
#include "platform/Platform.h"
#include "platform/SeedOverride.h"

#include <cstdint>
#include <string>

namespace vunt {

// A Platform whose clock, file, folder, process, lock and plug-in services are real Win32 ones.
// The headless backend (and the desktop) derive from it and add window, input and sound.
class Win32Platform : public Platform {
  public:
    Win32Platform();
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    // The program folder; set by the backend from --home or the default rule before the run.
    std::string programFolder;
    // The single-instance lock: the named mutex "VuntScreenSaver".
    std::string lockName = "VuntScreenSaver";

    // timeGetTime at a 1 ms timer resolution; a frame waits once (Clock.cpp).
    std::uint32_t ClockMs() override;
    void WaitTick() override;
    void SleepUntilMs(std::uint32_t ms) override;
    std::uint32_t RunTimeMs() override;
    LocalTime Now() override;
    // The clock, or VUNT_SEED: benchmarks compare runs of the same show.
    std::uint32_t RandomSeedValue() override { return SeedFromEnvironment(ClockMs()); }

    std::string ExecutablePath() override;
    std::string ProgramFolder() override { return programFolder; }
    // FindFirstFileW / FindNextFileW: the entries in the file system's order, "." and ".."
    // as the system gives them; a folder is an entry whose attributes are exactly
    // FILE_ATTRIBUTE_DIRECTORY.
    bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out) override;
    // backends/win32/SafeFiles.h
    std::FILE* OpenRegularFile(const std::string& path) override;
    bool WriteFileStart(const std::string& path, std::span<const std::uint8_t> bytes) override;
    bool ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                     bool ownerOnly) override;
    // Plug-ins run in a helper process (backends/win32/PluginHost.h), at most this long a call.
    PluginReply PluginIsSupported(const std::string& pluginPath,
                                  const std::string& picturePath) override;
    PluginReply PluginGetPicture(const std::string& pluginPath,
                                 const std::string& picturePath) override;
    std::uint32_t pluginTimeLimitMs = 10000;
    bool AcquireInstanceLock() override;
    void ReleaseInstanceLock() override;
    bool InstanceLockUnusable() override { return lockUnusable_; }
    std::unique_ptr<WorkerJob> StartWorker(std::function<void()> job) override;
    // backends/win32/TextRenderer.h
    bool RenderText(const std::string& utf8, int pixelHeight, TextBitmap& out) override {
        return text_.Render(utf8, pixelHeight, out);
    }

  private:
    void* mutex_ = nullptr; // HANDLE of the named mutex while held
    bool lockUnusable_ = false;
    void* timer_ = nullptr; // HANDLE of the pacing timer
    std::uint64_t startTicks_ = 0;
    GdiTextRenderer text_;
};

// The full path of the running executable in the ANSI code page; empty when it cannot be had.
std::string ProcessExecutablePath();
// The program folder without --home: the executable's folder when the saver can write there,
// otherwise %APPDATA%\VuntScreenSaver, created on demand; empty with problem (one line) when
// neither may be used.
std::string DefaultProgramFolder(std::string& problem);
// An explicit program folder made absolute and created (with its parents) when missing; empty
// with problem (one line) when it cannot be made.
std::string PrepareProgramFolder(const std::string& folder, std::string& problem);
// The program folder a command that only reads looks in: home (made absolute) or the default
// rule's folder, found without writing and never created; empty with problem (one line) when
// none can be named.
std::string ProgramFolderToRead(const std::string& home, std::string& problem);
// Ctrl+C, Ctrl+Break and the console's closing set a request instead of ending the process; the
// backend turns it into a Terminate message (a clean end).
void InstallTerminationHandlers();
// True once for each request received since the last call.
bool TakeTerminationRequest();
// The end of a run such a request ended: code, as it is (Windows has no signal to die by; the
// console's close is a clean end).
inline int EndAfterTermination(int code) {
    return code;
}

} // namespace vunt
