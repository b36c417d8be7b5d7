// The run state record and its two transitions.
#include "common/RunPhase.h"

namespace vunt {

RunState Saver;

void ResetSaver() {
    Saver = RunState{};
}

void EnterPhase(RunPhase phase) {
    Saver.SaverPhase = phase;
}

void StartClosing(bool endsInBlank) {
    Saver.ClosingStarted = true;
    // Overwritten on each call, so the latest caller decides how Closing ends.
    Saver.BlankByTime = endsInBlank;
    Saver.SaverPhase = RunPhase::Closing;
}

std::string PhaseName(RunPhase phase) {
    switch (phase) {
    case RunPhase::Opening:
        return "Opening";
    case RunPhase::FadeIn:
        return "FadeIn";
    case RunPhase::Running:
        return "Running";
    case RunPhase::Closing:
        return "Closing";
    case RunPhase::Blank:
        return "Blank";
    }
    // Reached only by values outside the enumerators, since the switch has no default; a phase of
    // 7 gives "7".
    return std::to_string(static_cast<unsigned>(phase));
}

} // namespace vunt
