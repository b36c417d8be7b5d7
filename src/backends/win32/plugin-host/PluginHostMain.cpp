// The plug-in helper program (vunt-plugin-host32.exe / vunt-plugin-host64.exe): reads one request
// from the saver, loads the plug-in DLL, makes the one call and sends the result and both blocks
// back (the wire format is in backends/win32/PluginHost.h).
#include "backends/win32/PluginHost.h"
#include "backends/win32/WidePaths.h"
#include "vunt/picture_plugin_win32.h"

#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using vunt::FullPath;
using vunt::PluginOutcome;
using vunt::PluginReplyHead;
using vunt::PluginRequestHead;

// The exit code of a helper whose plug-in crashed (the saver needs only that it is not 0).
constexpr UINT kCrashed = 3;

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS*) {
    TerminateProcess(GetCurrentProcess(), kCrashed);
    return EXCEPTION_EXECUTE_HANDLER;
}

bool ReadAll(HANDLE from, void* data, DWORD size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        DWORD got = 0;
        if (!ReadFile(from, p, size, &got, nullptr) || got == 0) return false;
        p += got;
        size -= got;
    }
    return true;
}

bool WriteAll(HANDLE to, const void* data, std::uint64_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!WriteFile(to, p, chunk, &put, nullptr) || put == 0) return false;
        p += put;
        size -= put;
    }
    return true;
}

struct Request {
    vunt::PluginRequest request = vunt::PluginRequest::IsSupported;
    std::wstring plugin, picture;
};

bool ReadPath(HANDLE from, std::uint32_t chars, std::wstring& out) {
    if (chars == 0 || chars > vunt::kMaxPluginPathChars) return false;
    out.assign(chars, L'\0');
    return ReadAll(from, out.data(), chars * sizeof(wchar_t)) &&
           out.find(L'\0') == std::wstring::npos;
}

bool ReadRequest(HANDLE from, Request& out) {
    PluginRequestHead head;
    if (!ReadAll(from, &head, sizeof head) || head.magic != vunt::kPluginRequestMagic ||
        head.request > 1) {
        return false;
    }
    out.request = static_cast<vunt::PluginRequest>(head.request);
    return ReadPath(from, head.pluginChars, out.plugin) &&
           ReadPath(from, head.pictureChars, out.picture);
}

// The path in the ANSI code page the plug-in interface speaks; a path that code page cannot
// spell is handed over by its short name when the volume has one.
std::string AnsiPath(const std::wstring& path) {
    auto convert = [](const std::wstring& text, BOOL& lossy) {
        lossy = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr,
                                          0, nullptr, &lossy);
        std::string out(n > 0 ? n : 1, '\0');
        if (n > 0) {
            WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, out.data(), n,
                                nullptr, &lossy);
        }
        out.resize(out.size() - 1);
        return out;
    };
    BOOL lossy = FALSE;
    std::string ansi = convert(path, lossy);
    if (!lossy) return ansi;
    std::wstring shortPath(MAX_PATH, L'\0');
    const DWORD n = GetShortPathNameW(path.c_str(), shortPath.data(), MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return ansi;
    shortPath.resize(n);
    std::string shortAnsi = convert(shortPath, lossy);
    return lossy ? ansi : shortAnsi;
}

// The file at path opened for reading when it is a regular file on disk; null otherwise.
HANDLE OpenRegular(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return nullptr;
    }
    return file;
}

