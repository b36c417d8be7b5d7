// The desktop backend: an SDL2 full-screen window, input, audio and music, X11 snapshot and DPMS.
#pragma once

#include "backends/posix/PosixPlatform.h"
#include "backends/sdl/Audio.h"
#include "backends/sdl/Monitors.h"
#include "backends/sdl/X11Host.h"
#include "backends/sdl/XRenderPresent.h"
#include "backends/sdl/XShmImage.h"
#include "display/Present.h"
#include "display/Scaler.h"
#include "shell/InScreenBox.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

namespace vunt {

// Where a 320 x 240 frame lands on an output of the given size: the largest rectangle of square
// pixels that fits, centred (black bars fill the rest).
SDL_Rect FitFrame(int outputWidth, int outputHeight, int frameWidth, int frameHeight);

class SdlPlatform : public PosixPlatform, public ModalLoopHooks {
  public:
    SdlPlatform();
    ~SdlPlatform() override;

    // Runs the show in the host's window (an X11 window id); false when it names no window.
    bool UseHostWindow(unsigned long window);
    // Runs the show in a normal resizable window instead of full screen.
    void UseOwnWindow() { windowed_ = true; }
    // The program that shows desktop boxes in its box mode; empty: this executable.
    std::string boxProgram;

    std::uint32_t ClockMs() override;
    void WaitTick() override;
    void SleepUntilMs(std::uint32_t ms) override;
    std::uint32_t RunTimeMs() override;
    LocalTime Now() override;
    // The clock, or VUNT_SEED: benchmarks compare runs of the same show.
    std::uint32_t RandomSeedValue() override;

    bool OpenWindow() override;
    void ShowWindow() override;
    void CloseWindow() override;
    int ScreenWidth() override;
    int ScreenHeight() override;
    bool DesktopSnapshot(DesktopImage& out) override;
    PixelMasks DisplayMasks() override { return {}; } // the frame is converted when presented
    bool HasGammaRamp() override { return true; }     // the ramp is applied when presented
    void Present(const Surface& frame, const GammaRamp* ramp) override;
    // The process ends with this platform: its audio device is left to the system to close.
    void LeaveAudioToExit() { leaveAudio_ = true; }
    void HideCursor() override;
    void MonitorLowPower() override;
    bool RestWhileMonitorOff() override;

    bool PollMessage(Message& out) override;
    void ModalLoop(bool open) override;
    void DesktopMessageBox(const std::string& text, const std::string& caption) override;
    bool ShowSetupDialog(SetupForm& form, SetupDialogActions& actions) override;

    bool SoundOpen() override;
    bool SoundLoad(const PcmFormat& format, const std::vector<std::uint8_t>& data) override;
    bool SoundPlay() override;
    void SoundClose() override;

    bool MusicOpen(const std::string& path) override;
    bool MusicPlay() override;
    void MusicPause() override;
    void MusicResume() override;
    void MusicStop() override;
    void MusicClose() override;

    // The way frames are presented: a renderer's name, "shm", "xrender" or "surface".
    const char* PresentationName();

    // Desktop runs write no trace.
    // With VUNT_TRACE=FILE, each event goes to FILE as a line "frame=N key=value".
    void Trace(const std::string& key, const std::string& value) override;
    void TraceFrame(const std::string&) override { ++tracedFrames_; }
    void TraceRunEnd(const std::string&) override {}

  private:
    void TranslateEvent(const SDL_Event& event);
    void TranslateWindowEvent(const SDL_WindowEvent& event);
    void SettleFocus();
    bool EnsureVideo();
    bool CreateWindow();
    void OpenPresenter();
    ScreenFormat PresentFormat();
    void PresentThroughRenderer();
    void PresentToSurface();
    void UpdateTexture(const FramePart& r);
    void LogPuts(std::uint64_t start);
    bool OpenAudioDevice();
    void ChooseMonitor();
    void CreateBlackWindows();
    void PaintBlack(SDL_Window* black);
    bool IsBlackWindow(Uint32 windowId) const;
    void PresentFrame(const Surface& frame, const GammaRamp* ramp);
    void LogFrame(std::uint64_t start);

    std::uint64_t startMicros_ = 0;
    bool videoReady_ = false;
    SDL_Rect monitor_{0, 0, 320, 240};
    int monitorIndex_ = 0;
    MonitorLayout layout_;
    std::vector<SDL_Window*> blackWindows_;
    int textureWidth_ = 0, textureHeight_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    XShmPresenter shm_;
    XRenderPresenter xrender_;
    const SDL_Surface* barsSurface_ = nullptr; // the window surface whose bars are black, and
    SDL_Rect barsLayout_{};                    // its size and the frame's place on it
    ScreenPixelTable table_;
    PresentedFrame lastFrame_{false}; // converted as it is scaled: no frame of screen pixels
    NearestScaler surfaceScaler_;
    std::vector<SDL_Rect> screenRects_;
    bool repaint_ = true;       // the window lost its pixels (exposed) or is new: send it whole
    bool fullPresents_ = false; // VUNT_FULL_PRESENT: every frame converted, scaled and sent whole
    bool hadFocus_ = false;
    bool focusLost_ = false;    // the show's window lost the focus in the events just read
    bool focusToBlack_ = false; // and one of the black windows gained it
    bool closeSent_ = false;
    bool terminateSent_ = false;
    bool dpmsToRestore_ = false;
    std::deque<Message> queue_;
    std::vector<Message> translated_;
    DesktopAudio audio_;
    bool audioRefused_ = false; // the device would not open: the run is silent
    X11PowerState power_;
    X11HostWindow host_; // the host's window, when one runs the saver
    unsigned long hostWindow_ = 0;
    bool windowed_ = false;
    bool resting_ = false; // no frames while the monitor is off
    std::FILE* frameLog_ = nullptr;
    std::FILE* putLog_ = nullptr; // VUNT_PUT_LOG: the rectangles put each frame
    bool putLogHeader_ = false;
    bool leaveAudio_ = false;
    std::vector<std::uint32_t> stopFrames_;
    std::uint32_t presented_ = 0;
    std::FILE* trace_ = nullptr;
    unsigned long tracedFrames_ = 0;
};

} // namespace vunt
