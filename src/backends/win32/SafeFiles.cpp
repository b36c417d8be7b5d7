// Regular-file opens, in-place writes that never follow a link, whole files replaced by
// MoveFileExW, bounded reads: the Win32 forms of the saver's file rules.
#include "backends/win32/SafeFiles.h"

#include "backends/win32/Text.h"

#include "backends/win32/Windows.h"

#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <atomic>
#include <cstdint>

namespace vunt {

namespace {

// Gives file access by path that refuses whatever is not an ordinary disk file. Each entry point
// that opens a path passes it through UsablePath, and the type check runs on the opened handle, so
// the object checked is the one then read or written. Reading goes through OpenRegularHandle,
// either into a C stream or a size-limited string. Writing either overwrites the start of an
// existing file or fills a temporary neighbour that is then renamed over the target.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A path the wide API may take: a NUL inside would cut it short.
bool UsablePath(const std::string& path, std::wstring& wide) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    wide = WideFromAnsi(path);
    return !wide.empty();
}

// Whether handle is a plain file on a disk: not a device, a pipe, a folder or a link.
bool IsRegularDiskFile(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Without the reparse flag CreateFileW follows a symbolic link, so reads reach a link's target and
// it is the target that is checked. The caller owns the handle returned.
HANDLE OpenRegularHandle(const std::string& path) {
    std::wstring wide;
    if (!UsablePath(path, wide)) return INVALID_HANDLE_VALUE;
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    if (!IsRegularDiskFile(handle)) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

bool WriteAll(HANDLE handle, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0) {
        // WriteFile takes a 32-bit count, so large blocks go in pieces of at most 256 MiB: 600 MiB
        // becomes 256, 256 and 88.
        const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        // A write of zero bytes counts as failure, since the loop would otherwise never advance.
        if (!WriteFile(handle, p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        size -= written;
    }
    return true;
}

// The running user's SID in its string form (S-1-5-...); empty when the token does not tell it.
std::wstring UserSidText() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    std::wstring out;
    LPWSTR text = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
        out = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return out;
}

// The access list of an owner-only file: protected (nothing inherited), full access for the
// running user alone, named by its own SID. The owner-rights SID (OW) would say the same on
// Windows, but Wine maps an entry it does not know to no Unix permission at all (mode 000), and
// the file could then not be moved into place; the user's SID it maps to 0600.
struct OwnerOnlySecurity {
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool Make() {
        const std::wstring user = UserSidText();
        if (user.empty()) return false;
        const std::wstring text = L"D:P(A;;FA;;;" + user + L")";
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                                  &descriptor, nullptr))
            return false;
        attributes.lpSecurityDescriptor = descriptor;
        return true;
    }
    ~OwnerOnlySecurity() {
        if (descriptor != nullptr) LocalFree(descriptor);
    }
};

// Marks the open file to go when its handle closes (the handle was opened with DELETE access).
void DeleteOnClose(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

} // namespace

std::wstring TemporaryName(const std::wstring& path) {
    static std::atomic<unsigned> counter{0};
    // The counter sets apart names made by this process within one tick; a clash is still
    // possible, so callers create with CREATE_NEW.
    unsigned n = GetCurrentProcessId() * 7919u + GetTickCount() + counter++;
    constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    wchar_t tail[] = L".new-000000";
    // Fills the six places from the right in base 36: n = 37 gives ".new-000011".
    for (int i = 10; i >= 5; --i, n /= 36) tail[i] = kDigits[n % 36];
    return path + tail;
}

std::FILE* OpenRegularStream(const std::string& path) {
    HANDLE handle = OpenRegularHandle(path);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    // The descriptor owns the handle by now, so _close releases both; later fclose on the stream
    // does.
    if (file == nullptr) _close(fd);
    return file;
}

// Neither creates nor truncates: writing 10 bytes to a 50-byte file leaves the last 40 as they
// were.
bool WriteRegularFileStart(const std::string& path, const void* bytes, std::size_t size) {
    std::wstring wide;
    if (!UsablePath(path, wide)) return false;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which IsRegularDiskFile then refuses.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = IsRegularDiskFile(handle) && WriteAll(handle, bytes, size);
    return CloseHandle(handle) && ok;
}

bool ReplaceWholeFile(const std::string& path, const void* bytes, std::size_t size,
                      bool ownerOnly) {
    std::wstring wide;
    if (!UsablePath(path, wide)) return false;
    OwnerOnlySecurity security;
    if (ownerOnly && !security.Make()) return false;
    std::wstring temp;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temp = TemporaryName(wide);
        handle = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                             ownerOnly ? &security.attributes : nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (handle == INVALID_HANDLE_VALUE) return false;
    // A temporary that cannot be completed goes through the handle that made it, whatever its
    // access list lets a later open do.
    const bool written = WriteAll(handle, bytes, size) && FlushFileBuffers(handle);
    if (!written) DeleteOnClose(handle);
    const bool ok =
        CloseHandle(handle) && written &&
        MoveFileExW(temp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok && written) DeleteFileW(temp.c_str());
    return ok;
}

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    HANDLE handle = OpenRegularHandle(path);
    if (handle == INVALID_HANDLE_VALUE) return FileRead::NotRegular;
    LARGE_INTEGER size{};
    FileRead result = GetFileSizeEx(handle, &size) ? FileRead::Ok : FileRead::Failed;
    if (result == FileRead::Ok && static_cast<std::uint64_t>(size.QuadPart) > maxBytes)
        result = FileRead::TooLarge;
    // The size may change while it is read: never more than maxBytes + 1 bytes are taken.
    static thread_local char buffer[65536];
    while (result == FileRead::Ok) {
        DWORD n = 0;
        if (!ReadFile(handle, buffer, sizeof buffer, &n, nullptr)) result = FileRead::Failed;
        if (result != FileRead::Ok || n == 0) break;
        // Catches a file that grew after the size check: with a limit of 100000, a second full
        // buffer would make 131072, so it is not appended.
        if (out.size() + n > maxBytes) result = FileRead::TooLarge;
        if (result == FileRead::Ok) out.append(buffer, n);
    }
    CloseHandle(handle);
    // A failed read hands back no partial content.
    if (result != FileRead::Ok) out.clear();
    return result;
}

} // namespace vunt
