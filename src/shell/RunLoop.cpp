// The run loop, the FadeIn frame and FrameWait's deadline arithmetic in 1/16 ms.
#include "shell/RunLoop.h"

#include "common/RunPhase.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Gamma.h"
#include "effects/Compose.h"
#include "pictures/StartPictures.h"
#include "shell/Closing.h"
#include "shell/Opening.h"
#include "shell/Shell.h"
#include "shell/WindowProc.h"

namespace vunt {

PacingState Pacing;
FadeInState FadeIn;

void ResetPacing() {
    Pacing = PacingState{};
}
void ResetFadeIn() {
    FadeIn = FadeInState{};
}

namespace {

// The millisecond clock in 1/16 ms; wraps every 2^28 ms.
std::uint32_t ClockUnits() {
    return Host().ClockMs() << 4;
}

// Signed difference, so that the clock's wrap does not stall the wait.
std::int32_t Since(std::uint32_t now, std::uint32_t deadline) {
    return static_cast<std::int32_t>(now - deadline);
}

} // namespace

int RunLoop() {
    for (;;) {
        Message message;
        if (Shell.QuitPosted) return Shell.QuitCode;
        if (TakeMessage(message)) {
            WindowProcedure(message);
            continue;
        }
        if (Host().RestWhileMonitorOff()) continue; // no frames for a monitor that is off
        RunFrame();
    }
}

bool TakeMessage(Message& out) {
    if (!Shell.Posted.empty()) {
        out = Message{Shell.Posted.front()};
        Shell.Posted.pop_front();
        return true;
    }
    return Host().PollMessage(out);
}

void FadeInStep() {
    GammaRestoreStep(500);
    ComposeFrame();
    ++FadeIn.FadeInCount;
    if (FadeIn.FadeInCount == 255) EnterPhase(RunPhase::Running);
}

void RunFrame() {
    Host().TraceFrame(PhaseName(Saver.SaverPhase));
    TakeStartPictures(); // a start picture made since takes its slot before the frame draws
    switch (Saver.SaverPhase) {
    case RunPhase::Opening:
        OpeningStep();
        break;
    case RunPhase::FadeIn:
        FadeInStep();
        break;
    case RunPhase::Running:
        ComposeFrame();
        break;
    case RunPhase::Closing:
        ClosingStep();
        break;
    case RunPhase::Blank:
        FillSurface(Display.BackBuffer.get(), 0);
        break;
    default:
        break;
    }
    FrameWait(Pacing.FramePeriod);
    BlitFast(Display.PrimarySurface.get(), 0, 0, 320, 240, Display.BackBuffer.get(), 0, 0, CopyAll);
    PresentPrimary();
}

void FrameWait(std::uint32_t period) {
    if (!Pacing.DeadlineSet) {
        Pacing.DeadlineSet = true;
        Pacing.FrameDeadline = ClockUnits();
    }
    if (Since(ClockUnits(), Pacing.FrameDeadline) >= 0) Pacing.FrameDeadline = ClockUnits();
    // One sleep to the first tick past the deadline; the tick loop only covers an early wake-up.
    const std::uint32_t ahead =
        static_cast<std::uint32_t>(-Since(ClockUnits(), Pacing.FrameDeadline));
    Host().SleepUntilMs(Host().ClockMs() + ahead / 16 + 1);
    while (Since(ClockUnits(), Pacing.FrameDeadline) <= 0) Host().WaitTick();
    Pacing.FrameDeadline += period;
}

void PresentPrimary() {
    if (!Display.PrimarySurface) return;
    Host().Present(*Display.PrimarySurface,
                   Display.HasGammaRamp ? &Display.WorkingGammaRamp : nullptr);
}

} // namespace vunt
