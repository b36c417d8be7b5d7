// Test helper under Wine: measures the component names on the installer's components page. It
// starts the installer, presses Next until the page with the components list shows, and for each
// name in the list prints "item NAME: right R of W" (NAME in UTF-8, R where its text ends, W the
// list's width) with "fits" or "cut", then ends the installer:
//   installer-labels.exe SETUP
// Exit code 0 when every name fits, 1 when one is cut, 2 when the page never showed.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Found {
    DWORD process = 0;
    HWND window = nullptr;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != found->process || !IsWindowVisible(window)) return TRUE;
    found->window = window;
    return FALSE;
}

BOOL CALLBACK FindTree(HWND window, LPARAM data) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) != WC_TREEVIEWW || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
}

// A block of the installer's memory for the list's answers, which come back through it.
class Remote {
  public:
    Remote(HANDLE process, SIZE_T size) : process_(process) {
        at_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~Remote() {
        if (at_ != nullptr) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    }
    void* At() const { return at_; }
    bool Put(const void* bytes, SIZE_T size, SIZE_T offset = 0) {
        return WriteProcessMemory(process_, static_cast<char*>(at_) + offset, bytes, size,
                                  nullptr) != FALSE;
    }
    bool Get(void* bytes, SIZE_T size, SIZE_T offset = 0) {
        return ReadProcessMemory(process_, static_cast<char*>(at_) + offset, bytes, size,
                                 nullptr) != FALSE;
    }

  private:
    HANDLE process_;
    void* at_ = nullptr;
};

// TVITEMW as a 32-bit process lays it out (the installer is one): pointers of 4 bytes.
struct TreeItem32 {
    UINT mask;
    std::uint32_t item;
    UINT state, stateMask;
    std::uint32_t text;
    int textMax, image, selectedImage, children;
    std::uint32_t param;
};

// Asks the list for the name of an item into the installer's memory at offset 512.
bool QueryName(Remote& memory, HWND tree, HTREEITEM item, bool narrowPointers) {
    char* text = static_cast<char*>(memory.At()) + 512;
    if (narrowPointers) {
        TreeItem32 query{};
        query.mask = TVIF_TEXT;
        query.item = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item));
        query.text = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text));
        query.textMax = 256;
        if (!memory.Put(&query, sizeof query)) return false;
    } else {
        TVITEMW query{};
        query.mask = TVIF_TEXT;
        query.hItem = item;
        query.pszText = reinterpret_cast<wchar_t*>(text);
        query.cchTextMax = 256;
        if (!memory.Put(&query, sizeof query)) return false;
    }
    return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory.At())) != 0;
}

// The name of an item of the list and where its text ends. The item goes into the first bytes
// of the rectangle, little-endian: its low half is what a 32-bit list reads.
bool Measure(HANDLE process, HWND tree, HTREEITEM item, std::wstring& text, LONG& right) {
    BOOL narrow = FALSE;
    IsWow64Process(process, &narrow);
    Remote memory(process, 4096);
    if (memory.At() == nullptr) return false;
    RECT rect{};
    std::memcpy(&rect, &item, sizeof item);
    if (!memory.Put(&rect, sizeof rect)) return false;
    if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(memory.At())))
        return false;
    memory.Get(&rect, sizeof rect);
    right = rect.right;
    if (!QueryName(memory, tree, item, narrow != FALSE)) return false;
    wchar_t name[256] = {};
    memory.Get(name, sizeof name - sizeof(wchar_t), 512);
    text = name;
    return true;
}

std::string Utf8(const std::wstring& text) {
    std::string out(text.size() * 3 + 1, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(),
                                      static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? n - 1 : 0);
    return out;
}

// Presses Next on the installer's window until a components list shows (up to 30 s).
HWND ComponentsList(const PROCESS_INFORMATION& installer) {
    for (int i = 0; i < 300; ++i) {
        Found found{installer.dwProcessId, nullptr};
        EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&found));
        HWND tree = nullptr;
        if (found.window != nullptr) {
            EnumChildWindows(found.window, FindTree, reinterpret_cast<LPARAM>(&tree));
            // A list still being filled is waited for: Next would leave its page.
            if (tree != nullptr && TreeView_GetCount(tree) > 0) return tree;
            if (tree == nullptr && i % 10 == 9) PostMessageW(found.window, WM_COMMAND, IDOK, 0);
        }
        Sleep(100);
    }
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: installer-labels.exe SETUP\n", stderr);
        return 2;
    }
    std::wstring line = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        std::printf("cannot start the installer (%lu)\n", GetLastError());
        return 2;
    }
    HWND tree = ComponentsList(pi);
    int code = tree != nullptr ? 0 : 2;
    if (tree == nullptr) std::puts("no components page");
    RECT client{};
    if (tree != nullptr) GetClientRect(tree, &client);
    for (HTREEITEM item = tree != nullptr ? TreeView_GetRoot(tree) : nullptr; item != nullptr;
         item = TreeView_GetNextSibling(tree, item)) {
        std::wstring text;
        LONG right = 0;
        if (!Measure(pi.hProcess, tree, item, text, right)) {
            std::puts("cannot measure an item");
            code = 1;
            continue;
        }
        const bool fits = right <= client.right;
        std::printf("item %s: right %ld of %ld %s\n", Utf8(text).c_str(), right, client.right,
                    fits ? "fits" : "cut");
        if (!fits) code = 1;
    }
    std::fflush(stdout);
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    return code;
}
