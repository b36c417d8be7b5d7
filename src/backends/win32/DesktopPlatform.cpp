// The Windows desktop backend: the show's window and the black ones, presentation through GDI,
// the window procedure turning window messages into the core's, boxes, sound, music, the trace.
#include "backends/win32/DesktopPlatform.h"

#include "backends/win32/SetupDialog.h"
#include "backends/win32/WidePaths.h"
#include "common/Trace.h"
#include "display/Present.h"
#include "platform/FrameNumbers.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

namespace vunt {

namespace {

constexpr const wchar_t* kShowClass = L"VuntScreenSaver";
constexpr const wchar_t* kBlackClass = L"VuntScreenSaverBlack";

// The header of a 32-bit, top-down DIB of width x height (rows from the top, as frames are kept).
BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height; // negative: top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    reinterpret_cast<std::vector<RECT>*>(data)->push_back(*rect);
    return TRUE;
}

std::FILE* OpenFromEnvironment(const wchar_t* name) {
    const wchar_t* path = _wgetenv(name);
    return path != nullptr && path[0] != L'\0' ? _wfopen(path, L"wb") : nullptr;
}

} // namespace

RECT FitFrameRect(int outputWidth, int outputHeight, int frameWidth, int frameHeight) {
    const FramePart fit = FitFrameOnOutput(outputWidth, outputHeight, frameWidth, frameHeight);
    return {fit.x, fit.y, fit.x + fit.w, fit.y + fit.h};
}

DesktopPlatform::DesktopPlatform() : instance_(GetModuleHandleW(nullptr)) {
    QueryPerformanceFrequency(&frequency_);
    trace_ = OpenFromEnvironment(L"VUNT_TRACE");
    frameLog_ = OpenFromEnvironment(L"VUNT_FRAME_LOG");
    if (frameLog_ != nullptr) AlignLogClock();
    if (const wchar_t* pause = _wgetenv(L"VUNT_PAUSE_FILE")) pauseFile_ = pause;
    const wchar_t* full = _wgetenv(L"VUNT_FULL_PRESENT");
    fullPresents_ = full != nullptr && std::wcscmp(full, L"1") == 0;
    if (const wchar_t* stops = _wgetenv(L"VUNT_STOP_FRAMES")) stopFrames_ = FrameNumbers(stops);
}

DesktopPlatform::~DesktopPlatform() {
    music_.Close();
    sound_.Close();
    CloseWindow();
    if (classesRegistered_) {
        UnregisterClassW(kShowClass, instance_);
        UnregisterClassW(kBlackClass, instance_);
    }
    if (trace_ != nullptr) std::fclose(trace_);
    if (frameLog_ != nullptr) std::fclose(frameLog_);
}

bool DesktopPlatform::UsePreviewParent(HWND parent) {
    if (parent == nullptr || !IsWindow(parent)) return false;
    preview_ = parent;
    return true;
}

void DesktopPlatform::Trace(const std::string& key, const std::string& value) {
    if (trace_ == nullptr) return;
    std::fprintf(trace_, "frame=%lu %s=%s\n", tracedFrames_, key.c_str(), value.c_str());
    std::fflush(trace_);
}

void DesktopPlatform::Queue(MessageType type, std::uint32_t code) {
    queue_.push_back({type, code});
}

// The end of the run (Close or Terminate) is queued once: the first way it is asked wins.
void DesktopPlatform::QueueEndOnce(MessageType type) {
    if (closeSent_) return;
    closeSent_ = true;
    Queue(type);
}

bool DesktopPlatform::RegisterClasses() {
    if (classesRegistered_) return true;
    WNDCLASSEXW show{};
    show.cbSize = sizeof show;
    show.style = CS_OWNDC; // one DC for the window's life: no DC to fetch for every frame
    show.lpfnWndProc = ShowProc;
    show.hInstance = instance_;
    show.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    show.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Black, not the described white: the screen does not flash white before the first frame.
    show.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    show.lpszClassName = kShowClass;
    WNDCLASSEXW black = show;
    black.style = 0;
    black.lpfnWndProc = BlackProc;
    black.lpszClassName = kBlackClass;
    if (RegisterClassExW(&show) == 0) return false;
    if (RegisterClassExW(&black) == 0) {
        UnregisterClassW(kShowClass, instance_);
        return false;
    }
    classesRegistered_ = true;
    return true;
}

