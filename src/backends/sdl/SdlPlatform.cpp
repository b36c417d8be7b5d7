// The SDL2 desktop backend: window, presentation, messages, clock, message boxes, sound, music.
#include "backends/sdl/SdlPlatform.h"

#include "backends/gtk/DesktopBox.h"
#include "backends/gtk/SetupDialog.h"
#include "backends/sdl/Clock.h"
#include "backends/sdl/Keys.h"
#include "backends/sdl/X11Desktop.h"
#include "common/Trace.h"
#include "display/Present.h"
#include "display/Scaler.h"
#include "platform/FrameNumbers.h"
#include "platform/SeedOverride.h"
#include "sound/Sound.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace vunt {

namespace {

// Whether SIGTERM or SIGINT has asked for a polite end; it stays asked for, so that a box
// open at the time and the message queue after it both see it.
bool PoliteEndRequested() {
    static bool asked = false;
    if (TakeTerminationRequest()) asked = true;
    return asked;
}

// Hints that must be in place before SDL starts its subsystems.
void SetSdlHints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The saver is the screen saver: resetting the system's one would end it under xss-lock
    // and undo the monitor's standby.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

// Whether the renderer draws on a graphics card: a software renderer, or OpenGL rasterized by
// the processor (llvmpipe on Xvfb and on machines without a driver), is not.
bool RendersOnHardware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0)
        return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return true;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (name == nullptr) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software", "swrast"})
        if (std::strstr(name, soft) != nullptr) return false;
    return true;
}

// Whether the machine has a graphics device at all; without one, trying OpenGL only loads a
// software rasterizer (tens of megabytes) to find out that it is one.
bool HasGraphicsDevice() {
    return access("/dev/dri", F_OK) == 0;
}

// Whether a desktop box could be shown at all: an X or Wayland display is named.
bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

// Whether SDL's video driver puts the window on a screen someone looks at: the offscreen and
// dummy drivers, which SDL falls back to without a display, show nothing and take no input.
bool ShowsOnAScreen(const char* driver) {
    if (driver == nullptr) return false;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The release of the left or right button as the X server reports it. SDL drops the release of
// a button it did not see pressed (one held down when the saver started), so releases are taken
// from the X events themselves.
bool ReleasedButton(const SDL_SysWMmsg* msg, MessageType& out) {
    if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = msg->msg.x11.event;
    if (x.type != ButtonRelease) return false;
    if (x.xbutton.button == Button1) {
        out = MessageType::LeftButtonUp;
    } else if (x.xbutton.button == Button3) {
        out = MessageType::RightButtonUp;
    } else {
        return false;
    }
    return true;
}

} // namespace

SDL_Rect FitFrame(int outputWidth, int outputHeight, int frameWidth, int frameHeight) {
    const FramePart fit = FitFrameOnOutput(outputWidth, outputHeight, frameWidth, frameHeight);
    return {fit.x, fit.y, fit.w, fit.h};
}

SdlPlatform::SdlPlatform() : startMicros_(MonotonicMicros()) {
    UsePreciseTimers();
    SetSdlHints();
    if (const char* log = std::getenv("VUNT_FRAME_LOG")) frameLog_ = std::fopen(log, "w");
    if (const char* log = std::getenv("VUNT_PUT_LOG")) putLog_ = std::fopen(log, "w");
    if (const char* stops = std::getenv("VUNT_STOP_FRAMES")) stopFrames_ = FrameNumbers(stops);
    if (const char* trace = std::getenv("VUNT_TRACE")) trace_ = std::fopen(trace, "w");
}

SdlPlatform::~SdlPlatform() {
    CloseWindow();
    // When the process ends after this, the system closes an audio device left open, where SDL
    // would wait for two of its buffers to drain.
    const bool audioLeft = leaveAudio_ && audio_.IsOpen();
    if (audioLeft) audio_.Abandon();
    audio_.Close();
    if (frameLog_ != nullptr) std::fclose(frameLog_);
    if (putLog_ != nullptr) std::fclose(putLog_);
    if (trace_ != nullptr) std::fclose(trace_);
    if (!audioLeft) SDL_Quit();
}

void SdlPlatform::Trace(const std::string& key, const std::string& value) {
    if (trace_ == nullptr) return;
    std::fprintf(trace_, "frame=%lu %s=%s\n", tracedFrames_, key.c_str(), value.c_str());
    std::fflush(trace_);
}

