// The saver's side of the plug-in helpers: picks the helper by the DLL's width, starts it in a job
// object with only its pipes inherited, and reads and checks its reply within the time limit.
#include "backends/win32/PluginHost.h"
#include "backends/win32/WidePaths.h"

#include <string>
#include <windows.h>

namespace vunt {
namespace {

std::wstring HelperFolder;
bool (*StopAsked)() = nullptr;
thread_local const std::atomic<bool>* CancelFlag = nullptr;

// The exit code the helper gets when the saver ends it (the saver needs only that it is not 0).
constexpr UINT kKilled = 9;

// The folder holding path, without a closing separator but for a drive's root ("C:\\").
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    std::wstring folder = path.substr(0, slash);
    if (folder.empty() || folder.back() == L':') folder += L'\\';
    return folder;
}

std::wstring ExecutableFolder() {
    return FolderOf(ExecutablePathWide());
}

std::wstring HelperPath(PluginWidth width) {
    const std::wstring folder = HelperFolder.empty() ? ExecutableFolder() : HelperFolder;
    return folder + (width == PluginWidth::Bits32 ? L"\\vunt-plugin-host32.exe"
                                                  : L"\\vunt-plugin-host64.exe");
}

bool ReadAt(HANDLE file, std::uint32_t offset, void* data, DWORD size) {
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    DWORD got = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           ReadFile(file, data, size, &got, nullptr) && got == size;
}

std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

PluginWidth WidthOfImage(HANDLE file) {
    unsigned char dos[64] = {}, pe[6] = {};
    if (!ReadAt(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') {
        return PluginWidth::None;
    }
    const std::uint32_t peAt = Le32(dos + 0x3C);
    if (peAt > (1u << 20) || !ReadAt(file, peAt, pe, sizeof pe) || pe[0] != 'P' || pe[1] != 'E' ||
        pe[2] != 0 || pe[3] != 0) {
        return PluginWidth::None;
    }
    switch (pe[4] | (pe[5] << 8)) {
    case IMAGE_FILE_MACHINE_I386:
        return PluginWidth::Bits32;
    case IMAGE_FILE_MACHINE_AMD64:
        return PluginWidth::Bits64;
    default:
        return PluginWidth::None;
    }
}

void CloseIf(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

bool WriteAll(HANDLE to, const void* data, DWORD size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD put = 0;
        if (!WriteFile(to, p, size, &put, nullptr) || put == 0) return false;
        p += put;
        size -= put;
    }
    return true;
}

bool SendRequest(HANDLE to, PluginRequest request, const std::wstring& plugin,
                 const std::wstring& picture) {
    PluginRequestHead head;
    head.request = static_cast<std::uint32_t>(request);
    head.pluginChars = static_cast<std::uint32_t>(plugin.size());
    head.pictureChars = static_cast<std::uint32_t>(picture.size());
    return WriteAll(to, &head, sizeof head) &&
           WriteAll(to, plugin.data(), static_cast<DWORD>(plugin.size() * sizeof(wchar_t))) &&
           WriteAll(to, picture.data(), static_cast<DWORD>(picture.size() * sizeof(wchar_t)));
}

// A job that kills every process in it when its last handle closes, and lets no crash wait on a
// debugger or a dialog.
HANDLE MakeJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// The pipes and the NUL device the helper inherits, and the saver's own ends.
struct HelperHandles {
    HANDLE requestRead = nullptr, requestWrite = nullptr;
    HANDLE replyRead = nullptr, replyWrite = nullptr;
    HANDLE nul = nullptr;
    ~HelperHandles() {
        for (HANDLE* h : {&requestRead, &requestWrite, &replyRead, &replyWrite, &nul}) CloseIf(*h);
    }
};

bool MakeHandles(HelperHandles& h) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&h.requestRead, &h.requestWrite, &inherit, 1u << 18) ||
        !CreatePipe(&h.replyRead, &h.replyWrite, &inherit, 1u << 20)) {
        return false;
    }
    h.nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inherit, OPEN_EXISTING, 0, nullptr);
    return h.nul != INVALID_HANDLE_VALUE &&
           SetHandleInformation(h.requestWrite, HANDLE_FLAG_INHERIT, 0) &&
           SetHandleInformation(h.replyRead, HANDLE_FLAG_INHERIT, 0);
}