// The monitor under the mouse pointer takes the show; the others are noted for black windows.
void DesktopPlatform::ChooseMonitor() {
    POINT pointer{0, 0};
    GetCursorPos(&pointer);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY), &info))
        monitor_ = info.rcMonitor;
    std::vector<RECT> all;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&all));
    others_.clear();
    for (const RECT& r : all)
        if (!EqualRect(&r, &monitor_)) others_.push_back(r);
}

bool DesktopPlatform::OpenWindow() {
    if (window_ != nullptr) return true;
    if (!RegisterClasses()) return false;
    if (preview_ != nullptr) {
        RECT client{};
        GetClientRect(preview_, &client);
        window_ = CreateWindowExW(0, kShowClass, L"VuntScreenSaver", WS_CHILD, 0, 0, client.right,
                                  client.bottom, preview_, nullptr, instance_, this);
        if (window_ != nullptr) windowDc_ = GetDC(window_);
        if (window_ != nullptr && frameLog_ != nullptr)
            std::fprintf(frameLog_, "# presenting through gdi, preview %ldx%ld\n", client.right,
                         client.bottom);
        return window_ != nullptr;
    }
    ChooseMonitor();
    window_ = CreateWindowExW(WS_EX_TOPMOST, kShowClass, L"VuntScreenSaver", WS_POPUP,
                              monitor_.left, monitor_.top, monitor_.right - monitor_.left,
                              monitor_.bottom - monitor_.top, nullptr, nullptr, instance_, this);
    if (window_ == nullptr) return false;
    windowDc_ = GetDC(window_);
    CreateBlackWindows();
    if (frameLog_ != nullptr)
        std::fprintf(
            frameLog_, "# presenting through gdi, screen %ldx%ld, %zu more displays black\n",
            monitor_.right - monitor_.left, monitor_.bottom - monitor_.top, blackWindows_.size());
    return true;
}

// A black window over each monitor the show does not use, so that nothing stays in sight.
void DesktopPlatform::CreateBlackWindows() {
    for (const RECT& r : others_) {
        HWND black = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kBlackClass,
                                     L"VuntScreenSaver", WS_POPUP, r.left, r.top, r.right - r.left,
                                     r.bottom - r.top, nullptr, nullptr, instance_, this);
        if (black != nullptr) blackWindows_.push_back(black);
    }
}

void DesktopPlatform::ShowWindow() {
    if (window_ == nullptr) return;
    for (HWND black : blackWindows_) ::ShowWindow(black, SW_SHOWNOACTIVATE);
    ::ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    if (preview_ != nullptr) return;
    SetForegroundWindow(window_);
    SetFocus(window_);
}

void DesktopPlatform::CloseWindow() {
    closing_ = true;
    for (HWND black : blackWindows_) DestroyWindow(black);
    blackWindows_.clear();
    if (window_ != nullptr && windowDc_ != nullptr) ReleaseDC(window_, windowDc_);
    windowDc_ = nullptr;
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    FreeImage();
    if (cursorHidden_) ShowCursor(TRUE);
    cursorHidden_ = false;
    closing_ = false;
}

int DesktopPlatform::ScreenWidth() {
    if (preview_ != nullptr) return 320;
    ChooseMonitor();
    return monitor_.right - monitor_.left;
}

int DesktopPlatform::ScreenHeight() {
    if (preview_ != nullptr) return 240;
    ChooseMonitor();
    return monitor_.bottom - monitor_.top;
}