std::uint32_t SdlPlatform::ClockMs() {
    return MonotonicMs();
}

void SdlPlatform::WaitTick() {
    WaitNextTick();
}

void SdlPlatform::SleepUntilMs(std::uint32_t ms) {
    WaitUntilMs(ms);
}

// While the monitor is off, waits up to 50 ms for an event instead of composing a frame.
bool SdlPlatform::RestWhileMonitorOff() {
    const bool off = power_.MonitorOff(ClockMs());
    if (off != resting_) Trace("power", off ? "rest" : "wake");
    resting_ = off;
    if (!off) return false;
    if (queue_.empty()) SDL_WaitEventTimeout(nullptr, 50);
    return true;
}

std::uint32_t SdlPlatform::RandomSeedValue() {
    return SeedFromEnvironment(ClockMs());
}

std::uint32_t SdlPlatform::RunTimeMs() {
    return static_cast<std::uint32_t>((MonotonicMicros() - startMicros_) / 1000u);
}

LocalTime SdlPlatform::Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

bool SdlPlatform::EnsureVideo() {
    if (videoReady_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    if (!ShowsOnAScreen(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    videoReady_ = true;
    ChooseMonitor();
    return true;
}

// The monitor under the mouse pointer for the show, black windows for the others.
void SdlPlatform::ChooseMonitor() {
    int px = 0, py = 0;
    SDL_GetGlobalMouseState(&px, &py);
    const std::vector<SDL_Rect> displays = DisplayBounds();
    layout_ = LayOutMonitors(displays, SDL_Point{px, py});
    if (displays.empty()) return;
    monitorIndex_ = layout_.show;
    monitor_ = displays[static_cast<std::size_t>(layout_.show)];
}

// A black, borderless window over each display the show does not use; it never takes the
// keyboard, which stays grabbed by the show's window alone.
void SdlPlatform::CreateBlackWindows() {
    if (!blackWindows_.empty() || hostWindow_ != 0 || windowed_) return;
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP |
                         SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    for (int display : layout_.blacks) {
        SDL_Rect r{0, 0, 320, 240};
        SDL_GetDisplayBounds(display, &r);
        SDL_Window* black =
            SDL_CreateWindow("VuntScreenSaver", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(display), r.w, r.h, flags);
        if (black != nullptr) blackWindows_.push_back(black);
    }
}

bool SdlPlatform::UseHostWindow(unsigned long window) {
    hostWindow_ = window;
    return host_.Open(window);
}

void SdlPlatform::PaintBlack(SDL_Window* black) {
    SDL_Surface* surface = SDL_GetWindowSurface(black);
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(black);
}

bool SdlPlatform::IsBlackWindow(Uint32 windowId) const {
    return std::any_of(blackWindows_.begin(), blackWindows_.end(),
                       [&](SDL_Window* w) { return SDL_GetWindowID(w) == windowId; });
}

bool SdlPlatform::CreateWindow() {
    if (hostWindow_ != 0) {
        // The host's window may go away under any call: its X errors are survived, not fatal.
        SurviveXErrors();
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(hostWindow_));
        return window_ != nullptr;
    }
    if (windowed_) {
        window_ =
            SDL_CreateWindow("Vunt Screen Saver", SDL_WINDOWPOS_CENTERED_DISPLAY(monitorIndex_),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(monitorIndex_), 960, 720,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        return window_ != nullptr;
    }
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP |
                         SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_ALLOW_HIGHDPI |
                         SDL_WINDOW_BORDERLESS;
    window_ = SDL_CreateWindow("VuntScreenSaver", SDL_WINDOWPOS_CENTERED_DISPLAY(monitorIndex_),
                               SDL_WINDOWPOS_CENTERED_DISPLAY(monitorIndex_), monitor_.w,
                               monitor_.h, flags);
    return window_ != nullptr;
}

// A graphics card scales the frame through an SDL renderer. Without one the frame is scaled here
// into memory shared with the X server, or, where the server cannot share memory (a remote
// display), by the server (XRender); else into the window's own surface. Each sends only what
// changed. VUNT_PRESENT=xrender or =surface asks for one of the last two ways (=shm: the usual).
bool SdlPlatform::OpenWindow() {
    if (window_ != nullptr) return true;
    if (!EnsureVideo() || !CreateWindow()) return false;
    if (hostWindow_ == 0 && HasGraphicsDevice())
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ != nullptr && !RendersOnHardware(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (!CreateWindow()) return false;
    }
    if (renderer_ == nullptr) OpenPresenter();
    const char* full = std::getenv("VUNT_FULL_PRESENT");
    fullPresents_ = full != nullptr && std::strcmp(full, "1") == 0;
    repaint_ = true;
    screenRects_.reserve(static_cast<std::size_t>((320 / PresentedFrame::kTileSize + 1) *
                                                  (240 / PresentedFrame::kTileSize + 1)));
    CreateBlackWindows();
    if (frameLog_ != nullptr)
        std::fprintf(frameLog_, "# presenting through %s, screen %dx%d, %zu more displays black\n",
                     PresentationName(), monitor_.w, monitor_.h, blackWindows_.size());
    return true;
}

void SdlPlatform::OpenPresenter() {
    const char* forced = std::getenv("VUNT_PRESENT");
    const std::string way = forced != nullptr ? forced : "";
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool x11 = SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11;
    if (x11 && way != "xrender" && way != "surface") {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        const SDL_Rect target = FitFrame(w, h, 320, 240);
        shm_.Open(info.info.x11.window, target.w, target.h);
    }
    if (!shm_.IsOpen() && way != "surface") xrender_.Open(window_);
}

const char* SdlPlatform::PresentationName() {
    SDL_RendererInfo info{};
    if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
    if (shm_.IsOpen()) return "shm";
    return xrender_.IsOpen() ? "xrender" : "surface";
}

void SdlPlatform::ShowWindow() {
    if (window_ == nullptr || hostWindow_ != 0) return; // the host shows its window and holds input
    for (SDL_Window* black : blackWindows_) {
        SDL_ShowWindow(black);
        PaintBlack(black);
    }
    SDL_ShowWindow(window_);
    if (!windowed_) {
        SDL_RaiseWindow(window_);
        SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
        SDL_StartTextInput();
    }
    if (renderer_ != nullptr) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
    }
}

void SdlPlatform::CloseWindow() {
    // The host's window may be gone already: its errors are read here, while they are survived,
    // and not when SDL closes its connection with the fatal handler back in place.
    void* display = nullptr;
    if (hostWindow_ != 0) {
        SurviveXErrors();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window_ != nullptr && SDL_GetWindowWMInfo(window_, &info) &&
            info.subsystem == SDL_SYSWM_X11)
            display = info.info.x11.display;
    }
    shm_.Close();
    xrender_.Close();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr && hostWindow_ == 0) UnmapWindow(window_);
    for (SDL_Window* black : blackWindows_) UnmapWindow(black);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (display != nullptr) SyncXDisplay(display);
    for (SDL_Window* black : blackWindows_) SDL_DestroyWindow(black);
    blackWindows_.clear();
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    barsSurface_ = nullptr;
    if (dpmsToRestore_) {
        X11MonitorPower power;
        power.Disable();
        dpmsToRestore_ = false;
    }
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoReady_ = false;
}