// Starts the helper suspended in folder, inheriting exactly the two pipe ends and NUL; false when
// it cannot be started.
bool StartHelper(const std::wstring& helper, const std::wstring& folder, HelperHandles& h,
                 PROCESS_INFORMATION& started) {
    HANDLE inherited[] = {h.requestRead, h.replyWrite, h.nul};
    SIZE_T bytes = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
    std::string storage(bytes, '\0');
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &bytes)) return false;
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                  inherited, sizeof inherited, nullptr, nullptr);
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = info.StartupInfo.hStdOutput = info.StartupInfo.hStdError = h.nul;
    info.lpAttributeList = attributes;
    std::wstring command = L"\"" + helper + L"\" " +
                           std::to_wstring(reinterpret_cast<UINT_PTR>(h.requestRead)) + L" " +
                           std::to_wstring(reinterpret_cast<UINT_PTR>(h.replyWrite));
    const bool ok =
        listed &&
        CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &info.StartupInfo, &started);
    DeleteProcThreadAttributeList(attributes);
    return ok;
}

bool Cancelled() {
    return CancelFlag != nullptr && CancelFlag->load();
}

bool TimeUp(std::uint64_t deadline) {
    return GetTickCount64() >= deadline || (StopAsked != nullptr && StopAsked()) || Cancelled();
}

// Bytes waiting in the pipe; false once the pipe has ended (every writer gone) or broke.
bool Waiting(HANDLE pipe, DWORD& bytes) {
    bytes = 0;
    return PeekNamedPipe(pipe, nullptr, 0, nullptr, &bytes, nullptr) != 0;
}

// Waits a moment while the pipe is empty; false when no more can come: the time is up, a stop is
// asked for, or the helper has ended with nothing left in the pipe (all it wrote is there by then).
bool AwaitMore(const PluginCall& call) {
    if (TimeUp(call.deadline)) return false;
    if (WaitForSingleObject(call.process, 1) != WAIT_OBJECT_0) return true;
    DWORD bytes = 0;
    return Waiting(call.pipe, bytes) && bytes > 0;
}

// Reads exactly size bytes before the deadline; false also at the end of the pipe.
bool ReadAll(const PluginCall& call, void* data, std::uint64_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        DWORD bytes = 0;
        if (!Waiting(call.pipe, bytes)) return false;
        if (bytes == 0) {
            if (!AwaitMore(call)) return false;
            continue;
        }
        const DWORD want = size < bytes ? static_cast<DWORD>(size) : bytes;
        DWORD got = 0;
        if (!ReadFile(call.pipe, p, want, &got, nullptr) || got == 0) return false;
        p += got;
        size -= got;
    }
    return true;
}

// Whether the helper, now ended, left nothing in the pipe past its announced reply. (The end of the
// pipe itself is no sign: under Wine a process the plug-in starts may keep it open.)
bool NothingMore(const PluginCall& call) {
    DWORD bytes = 0;
    return !Waiting(call.pipe, bytes) || bytes == 0;
}

bool ReadReply(const PluginCall& call, PluginReply& reply) {
    PluginReplyHead head;
    if (!ReadAll(call, &head, sizeof head)) return false;
    if (head.outcome < 0 || head.outcome > static_cast<std::int32_t>(PluginOutcome::Broke) ||
        head.infoBytes > kMaxPluginBlockBytes || head.bitsBytes > kMaxPluginBlockBytes ||
        head.refusalBytes > kMaxPluginRefusalBytes) {
        return false;
    }
    reply.outcome = static_cast<PluginOutcome>(head.outcome);
    reply.result = head.result;
    reply.info.resize(static_cast<std::size_t>(head.infoBytes));
    reply.bits.resize(static_cast<std::size_t>(head.bitsBytes));
    reply.refusal.resize(head.refusalBytes);
    return ReadAll(call, reply.info.data(), reply.info.size()) &&
           ReadAll(call, reply.bits.data(), reply.bits.size()) &&
           ReadAll(call, reply.refusal.data(), reply.refusal.size());
}

// Whether the helper ends with exit code 0 before the deadline.
bool EndedWell(const PluginCall& call) {
    const std::uint64_t now = GetTickCount64();
    const DWORD left = now >= call.deadline ? 0 : static_cast<DWORD>(call.deadline - now);
    DWORD code = 1;
    return WaitForSingleObject(call.process, left) == WAIT_OBJECT_0 &&
           GetExitCodeProcess(call.process, &code) && code == 0;
}