// The monitor's part of the screen as it is now, read before the show's window covers it.
bool DesktopPlatform::DesktopSnapshot(DesktopImage& out) {
    if (preview_ != nullptr) return false;
    ChooseMonitor();
    const int w = monitor_.right - monitor_.left, h = monitor_.bottom - monitor_.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    const BITMAPINFO bmi = TopDown32(w, h);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (dib != nullptr && memory != nullptr) {
        HGDIOBJ old = SelectObject(memory, dib);
        ok = BitBlt(memory, 0, 0, w, h, screen, monitor_.left, monitor_.top, SRCCOPY) != FALSE;
        GdiFlush();
        SelectObject(memory, old);
        if (ok) {
            out.width = w;
            out.height = h;
            out.rgb.resize(static_cast<std::size_t>(w) * h * 3);
            const auto* src = static_cast<const std::uint8_t*>(bits);
            for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i) {
                out.rgb[i * 3] = src[i * 4 + 2];
                out.rgb[i * 3 + 1] = src[i * 4 + 1];
                out.rgb[i * 3 + 2] = src[i * 4];
            }
        }
    }
    if (dib != nullptr) DeleteObject(dib);
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

namespace {

std::uint64_t Counter() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart);
}

} // namespace

// The frame log's microseconds have the millisecond clock's ticks (timeGetTime) as their
// thousands, so that a frame's start can be compared with the tick its deadline falls in: the
// counter is read at the moment the clock moves on.
void DesktopPlatform::AlignLogClock() {
    const DWORD first = timeGetTime();
    const std::uint64_t give = Counter() + static_cast<std::uint64_t>(frequency_.QuadPart) / 20;
    DWORD now = first;
    while (now == first && Counter() < give) now = timeGetTime();
    logBaseMs_ = now;
    logBaseCounter_ = Counter();
}

std::uint64_t DesktopPlatform::LogMicros() {
    if (frequency_.QuadPart <= 0) return 0;
    const std::uint64_t ticks = Counter() - logBaseCounter_;
    return static_cast<std::uint64_t>(logBaseMs_) * 1000u +
           ticks * 1000000u / static_cast<std::uint64_t>(frequency_.QuadPart);
}

void DesktopPlatform::LogFrame(std::uint64_t startMicros) {
    if (frameLog_ == nullptr) return;
    std::fprintf(frameLog_, "%llu %llu\n", static_cast<unsigned long long>(startMicros),
                 static_cast<unsigned long long>(LogMicros() - startMicros));
    std::fflush(frameLog_);
}