int SdlPlatform::ScreenWidth() {
    return EnsureVideo() ? monitor_.w : 320;
}

int SdlPlatform::ScreenHeight() {
    return EnsureVideo() ? monitor_.h : 240;
}

// The monitor the show will cover, so that the opening starts with what was on the screen (the
// start-up keeps the part inside the bars). A host's window covers the desktop: the picture it
// offers of it, else black.
bool SdlPlatform::DesktopSnapshot(DesktopImage& out) {
    if (hostWindow_ != 0) return host_.Screenshot(out);
    if (!EnsureVideo()) return false;
    return ReadRootWindow(monitor_.x, monitor_.y, monitor_.w, monitor_.h, out);
}

// One line a frame: its start (the call of Present) and how long the presentation took, in
// microseconds.
void SdlPlatform::LogFrame(std::uint64_t start) {
    if (frameLog_ == nullptr) return;
    std::fprintf(frameLog_, "%llu %llu\n", static_cast<unsigned long long>(start),
                 static_cast<unsigned long long>(MonotonicMicros() - start));
    std::fflush(frameLog_);
}

// One line a frame presented through shared memory: its start in microseconds, the number of
// rectangles put and each as x y w h in window pixels, so that a bench can replay the puts.
void SdlPlatform::LogPuts(std::uint64_t start) {
    if (putLog_ == nullptr || !shm_.IsOpen()) return;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    const SDL_Rect target = FitFrame(w, h, 320, 240);
    if (!putLogHeader_)
        std::fprintf(putLog_, "# window %d %d image %d %d at %d %d\n", w, h, target.w, target.h,
                     target.x, target.y);
    putLogHeader_ = true;
    std::fprintf(putLog_, "%llu %zu", static_cast<unsigned long long>(start),
                 shm_.LastPuts().size());
    for (const SDL_Rect& r : shm_.LastPuts())
        std::fprintf(putLog_, " %d %d %d %d", r.x, r.y, r.w, r.h);
    std::fputc('\n', putLog_);
}

