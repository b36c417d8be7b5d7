// Test plug-in DLL that breaks the Windows plug-in contract in the way its picture file names.
//
// A picture file "HOSTILE WHERE HOW" is accepted; WHERE is "ask" (IsSupported misbehaves) or
// "decode" (GetPicture misbehaves). HOW: crash, abort, exit (ExitProcess), hang, close (closes
// the handle it was handed), stdout (writes to standard output), spawn (starts a suspended copy of
// its process, writes its process id to the picture's path + ".pid" and answers), huge (a header
// of 8192 x 8192 x 32 with a 16-byte block), tinyinfo (a 4-byte info block), badhandle (a bits
// "handle" that is no LocalAlloc block), fixed (LMEM_FIXED blocks), ok (a good 2 x 2 picture), cwd
// (IsSupported answers whether the current directory is the plug-in's own folder).
#include "vunt/picture_plugin_win32.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Order {
    char where[16] = {};
    char how[16] = {};
};

bool ParseOrder(const char* text, Order& order) {
    char magic[16] = {};
    return std::sscanf(text, "%15s %15s %15s", magic, order.where, order.how) == 3 &&
           std::strcmp(magic, "HOSTILE") == 0;
}

bool ReadOrder(HANDLE file, Order& order) {
    char text[64] = {};
    DWORD got = 0;
    return file != nullptr && ReadFile(file, text, sizeof text - 1, &got, nullptr) &&
           ParseOrder(text, order);
}

bool ReadOrderByName(LPCSTR name, Order& order) {
    HANDLE file =
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = ReadOrder(file, order);
    CloseHandle(file);
    return ok;
}

bool Is(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Starts this process's program again, suspended (it never runs, so it lives until it is
// killed), and leaves its id beside the picture.
void Spawn(LPCSTR picture) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(self, nullptr, nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &child)) {
        return;
    }
    const std::string pidPath = std::string(picture) + ".pid";
    if (FILE* out = std::fopen(pidPath.c_str(), "w")) {
        std::fprintf(out, "%lu\n", static_cast<unsigned long>(child.dwProcessId));
        std::fclose(out);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

// The misbehaviours that do not return, and those that leave a trace before the answer.
void Misbehave(const Order& order, LPCSTR picture) {
    if (Is(order.how, "crash")) *static_cast<volatile int*>(nullptr) = 1;
    if (Is(order.how, "abort")) std::abort();
    if (Is(order.how, "exit")) ExitProcess(0);
    if (Is(order.how, "hang")) {
        for (;;) Sleep(1000);
    }
    if (Is(order.how, "stdout")) {
        std::printf("frame=999 garbage\n");
        std::fflush(stdout);
        DWORD put = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "garbage\n", 8, &put, nullptr);
    }
    if (Is(order.how, "spawn")) Spawn(picture);
}

HLOCAL Block(const void* bytes, std::size_t size, UINT flags) {
    HLOCAL block = LocalAlloc(flags, size);
    std::memcpy(LocalLock(block), bytes, size);
    LocalUnlock(block);
    return block;
}

int Decode(const Order& order, HLOCAL* info, HLOCAL* bits) {
    BITMAPINFOHEADER header = {40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::uint8_t rows[16];
    std::memset(rows, 0x80, sizeof rows);
    std::size_t infoSize = sizeof header;
    const UINT flags = Is(order.how, "fixed") ? LMEM_FIXED : LMEM_MOVEABLE;
    if (Is(order.how, "huge")) header = {40, 8192, 8192, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    if (Is(order.how, "tinyinfo")) infoSize = 4;
    *info = Block(&header, infoSize, flags);
    *bits = Is(order.how, "badhandle") ? reinterpret_cast<HLOCAL>(rows)
                                       : Block(rows, sizeof rows, flags);
    return VUNT_PICTURE_OK;
}

// Whether the current directory is the folder this DLL was loaded from.
bool InOwnFolder() {
    HMODULE self = nullptr;
    char module[MAX_PATH] = {}, current[MAX_PATH] = {};
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&InOwnFolder), &self);
    GetModuleFileNameA(self, module, MAX_PATH);
    GetCurrentDirectoryA(MAX_PATH, current);
    if (char* slash = std::strrchr(module, '\\')) *slash = '\0';
    return lstrcmpiA(module, current) == 0;
}

} // namespace

extern "C" {

__declspec(dllexport) int WINAPI IsSupported(LPCSTR fileName, ULONG_PTR file) {
    Order order;
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    if (!ReadOrder(handle, order)) return 0;
    if (Is(order.how, "cwd")) return InOwnFolder() ? 1 : 0;
    if (Is(order.where, "ask")) {
        Misbehave(order, fileName);
        if (Is(order.how, "close")) CloseHandle(handle);
    }
    return 1;
}

__declspec(dllexport) int WINAPI
    GetPicture(LPCSTR fileName, LONG_PTR offset, unsigned int flag, HLOCAL* info, HLOCAL* bits,
               VuntSpiProgressFunction progress, LONG_PTR userData) {
    (void)offset, (void)flag, (void)progress, (void)userData;
    Order order;
    if (!ReadOrderByName(fileName, order)) return VUNT_PICTURE_UNKNOWN_FORMAT;
    if (Is(order.where, "decode")) Misbehave(order, fileName);
    return Decode(order, info, bits);
}

} // extern "C"