// While the file VUNT_PAUSE_FILE names exists, the saver stands still on the frame it showed
// (noted in the frame log), so that a test can look at the screen and let it go on.
void DesktopPlatform::PauseWhileAsked() {
    if (pauseFile_.empty() || GetFileAttributesW(pauseFile_.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    if (frameLog_ != nullptr) {
        std::fprintf(frameLog_, "# paused at frame %u\n", presented_);
        std::fflush(frameLog_);
    }
    while (GetFileAttributesW(pauseFile_.c_str()) != INVALID_FILE_ATTRIBUTES) Sleep(10);
    if (frameLog_ != nullptr) {
        std::fputs("# going on\n", frameLog_);
        std::fflush(frameLog_);
    }
}

// Frames named in VUNT_STOP_FRAMES make the saver stand still once they are shown, as the pause
// file does: the file is made, and the show goes on when the test removes it.
void DesktopPlatform::StopAtFrame() {
    if (pauseFile_.empty() ||
        std::find(stopFrames_.begin(), stopFrames_.end(), presented_) == stopFrames_.end())
        return;
    HANDLE file = CreateFileW(pauseFile_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void DesktopPlatform::Present(const Surface& frame, const GammaRamp* ramp) {
    const std::uint64_t start = LogMicros();
    PresentFrame(frame, ramp);
    LogFrame(start);
    ++presented_;
    StopAtFrame();
    PauseWhileAsked();
}

// The window's image made for a client of width x height, black; true when it was made now (the
// window is then drawn whole).
bool DesktopPlatform::PrepareImage(int width, int height) {
    if (imageDc_ != nullptr && width == imageWidth_ && height == imageHeight_) return false;
    FreeImage();
    if (width <= 0 || height <= 0) return false;
    const BITMAPINFO bmi = TopDown32(width, height);
    void* bits = nullptr;
    imageDc_ = CreateCompatibleDC(windowDc_);
    image_ = CreateDIBSection(windowDc_, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (imageDc_ == nullptr || image_ == nullptr) {
        FreeImage();
        return false;
    }
    imageOld_ = SelectObject(imageDc_, image_);
    imageBits_ = static_cast<std::uint32_t*>(bits); // a new DIB section is all zero: black
    imageWidth_ = width;
    imageHeight_ = height;
    target_ = {};
    return true;
}

void DesktopPlatform::FreeImage() {
    if (imageDc_ != nullptr && imageOld_ != nullptr) SelectObject(imageDc_, imageOld_);
    if (image_ != nullptr) DeleteObject(image_);
    if (imageDc_ != nullptr) DeleteDC(imageDc_);
    imageDc_ = nullptr;
    image_ = nullptr;
    imageOld_ = nullptr;
    imageBits_ = nullptr;
    imageWidth_ = imageHeight_ = 0;
}

// The frame through the gamma ramp into screen pixels; the pixels that changed are scaled into
// the window's image (nearest pixel, square pixels between black bars) and only the rectangles
// they lie in are drawn. A frame that changed nothing draws nothing.
void DesktopPlatform::PresentFrame(const Surface& frame, const GammaRamp* ramp) {
    if (window_ == nullptr || windowDc_ == nullptr || frame.width <= 0 || frame.height <= 0) return;
    RECT client{};
    GetClientRect(window_, &client);
    const bool fresh = PrepareImage(client.right, client.bottom);
    GdiFlush(); // copies from the image GDI may still hold back are done before it is written
    const FramePart target =
        FitFrameOnOutput(client.right, client.bottom, frame.width, frame.height);
    const bool moved = !(target == target_);
    if (moved && !fresh && imageBits_ != nullptr)
        std::fill_n(imageBits_, static_cast<std::size_t>(imageWidth_) * imageHeight_, 0u);
    target_ = target;
    const PixelMasks masks = DisplayMasks();
    const bool rebuilt =
        table_.Update(LayoutFromMasks(masks.red, masks.green, masks.blue), ramp, ScreenFormat{});
    lastFrame_.Take(frame, table_, rebuilt, fresh || moved || fullPresents_);
    if (lastFrame_.Changed().empty()) return;
    if (fullPresents_) {
        StretchWholeFrame(windowDc_);
        return;
    }
    if (imageBits_ == nullptr) return;
    scaler_.Prepare(lastFrame_.Width(), lastFrame_.Height(), target_);
    for (const RowSpan& span : lastFrame_.ChangedSpans())
        scaler_.ScaleSpan(lastFrame_, span, imageBits_, imageWidth_);
    DrawChangedParts(windowDc_, fresh || moved);
}

// The rectangles of the window that show the changed parts, copied from the image (the whole
// client, bars and all, when the image is new or the frame moved).
void DesktopPlatform::DrawChangedParts(HDC dc, bool whole) {
    if (whole) {
        BitBlt(dc, 0, 0, imageWidth_, imageHeight_, imageDc_, 0, 0, SRCCOPY);
        return;
    }
    for (const FramePart& part : lastFrame_.Changed()) {
        const FramePart r = ScreenRectOf(part, lastFrame_.Width(), lastFrame_.Height(), target_);
        if (r.w > 0 && r.h > 0) BitBlt(dc, r.x, r.y, r.w, r.h, imageDc_, r.x, r.y, SRCCOPY);
    }
}

// The last frame stretched onto dc whole by GDI (nearest neighbour) between black bars: the
// presentation to compare the changed parts with.
void DesktopPlatform::StretchWholeFrame(HDC dc) {
    const int width = lastFrame_.Width(), height = lastFrame_.Height();
    if (width <= 0 || height <= 0) return;
    RECT client{};
    GetClientRect(window_, &client);
    const RECT target = FitFrameRect(client.right, client.bottom, width, height);
    auto* black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT bars[] = {{0, 0, client.right, target.top},
                         {0, target.bottom, client.right, client.bottom},
                         {0, target.top, target.left, target.bottom},
                         {target.right, target.top, client.right, target.bottom}};
    for (const RECT& r : bars)
        if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, black);
    const BITMAPINFO bmi = TopDown32(width, height);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, target.left, target.top, target.right - target.left,
                  target.bottom - target.top, 0, 0, width, height, lastFrame_.Pixels(), &bmi,
                  DIB_RGB_COLORS, SRCCOPY);
}

// A paint or print of the window: the last picture again, bars and all (black before the first).
void DesktopPlatform::DrawLastFrame(HDC dc) {
    if (window_ == nullptr) return;
    if (fullPresents_) {
        StretchWholeFrame(dc);
    } else if (imageDc_ != nullptr) {
        BitBlt(dc, 0, 0, imageWidth_, imageHeight_, imageDc_, 0, 0, SRCCOPY);
    } else {
        RECT client{};
        GetClientRect(window_, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
}

void DesktopPlatform::HideCursor() {
    if (preview_ != nullptr || cursorHidden_) return;
    cursorHidden_ = true;
    ShowCursor(FALSE);
    SetCursor(nullptr);
}

void DesktopPlatform::MonitorLowPower() {
    if (window_ != nullptr) SendMessageW(window_, WM_SYSCOMMAND, SC_MONITORPOWER, 1);
}

// The typed character in the ANSI code page the prompt compares, one message a byte.
void DesktopPlatform::QueueTypedText(WPARAM w) {
    const wchar_t c = static_cast<wchar_t>(w);
    char bytes[8];
    const int n = WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
    for (int i = 0; i < n; ++i) Queue(MessageType::Char, static_cast<unsigned char>(bytes[i]));
}

// The six input messages of the saver and the key release; true when message was one.
bool DesktopPlatform::HandleInputMessage(UINT message, WPARAM w) {
    switch (message) {
    case WM_KEYDOWN:
        Queue(MessageType::KeyDown, static_cast<std::uint32_t>(w));
        return true;
    case WM_KEYUP:
        Queue(MessageType::KeyUp, static_cast<std::uint32_t>(w));
        return true;
    case WM_CHAR:
        QueueTypedText(w);
        return true;
    case WM_MOUSEMOVE:
        Queue(MessageType::MouseMove);
        return true;
    case WM_LBUTTONDOWN:
        Queue(MessageType::LeftButton);
        return true;
    case WM_LBUTTONUP:
        Queue(MessageType::LeftButtonUp);
        return true;
    case WM_RBUTTONDOWN:
        Queue(MessageType::RightButton);
        return true;
    case WM_RBUTTONUP:
        Queue(MessageType::RightButtonUp);
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK DesktopPlatform::ShowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<DesktopPlatform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    return self->HandleShowMessage(window, message, w, l);
}

LRESULT DesktopPlatform::HandleShowMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
    const bool preview = preview_ != nullptr;
    if (!preview && !closing_ && HandleInputMessage(message, w)) return 0;
    switch (message) {
    case WM_CREATE:
        // Alt+F4, Alt+Tab and Ctrl+Alt+Delete reach the saver, which does nothing with them.
        if (!preview) {
            RegisterHotKey(window, 1, MOD_ALT, VK_F4);
            RegisterHotKey(window, 2, MOD_ALT, VK_TAB);
            RegisterHotKey(window, 3, MOD_CONTROL | MOD_ALT, VK_DELETE);
        }
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        // Keys with Alt, Alt alone and F10: nothing, and no system menu either.
        if (!preview) return 0;
        break;
    case WM_SYSCOMMAND:
        // No other screen saver starts over this one. SC_CLOSE (the window manager's close, the
        // task bar's) goes on to WM_CLOSE; Alt+F4 is a hot key and never becomes one.
        if ((w & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
    case WM_ACTIVATEAPP:
        if (w == FALSE && !preview && !closing_) Queue(MessageType::Deactivate);
        return 0;
    case WM_SETCURSOR:
        if (cursorHidden_) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_CLOSE:
    case WM_ENDSESSION:
        // Closed from outside (or the session ends): a polite end, as after SIGTERM on Linux.
        if (message == WM_ENDSESSION && w == FALSE) return 0;
        if (!closing_) QueueEndOnce(MessageType::Terminate);
        return 0;
    case WM_DESTROY:
        // The preview's parent went and took this window along.
        if (!closing_) QueueEndOnce(MessageType::Close);
        if (window == window_) {
            window_ = nullptr;
            windowDc_ = nullptr;
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (window == window_) DrawLastFrame(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: // a picture of the window asked for (PrintWindow): the last frame
        if (window == window_) DrawLastFrame(reinterpret_cast<HDC>(w));
        return 0;
    case MM_MCINOTIFY:
        if (music_.IsEndNotice(w, l)) Queue(MessageType::MusicEnd);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, w, l);
}

// A black window passes clicks and moves on to the show, and hands the focus back to it.
LRESULT CALLBACK DesktopPlatform::BlackProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<DesktopPlatform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->closing_) return DefWindowProcW(window, message, w, l);
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_CHAR &&
        self->HandleInputMessage(message, w))
        return 0;
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(w) != WA_INACTIVE && self->window_ != nullptr) {
            SetForegroundWindow(self->window_);
            SetFocus(self->window_);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SETCURSOR:
        if (self->cursorHidden_) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        if ((w & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
    case WM_CLOSE:
        return self->HandleShowMessage(window, message, w, l);
    default:
        break;
    }
    return DefWindowProcW(window, message, w, l);
}

bool DesktopPlatform::PollMessage(Message& out) {
    if (queue_.empty()) {
        if (preview_ != nullptr && !IsWindow(preview_)) QueueEndOnce(MessageType::Close);
        if (TakeTerminationRequest()) QueueEndOnce(MessageType::Terminate);
        MSG m;
        while (queue_.empty() && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

// The text of keys pressed before a modal loop opened is not for it (the key that opened the
// password prompt would otherwise be its first character).
void DesktopPlatform::ModalLoop(bool open) {
    if (open) {
        std::erase_if(queue_, [](const Message& m) { return m.type == MessageType::Char; });
        MSG m;
        while (PeekMessageW(&m, window_, WM_CHAR, WM_CHAR, PM_REMOVE)) {
        }
    }
    if (frameLog_ != nullptr) {
        std::fputs(open ? "# modal loop open\n" : "# modal loop closed\n", frameLog_);
        std::fflush(frameLog_);
    }
}

// A box on the desktop: over the setup dialog when it is open, else owned by the window that
// started the program. A preview's host answers no boxes: the text goes to standard error.
void DesktopPlatform::DesktopMessageBox(const std::string& text, const std::string& caption) {
    Trace("message", MessageBoxTraceValue(text, caption));
    if (preview_ != nullptr) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    if (ShowSetupDialogMessage(WideFromCoreText(text), WideFromCoreText(caption))) return;
    MessageBoxW(dialogOwner_, WideFromCoreText(text).c_str(), WideFromCoreText(caption).c_str(),
                MB_OK | MB_SETFOREGROUND);
}

bool DesktopPlatform::ShowSetupDialog(SetupForm& form, SetupDialogActions& actions) {
    return RunSetupDialog(form, actions, instance_, dialogOwner_);
}

bool DesktopPlatform::SoundOpen() {
    Trace("sound", "open");
    if (window_ != nullptr && sound_.Open(window_)) return true;
    Trace("sound", "unavailable");
    return false;
}

bool DesktopPlatform::SoundLoad(const PcmFormat& format, const std::vector<std::uint8_t>& data) {
    Trace("sound", "load:" + std::to_string(format.channels) + "x" +
                       std::to_string(format.bitsPerSample) + "@" +
                       std::to_string(format.samplesPerSecond) + ":" + std::to_string(data.size()));
    return sound_.Load(format, data);
}

bool DesktopPlatform::SoundPlay() {
    Trace("sound", "play");
    return sound_.Play();
}

void DesktopPlatform::SoundClose() {
    Trace("sound", "close");
    sound_.Close();
}

// The music calls are traced as the headless backend traces them.
bool DesktopPlatform::MusicOpen(const std::string& path) {
    Trace("music", "open:" + TraceWord(path));
    const bool opened = music_.Open(path);
    if (!opened) Trace("music", "unplayable");
    return opened;
}

bool DesktopPlatform::MusicPlay() {
    Trace("music", "play");
    return music_.Play(window_);
}

void DesktopPlatform::MusicPause() {
    Trace("music", "pause");
    music_.Pause();
}

void DesktopPlatform::MusicResume() {
    Trace("music", "resume");
    music_.Resume(window_);
}

void DesktopPlatform::MusicStop() {
    Trace("music", "stop");
    music_.Stop();
}

void DesktopPlatform::MusicClose() {
    Trace("music", "close");
    music_.Close();
}

} // namespace vunt