// Frames named in VUNT_STOP_FRAMES stop the process once they are shown (SIGSTOP), so that a
// test can look at the screen at that frame and let the saver go on with SIGCONT.
void SdlPlatform::Present(const Surface& frame, const GammaRamp* ramp) {
    const std::uint64_t start = MonotonicMicros();
    PresentFrame(frame, ramp);
    LogFrame(start);
    LogPuts(start);
    ++presented_;
    if (std::find(stopFrames_.begin(), stopFrames_.end(), presented_) == stopFrames_.end()) return;
    if (shm_.IsOpen()) shm_.AwaitCompletion(); // the frame is on the screen when it is looked at
    raise(SIGSTOP);
}

// The frame is compared with the one presented before, after the ramp; only the rectangles that
// changed are scaled and sent, and a frame that changed nothing sends nothing.
void SdlPlatform::PresentFrame(const Surface& frame, const GammaRamp* ramp) {
    if (window_ == nullptr || frame.width <= 0 || frame.height <= 0) return;
    if (hostWindow_ != 0) SurviveXErrors(); // SDL may have put its own handler back
    const PixelMasks masks = DisplayMasks();
    const bool rebuilt =
        table_.Update(LayoutFromMasks(masks.red, masks.green, masks.blue), ramp, PresentFormat());
    lastFrame_.Take(frame, table_, rebuilt, fullPresents_ || repaint_);
    if (renderer_ != nullptr) {
        PresentThroughRenderer();
    } else if (shm_.IsOpen() || xrender_.IsOpen()) {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        const SDL_Rect target = FitFrame(w, h, frame.width, frame.height);
        if (shm_.IsOpen()) {
            shm_.Present(lastFrame_, w, h, target, repaint_ || fullPresents_);
        } else {
            xrender_.Present(lastFrame_, w, h, target, repaint_ || fullPresents_);
        }
    } else {
        PresentToSurface();
    }
    repaint_ = false;
}

// Where the channels sit in the pixels of the way frames are presented.
ScreenFormat SdlPlatform::PresentFormat() {
    if (renderer_ != nullptr) return {}; // the texture is XRGB8888
    if (shm_.IsOpen()) return shm_.Format();
    if (xrender_.IsOpen()) return XRenderPresenter::Format();
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == nullptr) return {};
    return {screen->format->Rshift, screen->format->Gshift, screen->format->Bshift};
}

