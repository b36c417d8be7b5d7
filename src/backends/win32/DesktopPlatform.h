// The Windows desktop backend: the saver's window on its monitor, GDI presentation, window
// messages as the core's messages, message boxes, the setup dialog, DirectSound and MCI.
#pragma once

#include "backends/win32/DirectSound.h"
#include "backends/win32/MciMusic.h"
#include "backends/win32/Win32Platform.h"
#include "backends/win32/Windows.h"
#include "display/Present.h"
#include "display/Scaler.h"
#include "shell/InScreenBox.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

namespace vunt {

// Where a frame of frameWidth x frameHeight lands on an output of the given size: the largest
// rectangle of square pixels that fits, centred (black bars fill the rest).
RECT FitFrameRect(int outputWidth, int outputHeight, int frameWidth, int frameHeight);

class DesktopPlatform final : public Win32Platform, public ModalLoopHooks {
  public:
    DesktopPlatform();
    ~DesktopPlatform() override;

    // The preview: the show is drawn into a child of parent (the settings page's little
    // screen), silent and without input; false when parent is no window.
    bool UsePreviewParent(HWND parent);
    // The window that owns the setup dialog and the boxes before the saver's window exists.
    void SetDialogOwner(HWND owner) { dialogOwner_ = owner; }

    bool OpenWindow() override;
    void ShowWindow() override;
    void CloseWindow() override;
    int ScreenWidth() override;
    int ScreenHeight() override;
    bool DesktopSnapshot(DesktopImage& out) override;
    PixelMasks DisplayMasks() override { return {}; } // the frame is converted when presented
    bool HasGammaRamp() override { return true; }     // the ramp is applied when presented
    // The changed spans scaled into the window's image and only their rectangles drawn; with
    // VUNT_FULL_PRESENT=1 every frame is stretched onto the window whole by GDI instead.
    void Present(const Surface& frame, const GammaRamp* ramp) override;
    void HideCursor() override;
    void MonitorLowPower() override;
    bool RestWhileMonitorOff() override { return false; }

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

    // With VUNT_TRACE=FILE, each event goes to FILE as a line "frame=N key=value".
    void Trace(const std::string& key, const std::string& value) override;
    void TraceFrame(const std::string&) override { ++tracedFrames_; }
    void TraceRunEnd(const std::string&) override {}

  private:
    static LRESULT CALLBACK ShowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK BlackProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT HandleShowMessage(HWND window, UINT message, WPARAM w, LPARAM l);
    bool HandleInputMessage(UINT message, WPARAM w);
    void QueueTypedText(WPARAM w);
    bool RegisterClasses();
    void ChooseMonitor();
    void CreateBlackWindows();
    void PresentFrame(const Surface& frame, const GammaRamp* ramp);
    bool PrepareImage(int width, int height);
    void FreeImage();
    void DrawChangedParts(HDC dc, bool whole);
    void StretchWholeFrame(HDC dc);
    void DrawLastFrame(HDC dc);
    void StopAtFrame();
    void AlignLogClock();
    std::uint64_t LogMicros();
    void LogFrame(std::uint64_t startMicros);
    void PauseWhileAsked();
    void Queue(MessageType type, std::uint32_t code = 0);
    // Queues type (Close or Terminate) unless an end was queued already.
    void QueueEndOnce(MessageType type);

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    HWND preview_ = nullptr; // the preview's parent window
    HWND dialogOwner_ = nullptr;
    std::vector<HWND> blackWindows_;
    RECT monitor_{0, 0, 320, 240};
    std::vector<RECT> others_; // the monitors the show does not use
    bool classesRegistered_ = false;
    bool cursorHidden_ = false;
    bool closing_ = false; // our own CloseWindow runs: its messages are not the user's
    bool closeSent_ = false;
    std::deque<Message> queue_;
    ScreenPixelTable table_;
    PresentedFrame lastFrame_; // its pixels are the 32-bit DIB's: 0x00RRGGBB
    // The window's picture, bars and all, in a DIB section of the client's size: the changed
    // spans are scaled into it and drawn from it.
    NearestScaler scaler_;
    FramePart target_; // where the frame lands in the image
    HDC imageDc_ = nullptr;
    HBITMAP image_ = nullptr;
    HGDIOBJ imageOld_ = nullptr;
    std::uint32_t* imageBits_ = nullptr;
    int imageWidth_ = 0, imageHeight_ = 0;
    HDC windowDc_ = nullptr; // the show window's own DC (CS_OWNDC), kept while it is open
    bool fullPresents_ = false;
    std::vector<std::uint32_t> stopFrames_; // VUNT_STOP_FRAMES: frames that pause the show
    DirectSoundPlayer sound_;
    MciMusic music_;
    std::FILE* trace_ = nullptr;
    unsigned long tracedFrames_ = 0;
    std::FILE* frameLog_ = nullptr;
    std::wstring pauseFile_;
    std::uint32_t presented_ = 0;
    LARGE_INTEGER frequency_{};
    std::uint32_t logBaseMs_ = 0; // the millisecond clock at logBaseCounter_
    std::uint64_t logBaseCounter_ = 0;
};

} // namespace vunt
