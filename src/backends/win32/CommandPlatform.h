// The Win32 services without a window: the platform of the settings commands (--set, --list).
#pragma once

#include "backends/win32/Win32Platform.h"

namespace vunt {

// Win32Platform with no window, display, input, sound or music: every such call does nothing and
// reports that nothing was done.
class CommandPlatform final : public Win32Platform {
  public:
    bool OpenWindow() override { return false; }
    void ShowWindow() override {}
    void CloseWindow() override {}
    int ScreenWidth() override { return 320; }
    int ScreenHeight() override { return 240; }
    bool DesktopSnapshot(DesktopImage&) override { return false; }
    PixelMasks DisplayMasks() override { return {}; }
    bool HasGammaRamp() override { return false; }
    void Present(const Surface&, const GammaRamp*) override {}
    void HideCursor() override {}
    void MonitorLowPower() override {}
    bool RestWhileMonitorOff() override { return false; }
    bool PollMessage(Message&) override { return false; }
    void DesktopMessageBox(const std::string&, const std::string&) override {}
    bool SoundOpen() override { return false; }
    bool SoundLoad(const PcmFormat&, const std::vector<std::uint8_t>&) override { return false; }
    bool SoundPlay() override { return false; }
    void SoundClose() override {}
    bool MusicOpen(const std::string&) override { return false; }
    bool MusicPlay() override { return false; }
    void MusicPause() override {}
    void MusicResume() override {}
    void MusicStop() override {}
    void MusicClose() override {}
    bool ShowSetupDialog(SetupForm&, SetupDialogActions&) override { return false; }
    void Trace(const std::string&, const std::string&) override {}
    void TraceFrame(const std::string&) override {}
    void TraceRunEnd(const std::string&) override {}
};

} // namespace vunt