// Loads the DLL by its full path; its own folder is searched for what it needs, the current
// directory never (SetDllDirectoryW in wmain).
HMODULE LoadPlugin(const std::wstring& path) {
    const std::wstring full = FullPath(path);
    HANDLE file = OpenRegular(full);
    if (file == nullptr) return nullptr;
    CloseHandle(file);
    return LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// A block handed back by the plug-in: its bytes as LocalSize counts them; false for a handle that
// is no LocalAlloc block or one larger than the saver takes.
struct Block {
    HLOCAL handle = nullptr;
    const void* bytes = nullptr;
    std::uint64_t size = 0;
};

bool TakeBlock(HLOCAL handle, Block& out) {
    out.handle = handle;
    if (handle == nullptr) return true;
    const SIZE_T size = LocalSize(handle);
    if (size == 0 || size > vunt::kMaxPluginBlockBytes) return false;
    out.bytes = LocalLock(handle);
    out.size = size;
    return out.bytes != nullptr;
}

PluginReplyHead AskSupported(FARPROC symbol, const std::wstring& picture) {
    PluginReplyHead head;
    HANDLE file = OpenRegular(picture);
    const std::string name = AnsiPath(picture);
    head.outcome = static_cast<std::int32_t>(PluginOutcome::Answered);
    head.result = reinterpret_cast<VuntSpiIsSupportedFunction>(reinterpret_cast<void*>(symbol))(
        name.c_str(), reinterpret_cast<ULONG_PTR>(file));
    return head;
}

PluginReplyHead Decode(FARPROC symbol, const std::wstring& picture, Block& info, Block& bits) {
    PluginReplyHead head;
    const std::string name = AnsiPath(picture);
    HLOCAL infoHandle = nullptr, bitsHandle = nullptr;
    const int result = reinterpret_cast<VuntSpiGetPictureFunction>(reinterpret_cast<void*>(symbol))(
        name.c_str(), 0, VUNT_SPI_INPUT_FILE, &infoHandle, &bitsHandle, nullptr, 0);
    head.result = result;
    if (result != VUNT_PICTURE_OK) {
        head.outcome = static_cast<std::int32_t>(PluginOutcome::Answered);
        return head;
    }
    if (!TakeBlock(infoHandle, info) || !TakeBlock(bitsHandle, bits)) {
        head.result = 0;
        return head; // Broke: a handle that is no block of the size the saver takes
    }
    head.outcome = static_cast<std::int32_t>(PluginOutcome::Answered);
    head.infoBytes = info.size;
    head.bitsBytes = bits.size;
    return head;
}

// The plug-in's words for the refusal it just made (VuntPictureRefusal), when it has them.
std::string AskRefusal(HMODULE plugin) {
    FARPROC symbol = GetProcAddress(plugin, VUNT_PICTURE_REFUSAL_NAME);
    if (symbol == nullptr) return {};
    return vunt::BoundedRefusal(
        reinterpret_cast<VuntPictureRefusalFunction>(reinterpret_cast<void*>(symbol))());
}

PluginReplyHead Serve(const Request& request, Block& info, Block& bits, std::string& refusal) {
    PluginReplyHead head;
    head.outcome = static_cast<std::int32_t>(PluginOutcome::NotLoaded);
    HMODULE plugin = LoadPlugin(request.plugin);
    if (plugin == nullptr) return head;
    const bool ask = request.request == vunt::PluginRequest::IsSupported;
    FARPROC symbol = GetProcAddress(plugin, ask ? VUNT_IS_SUPPORTED_NAME : VUNT_GET_PICTURE_NAME);
    head.outcome = static_cast<std::int32_t>(PluginOutcome::NoExport);
    if (symbol == nullptr) return head;
    head =
        ask ? AskSupported(symbol, request.picture) : Decode(symbol, request.picture, info, bits);
    const bool refused = ask ? head.result == 0 : head.result != VUNT_PICTURE_OK;
    if (head.outcome == static_cast<std::int32_t>(PluginOutcome::Answered) && refused) {
        refusal = AskRefusal(plugin);
        head.refusalBytes = static_cast<std::uint32_t>(refusal.size());
    }
    return head;
}

HANDLE HandleArgument(const wchar_t* text) {
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text, &end, 10);
    return end != text && *end == L'\0' ? reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(value))
                                        : nullptr;
}

// The handle replaced by a copy that no child process inherits.
HANDLE Private(HANDLE handle) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE)) {
        return handle;
    }
    return copy;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndOnCrash);
    if (argc != 3) return 2;
    HANDLE in = HandleArgument(argv[1]), out = HandleArgument(argv[2]);
    if (in == nullptr || out == nullptr) return 2;
    // Nothing the plug-in starts may hold the pipes open past this helper's end.
    in = Private(in);
    out = Private(out);
    SetDllDirectoryW(L"");
    Request request;
    const bool read = ReadRequest(in, request);
    CloseHandle(in);
    if (!read) return 2;
    Block info, bits;
    std::string refusal;
    const PluginReplyHead head = Serve(request, info, bits, refusal);
    const bool sent = WriteAll(out, &head, sizeof head) && WriteAll(out, info.bytes, info.size) &&
                      WriteAll(out, bits.bytes, bits.size) &&
                      WriteAll(out, refusal.data(), refusal.size());
    CloseHandle(out);
    // Ended at once: the plug-in's detach code (and the blocks it handed over) need not run.
    TerminateProcess(GetCurrentProcess(), sent ? 0 : 1);
    return sent ? 0 : 1;
}
