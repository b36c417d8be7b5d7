// The process services of the Windows backends: the executable's path, the program folder, the
// single-instance mutex and the polite end on Ctrl+C.
#include "backends/win32/Win32Platform.h"

#include "backends/win32/Text.h"
#include "backends/win32/WidePaths.h"
#include "common/ProgramFolder.h"

#include "backends/win32/Windows.h"

#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vunt {

namespace {

// Atomic because Windows runs the console handler on a thread of its own while the saver takes
// requests on another.
std::atomic<int> terminationRequests{0};

// Only counts the request; returning TRUE keeps the default handler from ending the process on
// Ctrl+C, so the saver can close in its own time.
BOOL WINAPI OnConsoleControl(DWORD) {
    ++terminationRequests;
    return TRUE;
}

// Whether the saver may write into folder: a file can be made there (and goes again at once).
bool FolderWritable(const std::wstring& folder) {
    wchar_t name[40];
    // The process id keeps two savers probing the same folder apart. The name needs at most 33
    // characters and the terminator, which fits in 40.
    swprintf(name, 40, L"\\VuntScreenSaver.probe-%lu", GetCurrentProcessId());
    // CREATE_NEW fails on an existing file rather than overwriting it, and the delete-on-close
    // flag makes CloseHandle remove the probe.
    HANDLE probe = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
    return true;
}

// %APPDATA% (the roaming application data folder) as the shell knows it; empty when it has none.
std::wstring RoamingAppData() {
    PWSTR path = nullptr;
    std::wstring out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) out = path;
    // The shell's string has to be freed by the caller whether or not the call succeeded; a null
    // pointer is accepted.
    CoTaskMemFree(path);
    return out;
}

} // namespace

std::string Win32Platform::ExecutablePath() {
    return ProcessExecutablePath();
}

std::string ProcessExecutablePath() {
    return CorePathFromWide(ExecutablePathWide());
}

// Tries the executable's folder first, then VuntScreenSaver under the roaming data folder. An
// empty result comes with the reason in problem.
std::string DefaultProgramFolder(std::string& problem) {
    const std::wstring executable = ExecutablePathWide();
    const std::string folder = FolderOf(CorePathFromWide(executable));
    // The path is known but has no spelling the core can use. This is reported at once, without
    // trying the roaming folder.
    if (folder.empty() && !executable.empty()) {
        problem =
            "the program folder " + UnspellableName(executable.substr(0, executable.rfind(L'\\')));
        return {};
    }
    if (!folder.empty() && FolderWritable(WideFromAnsi(folder))) return folder;
    const std::wstring appData = RoamingAppData();
    const std::string appDataAnsi = CorePathFromWide(appData);
    if (appData.empty() || appDataAnsi.empty()) {
        problem =
            "the program folder " + folder + " is not writable and " +
            (appData.empty() ? "there is no %APPDATA%" : "%APPDATA% " + UnspellableName(appData));
        return {};
    }
    return PrepareProgramFolder(appDataAnsi + "\\VuntScreenSaver", problem);
}

// Makes the folder, parents included, and returns its absolute path without trailing backslashes,
// so a later change of the current directory does not move it.
std::string PrepareProgramFolder(const std::string& folder, std::string& problem) {
    std::error_code error;
    const std::filesystem::path wide(WideFromAnsi(folder));
    const std::filesystem::path full = std::filesystem::absolute(wide, error);
    if (folder.empty() || error) {
        problem = "cannot use the program folder '" + folder + "'";
        return {};
    }
    std::filesystem::create_directories(full, error);
    // This test decides, not the error of the creation: a folder that was there already is fine,
    // while a plain file of that name is refused.
    if (!std::filesystem::is_directory(full, error)) {
        problem = "cannot make the program folder " + folder;
        return {};
    }
    // Three characters are kept because "C:" without its backslash means the current folder of
    // that drive, not its root; "C:\Saver\" becomes "C:\Saver".
    std::wstring path = full.wstring();
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    std::string out = CorePathFromWide(path);
    if (out.empty()) problem = "the program folder " + UnspellableName(path);
    return out;
}

// Finds the folder without creating or writing anything. A given home wins and is only made
// absolute.
std::string ProgramFolderToRead(const std::string& home, std::string& problem) {
    problem.clear();
    std::error_code error;
    if (!home.empty()) {
        const std::filesystem::path full =
            std::filesystem::absolute(std::filesystem::path(WideFromAnsi(home)), error);
        if (error) problem = "cannot use the program folder '" + home + "'";
        return error ? std::string() : CorePathFromWide(full.wstring());
    }
    // The default rule asks whether the executable's folder is writable by writing a probe:
    // here the folder that holds the settings is taken, the executable's when neither does.
    const std::string own = FolderOf(ProcessExecutablePath());
    if (own.empty()) problem = "the program folder " + UnspellableName(ExecutablePathWide());
    const std::wstring appData = RoamingAppData();
    if (appData.empty()) return own;
    const std::wstring config = appData + L"\\VuntScreenSaver";
    const bool ownSettings =
        std::filesystem::exists(WideFromAnsi(own) + L"\\VuntScreenSaver.ini", error);
    const bool configSettings = std::filesystem::exists(config + L"\\VuntScreenSaver.ini", error);
    // The roaming folder is taken only when it alone holds the settings; with settings in both or
    // in neither, the executable's folder wins.
    return configSettings && !ownSettings ? CorePathFromWide(config) : own;
}

// The lock is the existence of the named mutex, not its ownership, so nobody waits on it. Calling
// again while holding it succeeds without a second handle.
bool Win32Platform::AcquireInstanceLock() {
    if (mutex_ != nullptr) return true;
    const std::wstring name = WideFromAnsi(lockName);
    // The probe first, as described; creating then tells a mutex made between the two.
    if (HANDLE existing = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str())) {
        // A handle left open here would keep the name alive after the other saver has ended.
        CloseHandle(existing);
        return false;
    }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    // Tells a lock that could not be made from one that another saver holds, since both return
    // false.
    lockUnusable_ = mutex == nullptr;
    if (mutex == nullptr) {
        std::fprintf(stderr, "vunt-screensaver: cannot make the lock %s\n", lockName.c_str());
        return false;
    }
    // CreateMutexW also succeeds when the mutex exists already, and only the last error tells; it
    // must be read before another call can change it.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    mutex_ = mutex;
    return true;
}

// The name disappears with its last handle, which lets another saver start.
void Win32Platform::ReleaseInstanceLock() {
    if (mutex_ == nullptr) return;
    CloseHandle(mutex_);
    mutex_ = nullptr;
}

void InstallTerminationHandlers() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

// Takes one request off the count: with two pending, two calls return true and the third false. A
// failed exchange reloads pending, so a request arriving meanwhile is not lost, and after a
// successful one pending still holds the old, positive count.
bool TakeTerminationRequest() {
    int pending = terminationRequests.load();
    while (pending > 0 && !terminationRequests.compare_exchange_weak(pending, pending - 1)) {
    }
    return pending > 0;
}

} // namespace vunt
