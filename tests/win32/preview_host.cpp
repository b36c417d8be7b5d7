// Test helper under Wine: plays the Screen Saver Settings page for the saver's preview. It makes a
// window "PreviewHost" holding a 320 x 240 child window (the page's preview), starts
// "SCR --home HOME /p HWND" with the child's handle (or, as WHICH says, the host's own top-level
// window or the desktop window), keeps it SECONDS, then destroys it and reports how the saver
// ended:
//   preview-host.exe SCR HOME SECONDS [child|top|desktop]
// prints "child CLASS WxH" for the saver's window found in the preview, "saver running" while the
// window is still there and the saver runs, then
// "saver exit N" (or "saver still running" when it has not ended 10 s after the window went).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(window, message, w, l);
}

HWND MakeHost(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"PreviewHost";
    RegisterClassW(&wc);
    RECT r{0, 0, 360, 280};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND host =
        CreateWindowW(L"PreviewHost", L"PreviewHost", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                      r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    ShowWindow(host, SW_SHOW);
    return host;
}

// The page's preview: a 320 x 240 child of the host.
HWND MakePreview(HINSTANCE instance, HWND host) {
    HWND preview =
        CreateWindowW(L"PreviewHost", L"Preview", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20,
                      320, 240, host, nullptr, instance, nullptr);
    return preview;
}

// Handles the host's messages until deadline (GetTickCount) or the process ends.
void Pump(HANDLE process, DWORD milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    for (;;) {
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0) return;
        MsgWaitForMultipleObjects(1, &process, FALSE, end - now, QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return;
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 && argc != 5) {
        std::fputs("usage: preview-host.exe SCR HOME SECONDS [child|top|desktop]\n", stderr);
        return 2;
    }
    HWND host = MakeHost(GetModuleHandleW(nullptr));
    HWND preview = MakePreview(GetModuleHandleW(nullptr), host);
    const std::wstring which = argc == 5 ? argv[4] : L"child";
    HWND named = which == L"top" ? host : which == L"desktop" ? GetDesktopWindow() : preview;
    std::wstring line = L"\"" + std::wstring(argv[1]) + L"\" --home \"" + argv[2] + L"\" /p " +
                        std::to_wstring(reinterpret_cast<std::uintptr_t>(named));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        std::printf("cannot start the saver (%lu)\n", GetLastError());
        return 1;
    }
    Pump(pi.hProcess, static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) * 1000);
    if (HWND child = FindWindowExW(preview, nullptr, nullptr, nullptr)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        RECT r{};
        GetClientRect(child, &r);
        std::printf("child %ls %ldx%ld%s\n", name, r.right, r.bottom,
                    IsWindowVisible(child) ? " visible" : "");
    }
    std::puts(WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT ? "saver running"
                                                                  : "saver ended early");
    std::fflush(stdout);
    DestroyWindow(host);
    Pump(pi.hProcess, 10000);
    DWORD code = 0;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
        std::puts("saver still running");
        TerminateProcess(pi.hProcess, 9);
    } else {
        GetExitCodeProcess(pi.hProcess, &code);
        std::printf("saver exit %lu\n", code);
    }
    return 0;
}