void SdlPlatform::PresentThroughRenderer() {
    const int width = lastFrame_.Width(), height = lastFrame_.Height();
    bool whole = repaint_ || fullPresents_;
    if (texture_ == nullptr || width != textureWidth_ || height != textureHeight_) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
        if (texture_ == nullptr) return;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        textureWidth_ = width;
        textureHeight_ = height;
        whole = true;
    }
    if (!whole && lastFrame_.Changed().empty()) return;
    if (whole) {
        UpdateTexture({0, 0, width, height});
    } else {
        for (const FramePart& r : lastFrame_.Changed()) UpdateTexture(r);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const SDL_Rect target = FitFrame(w, h, width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

// Converts part r of the frame straight into the texture's memory.
void SdlPlatform::UpdateTexture(const FramePart& r) {
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &rect, &pixels, &pitch) != 0) return;
    lastFrame_.ConvertPart(r, static_cast<std::uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(texture_);
}

void SdlPlatform::PresentToSurface() {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == nullptr || screen->format->BytesPerPixel != 4) return;
    const int width = lastFrame_.Width(), height = lastFrame_.Height();
    const SDL_Rect target = FitFrame(screen->w, screen->h, width, height);
    const FramePart place{target.x, target.y, target.w, target.h};
    bool whole = repaint_ || fullPresents_;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return;
    auto* pixels = static_cast<std::uint32_t*>(screen->pixels);
    const int pitch = screen->pitch / 4;
    const SDL_Rect layout{screen->w, screen->h, target.x, target.y};
    if (screen != barsSurface_ || !SDL_RectEquals(&layout, &barsLayout_)) {
        ClearOutside(pixels, pitch, screen->w, screen->h, place);
        barsSurface_ = screen;
        barsLayout_ = layout;
        whole = true;
    }
    surfaceScaler_.Prepare(width, height, place);
    screenRects_.clear();
    if (whole) {
        surfaceScaler_.Scale(lastFrame_, {0, 0, width, height}, pixels, pitch);
    } else {
        // The surface keeps the last frame: only the pixels that changed are scaled again.
        for (const RowSpan& s : lastFrame_.ChangedSpans())
            surfaceScaler_.ScaleSpan(lastFrame_, s, pixels, pitch);
        for (const FramePart& r : lastFrame_.Changed()) {
            const FramePart rect = ScreenRectOf(r, width, height, place);
            screenRects_.push_back({rect.x, rect.y, rect.w, rect.h});
        }
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else if (!screenRects_.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, screenRects_.data(),
                                     static_cast<int>(screenRects_.size()));
    }
}

void SdlPlatform::HideCursor() {
    if (!windowed_) SDL_ShowCursor(SDL_DISABLE);
}

void SdlPlatform::MonitorLowPower() {
    X11MonitorPower power;
    dpmsToRestore_ = RequestStandby(power) || dpmsToRestore_;
}

void SdlPlatform::TranslateEvent(const SDL_Event& event) {
    translated_.clear();
    switch (event.type) {
    case SDL_QUIT: // the window closed from outside: a polite end, as on Windows
        translated_.push_back({MessageType::Terminate, 0});
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKeyEvent(event.key, translated_);
        break;
    case SDL_TEXTINPUT: // whatever the modifiers: AltGr arrives as the right Alt
        TranslateTextEvent(event.text, translated_);
        break;
    case SDL_MOUSEMOTION:
        translated_.push_back({MessageType::MouseMove, 0});
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            translated_.push_back({MessageType::LeftButton, 0});
        else if (event.button.button == SDL_BUTTON_RIGHT)
            translated_.push_back({MessageType::RightButton, 0});
        break;
    case SDL_SYSWMEVENT: {
        MessageType released;
        if (ReleasedButton(event.syswm.msg, released)) translated_.push_back({released, 0});
        break;
    }
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    default:
        if (event.type != 0 && event.type == MusicEndEventType())
            translated_.push_back({MessageType::MusicEnd, 0});
        break;
    }
    for (const Message& m : translated_) {
        if (m.type == MessageType::Close || m.type == MessageType::Terminate) {
            if (closeSent_) continue;
            closeSent_ = true;
        }
        queue_.push_back(m);
    }
}

// The text of keys pressed before a modal loop opened is not for it (the key that opened the
// password prompt would otherwise be its first character): what waits of it is dropped. The
// frame log notes the loop, so that a test knows when its input is taken.
void SdlPlatform::ModalLoop(bool open) {
    if (open) {
        std::erase_if(queue_, [](const Message& m) { return m.type == MessageType::Char; });
        if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
            SDL_PumpEvents();
            SDL_FlushEvent(SDL_TEXTINPUT);
        }
    }
    if (frameLog_ != nullptr) {
        std::fputs(open ? "# modal loop open\n" : "# modal loop closed\n", frameLog_);
        std::fflush(frameLog_);
    }
}

