// A scripted Platform for the shell's unit tests: a millisecond clock moved by WaitTick, a queue
// of messages, and a record of traced events, presents and monitor requests.
#pragma once

#include "common/ProgramFolder.h"
#include "common/Random.h"
#include "common/RunPhase.h"
#include "display/Display.h"
#include "effects/Compose.h"
#include "effects/SongTitle.h"
#include "effects/StatusOverlay.h"
#include "platform/NullPlatform.h"
#include "shell/Closing.h"
#include "shell/InScreenBox.h"
#include "shell/Opening.h"
#include "shell/PasswordPrompt.h"
#include "shell/ProcessState.h"
#include "shell/RunLoop.h"
#include "shell/Shell.h"
#include "shell/WindowProc.h"
#include "sound/Music.h"
#include "sound/Sound.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vunt {

class FakeHost : public NullPlatform {
  public:
    std::uint32_t clock = 1000;
    std::uint32_t tick = 1; // ms a WaitTick moves the clock on
    std::deque<Message> messages;
    std::vector<std::string> events;
    int presents = 0;
    int lowPowerRequests = 0;
    bool displayWorks = true;
    bool lockFree = true;
    int windowsOpened = 0;
    int setupDialogs = 0;
    std::string folder;

    bool OpenWindow() override {
        ++windowsOpened;
        return displayWorks;
    }
    std::string ProgramFolder() override { return folder; }
    bool AcquireInstanceLock() override { return lockFree; }
    // What the user does in the setup dialog (nothing: the dialog is closed at once).
    std::function<void(SetupForm&, SetupDialogActions&)> setupDialog;
    bool ShowSetupDialog(SetupForm& form, SetupDialogActions& actions) override {
        ++setupDialogs;
        if (setupDialog) setupDialog(form, actions);
        return true;
    }

    std::uint32_t ClockMs() override { return clock; }
    void WaitTick() override { clock += tick; }
    bool PollMessage(Message& out) override {
        if (messages.empty()) return false;
        out = messages.front();
        messages.pop_front();
        return true;
    }
    void Present(const Surface&, const GammaRamp*) override { ++presents; }
    void MonitorLowPower() override { ++lowPowerRequests; }
    void Trace(const std::string& key, const std::string& value) override {
        events.push_back(key + "=" + value);
    }
    void Type(const std::string& text) {
        for (unsigned char c : text) messages.push_back({MessageType::Char, c});
        messages.push_back({MessageType::KeyDown, 0x0D});
    }
};

// The display as start-up leaves it: primary, back buffer and the first scratch surfaces.
inline void SetUpDisplay() {
    InitDisplay();
    ReadPixelFormat();
    Display.ColorKey = PackColor(Display.Layout.RedMax, 0, Display.Layout.BlueMax);
    CreateOffscreenSurface(Display.ZoomWorkSurface, 320, 240);
    CreateOffscreenSurface(Display.NoiseTileSurface, 32, 24);
    CreateOffscreenSurface(Display.WorkSurface, 320, 240);
}

} // namespace vunt
