// A stand-in for the plug-in helper that answers the saver with the reply its picture file names,
// so the test sees the saver check every reply: "FAKE good", "FAKE extra" (a byte past the
// reply), "FAKE short" (fewer block bytes than announced), "FAKE oversize" (a block larger than
// the saver takes), "FAKE outcome" (no outcome the saver knows), "FAKE exitcode" (a good reply,
// then exit code 5).
#include "backends/win32/PluginHost.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <windows.h>

namespace {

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

void Write(HANDLE to, const void* data, DWORD size) {
    DWORD put = 0;
    WriteFile(to, data, size, &put, nullptr);
}

std::string Order(HANDLE in) {
    vunt::PluginRequestHead head;
    if (!ReadAll(in, &head, sizeof head) || head.pluginChars > 32767 || head.pictureChars > 32767)
        return {};
    std::wstring plugin(head.pluginChars, L'\0'), picture(head.pictureChars, L'\0');
    if (!ReadAll(in, plugin.data(), head.pluginChars * 2) ||
        !ReadAll(in, picture.data(), head.pictureChars * 2)) {
        return {};
    }
    char text[32] = {};
    DWORD got = 0;
    HANDLE file = CreateFileW(picture.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    ReadFile(file, text, sizeof text - 1, &got, nullptr);
    CloseHandle(file);
    return text;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    HANDLE in =
        reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::wcstoull(argv[1], nullptr, 10)));
    HANDLE out =
        reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::wcstoull(argv[2], nullptr, 10)));
    const std::string order = Order(in);
    const char block[64] = "a block of bytes";
    vunt::PluginReplyHead head;
    head.outcome = static_cast<std::int32_t>(vunt::PluginOutcome::Answered);
    head.infoBytes = 40;
    head.bitsBytes = 16;
    if (order == "FAKE oversize") head.bitsBytes = vunt::kMaxPluginBlockBytes + 1;
    if (order == "FAKE outcome") head.outcome = 7;
    Write(out, &head, sizeof head);
    Write(out, block, 40);
    Write(out, block, order == "FAKE short" ? 10 : 16);
    if (order == "FAKE extra") Write(out, "!", 1);
    CloseHandle(out);
    return order == "FAKE exitcode" ? 5 : 0;
}
