// The run loop, the FadeIn frame and FrameWait's deadline arithmetic in 1/16 ms.
#include "shell/RunLoop.h"

#include "display/Blit.h"
#include "display/Display.h"
#include "display/Gamma.h"
#include "effects/Compose.h"
#include "shell/Closing.h"
#include "shell/Opening.h"
#include "shell/Shell.h"
#include "shell/WindowProc.h"

namespace vunt {

PacingState Pacing;

void ResetPacing() {
    Pacing = PacingState{};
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
    ++Pacing.FadeInCount;
    if (Pacing.FadeInCount == 255) Saver.SaverPhase = Running;
}

void RunFrame() {
    Host().TraceFrame(PhaseName(Saver.SaverPhase));
    switch (Saver.SaverPhase) {
    case Opening:
        OpeningStep();
        break;
    case FadeIn:
        FadeInStep();
        break;
    case Running:
        ComposeFrame();
        break;
    case Closing:
        ClosingStep();
        break;
    case Blank:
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
    while (Since(ClockUnits(), Pacing.FrameDeadline) <= 0) Host().WaitTick();
    Pacing.FrameDeadline += period;
}

void PresentPrimary() {
    if (!Display.PrimarySurface) return;
    Host().Present(*Display.PrimarySurface,
                   Display.HasGammaRamp ? &Display.WorkingGammaRamp : nullptr);
}

std::string PhaseName(std::uint8_t phase) {
    switch (phase) {
    case Opening:
        return "Opening";
    case FadeIn:
        return "FadeIn";
    case Running:
        return "Running";
    case Closing:
        return "Closing";
    case Blank:
        return "Blank";
    default:
        return std::to_string(phase);
    }
}

} // namespace vunt