// Ends the helper and everything it started, and closes the call's handles.
void EndCall(PluginCall& call) {
    HANDLE job = call.job, process = call.process, pipe = call.pipe;
    if (job == nullptr || !TerminateJobObject(job, kKilled)) TerminateProcess(process, kKilled);
    WaitForSingleObject(process, 5000);
    CloseIf(pipe);
    CloseIf(process);
    CloseIf(job);
    call = PluginCall{};
}

PluginReply Broken() {
    PluginReply reply;
    reply.outcome = PluginOutcome::Broke;
    return reply;
}

} // namespace

PluginWidth PluginWidthOf(const std::string& path) {
    HANDLE file = CreateFileW(WideFromCoreText(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return PluginWidth::None;
    BY_HANDLE_FILE_INFORMATION info{};
    PluginWidth width = PluginWidth::None;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        width = WidthOfImage(file);
    }
    CloseHandle(file);
    return width;
}

void SetPluginHelperFolder(const std::string& folder) {
    HelperFolder = WideFromCoreText(folder);
}

void SetPluginStopCheck(bool (*stopAsked)()) {
    StopAsked = stopAsked;
}

void SetPluginCancelFlag(const std::atomic<bool>* flag) {
    CancelFlag = flag;
}

PluginCall StartPluginCall(PluginRequest request, const std::string& pluginPath,
                           const std::string& picturePath, std::uint32_t timeLimitMs) {
    PluginCall call;
    if (Cancelled()) {
        call.state = PluginCall::State::Failed;
        return call;
    }
    const PluginWidth width = PluginWidthOf(pluginPath);
    // The plug-in runs in its own folder, as plug-ins always have; the picture's path is made
    // absolute first, so that it names the same file there.
    const std::wstring plugin = FullPath(WideFromCoreText(pluginPath));
    const std::wstring picture = FullPath(WideFromCoreText(picturePath));
    if (width == PluginWidth::None || plugin.size() > kMaxPluginPathChars || picture.empty() ||
        picture.size() > kMaxPluginPathChars) {
        return call;
    }
    const std::wstring helper = HelperPath(width);
    if (GetFileAttributesW(helper.c_str()) == INVALID_FILE_ATTRIBUTES) return call;
    call.state = PluginCall::State::Failed;
    HelperHandles handles;
    PROCESS_INFORMATION started{};
    if (!MakeHandles(handles) || !StartHelper(helper, FolderOf(plugin), handles, started)) {
        return call;
    }
    call.job = MakeJob();
    if (call.job != nullptr && !AssignProcessToJobObject(call.job, started.hProcess)) {
        CloseIf(call.job);
    }
    call.deadline = GetTickCount64() + timeLimitMs;
    call.process = started.hProcess;
    call.pipe = handles.replyRead;
    handles.replyRead = nullptr;
    call.state = PluginCall::State::Running;
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    CloseIf(handles.requestRead);
    CloseIf(handles.replyWrite);
    SendRequest(handles.requestWrite, request, plugin, picture);
    return call;
}

bool PluginCallReady(const PluginCall& call) {
    if (call.state != PluginCall::State::Running) return true;
    DWORD bytes = 0;
    return !Waiting(call.pipe, bytes) || bytes > 0 ||
           WaitForSingleObject(call.process, 0) == WAIT_OBJECT_0 || TimeUp(call.deadline);
}

PluginReply FinishPluginCall(PluginCall& call) {
    if (call.state == PluginCall::State::NotLoaded) return PluginReply{};
    if (call.state == PluginCall::State::Failed) {
        call = PluginCall{};
        return Broken();
    }
    PluginReply reply;
    const bool good = ReadReply(call, reply) && EndedWell(call) && NothingMore(call);
    EndCall(call);
    return good ? reply : Broken();
}

PluginReply RunPluginCall(PluginRequest request, const std::string& pluginPath,
                          const std::string& picturePath, std::uint32_t timeLimitMs) {
    PluginCall call = StartPluginCall(request, pluginPath, picturePath, timeLimitMs);
    return FinishPluginCall(call);
}

} // namespace vunt