// The show's window losing the focus is a deactivation, unless the focus went to one of the
// black windows (a click on another monitor): the show's window takes it back. Which of the two
// it was is known once the events waiting have been read.
void SdlPlatform::TranslateWindowEvent(const SDL_WindowEvent& event) {
    if (IsBlackWindow(event.windowID)) {
        if (event.event == SDL_WINDOWEVENT_EXPOSED) PaintBlack(SDL_GetWindowFromID(event.windowID));
        if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusToBlack_ = true;
        return;
    }
    // The window's pixels are lost or its size changed: the next frame is sent whole.
    if (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        repaint_ = true;
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) hadFocus_ = true;
    if (event.event == SDL_WINDOWEVENT_FOCUS_LOST && hadFocus_) {
        hadFocus_ = false;
        focusLost_ = true;
    }
}

void SdlPlatform::SettleFocus() {
    if (focusToBlack_ && window_ != nullptr) {
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
    } else if (focusLost_) {
        queue_.push_back({MessageType::Deactivate, 0});
    }
    focusLost_ = focusToBlack_ = false;
}

bool SdlPlatform::PollMessage(Message& out) {
    if (queue_.empty()) {
        // A host that takes its window away ends the run like SIGTERM: cleanly.
        if ((PoliteEndRequested() || (hostWindow_ != 0 && host_.Gone())) && !terminateSent_) {
            terminateSent_ = true;
            queue_.push_back({MessageType::Terminate, 0});
        }
        SDL_Event event;
        while (SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_PollEvent(&event)) TranslateEvent(event);
        SettleFocus();
    }
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

// Once the saver's window covers the screen and holds the keyboard, a desktop box could be
// neither seen nor answered, and a host (xscreensaver) owns the screen and the keyboard; the text
// then goes to the standard error stream instead, as it does where no display opens.
void SdlPlatform::DesktopMessageBox(const std::string& text, const std::string& caption) {
    Trace("message", MessageBoxTraceValue(text, caption));
    if (ShowSetupDialogMessage(text, caption)) return;
    if (window_ == nullptr && hostWindow_ == 0 && !windowed_ && DisplayNamed()) {
        const std::string program = boxProgram.empty() ? ExecutablePath() : boxProgram;
        if (RunBoxProcess(program, kDesktopBoxOption, caption, text, PoliteEndRequested) !=
            BoxRun::NotShown)
            return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

bool SdlPlatform::ShowSetupDialog(SetupForm& form, SetupDialogActions& actions) {
    return RunSetupDialog(form, actions, PoliteEndRequested);
}

// The sound service is there from the start; the audio device (and SDL's audio thread) opens
// only once the click or the music is to play, so a silent show keeps no audio thread.
bool SdlPlatform::SoundOpen() {
    return true;
}

// Opens the device on its first need; a device that cannot be opened is reported once.
bool SdlPlatform::OpenAudioDevice() {
    if (audio_.IsOpen()) return true;
    if (audioRefused_) return false;
    if (audio_.Open()) return true;
    audioRefused_ = true;
    std::fprintf(stderr, "vunt-screensaver: no sound device, running without sound\n");
    Trace("sound", "unavailable");
    return false;
}

// The loading pass loads the click whether it plays or not; the device opens here only when it
// will (PlaySound), so that opening it never holds up a frame of the show.
bool SdlPlatform::SoundLoad(const PcmFormat& format, const std::vector<std::uint8_t>& data) {
    if (!audio_.LoadSound(format, data)) return false;
    if (Sound.PlaySound) OpenAudioDevice();
    return true;
}

bool SdlPlatform::SoundPlay() {
    return OpenAudioDevice() && audio_.PlaySound();
}

void SdlPlatform::SoundClose() {
    audio_.Silence();
}

// The music calls are traced as the headless backend traces them.
bool SdlPlatform::MusicOpen(const std::string& path) {
    Trace("music", "open:" + TraceWord(path));
    const bool opened = OpenAudioDevice() && audio_.OpenMusic(path);
    if (!opened) Trace("music", "unplayable");
    return opened;
}

bool SdlPlatform::MusicPlay() {
    Trace("music", "play");
    return audio_.PlayMusic();
}

void SdlPlatform::MusicPause() {
    Trace("music", "pause");
    audio_.PauseMusic();
}

void SdlPlatform::MusicResume() {
    Trace("music", "resume");
    audio_.ResumeMusic();
}

void SdlPlatform::MusicStop() {
    Trace("music", "stop");
    audio_.StopMusic();
}

void SdlPlatform::MusicClose() {
    Trace("music", "close");
    audio_.CloseMusic();
}

} // namespace vunt
