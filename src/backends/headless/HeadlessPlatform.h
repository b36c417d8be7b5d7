// The headless backend: a virtual clock, scripted input, frames kept in memory and written as
// PNG on request, sound and music calls and message boxes recorded in the trace.
#pragma once

#include "backends/headless/Script.h"
#include "backends/headless/System.h"
#include "display/Display.h"
#include "display/Surface.h"
#include "shell/CommandLine.h"
#include "shell/InScreenBox.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace vunt {

class HeadlessPlatform : public SystemPlatform, public ModalLoopHooks {
  public:
    // Virtual milliseconds of input silence after which a modal loop with no script left ends
    // the run (as if its window were closed).
    static constexpr std::uint32_t kModalIdleLimitMs = 600000;

    HeadlessPlatform(const HeadlessOptions& options, std::vector<ScriptEvent> script,
                     DesktopImage desktop, std::FILE* trace);
    // A run with the default options, no script, no desktop and no trace (tests).
    HeadlessPlatform() : HeadlessPlatform(HeadlessOptions{}, {}, DesktopImage{}, nullptr) {}

    std::uint32_t ClockMs() override { return clock_; }
    void WaitTick() override {
        ++clock_;
        modalTurnTaken_ = false;
    }
    void SleepUntilMs(std::uint32_t ms) override {
        if (static_cast<std::int32_t>(ms - clock_) > 0) clock_ = ms;
        modalTurnTaken_ = false;
    }
    bool RestWhileMonitorOff() override { return false; }
    std::uint32_t RunTimeMs() override { return clock_ - startClock_; }
    LocalTime Now() override;
    std::uint32_t RandomSeedValue() override;

    bool OpenWindow() override { return true; }
    void ShowWindow() override {}
    void CloseWindow() override {}
    int ScreenWidth() override;
    int ScreenHeight() override;
    bool DesktopSnapshot(DesktopImage& out) override;
    PixelMasks DisplayMasks() override;
    bool HasGammaRamp() override { return true; }
    void HideCursor() override {}
    void Present(const Surface& frame, const GammaRamp* ramp) override;
    void MonitorLowPower() override { Trace("monitor", "lowpower"); }

    bool PollMessage(Message& out) override;
    void DesktopMessageBox(const std::string& text, const std::string& caption) override;
    bool AnswersMessageBoxes() override { return true; }
    // Setup mode is not part of headless runs.
    bool ShowSetupDialog(SetupForm&, SetupDialogActions&) override { return false; }

    bool SoundOpen() override;
    bool SoundLoad(const PcmFormat& format, const std::vector<std::uint8_t>& data) override;
    bool SoundPlay() override;
    void SoundClose() override { Trace("sound", "close"); }
    bool MusicOpen(const std::string& path) override;
    bool MusicPlay() override;
    void MusicPause() override { Trace("music", "pause"); }
    void MusicResume() override { Trace("music", "resume"); }
    void MusicStop() override;
    void MusicClose() override;

    void Trace(const std::string& key, const std::string& value) override;
    void TraceFrame(const std::string& phase) override;
    void TraceRunEnd(const std::string& phase) override;
    void ModalLoop(bool open) override { modal_ = open; }
    // Jobs run on a worker, but the virtual clock stands still for them: a job is done whenever
    // it is asked about (the frame waits for it), so a run is repeatable.
    std::unique_ptr<WorkerJob> StartWorker(std::function<void()> job) override;

    // The last frame presented, as RGB after the gamma ramp.
    std::vector<std::uint8_t> LastFrameRgb() const;
    // Whether a trace line could not be written.
    bool TraceFailed() const { return traceFailed_; }

  private:
    void QueueScriptEvents();
    bool TakeModalEvent();
    void WriteLine(const std::string& head, const std::vector<std::string>& events);
    std::string Head(std::uint32_t frame, const std::string& phase) const;
    void DumpFrame(std::uint32_t frame);

    HeadlessOptions options_;
    std::vector<ScriptEvent> script_;
    std::size_t scriptPos_ = 0;
    struct Queued {
        Message message;
        std::uint32_t count; // a repeated message (mouse moves) is kept as a count
    };
    void QueueEvent(const ScriptEvent& event);
    std::deque<Queued> ready_;
    DesktopImage desktop_;
    std::FILE* trace_;
    std::uint32_t clock_;
    std::uint32_t startClock_;
    std::uint32_t framesRun_ = 0;
    bool modal_ = false;
    bool inFrame_ = false;
    bool zeroLineWritten_ = false;
    bool closeSent_ = false;
    bool modalTurnTaken_ = false;
    bool idle_ = false;
    std::uint32_t idleStart_ = 0;
    std::string frameHead_;
    std::vector<std::string> frameEvents_;
    std::vector<std::string> pending_;
    Surface shown_;
    GammaRamp shownRamp_{};
    bool shownHasRamp_ = false;
    PixelLayout layout_;
    bool musicOpen_ = false;
    bool musicPlaying_ = false; // until the piece is stopped, closed or its scripted end comes
    bool traceFailed_ = false;
    std::uint64_t soundFrames_ = 0; // sample frames of the loaded sound
    std::uint32_t soundRate_ = 0;   // its samples per second; 0 when nothing is loaded
    bool soundStarted_ = false;
    std::uint32_t soundStart_ = 0; // virtual clock at the last start
};

} // namespace vunt
