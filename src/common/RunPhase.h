// The run's phase and exit flags: which step each frame runs, and how the exit sequence ends.
#pragma once

#include <cstdint>
#include <string>

namespace vunt {

// The phase whose step a frame runs; any other value makes a frame draw nothing.
enum class RunPhase : std::uint8_t { Opening = 0, FadeIn = 1, Running = 2, Closing = 3, Blank = 4 };

// Lifetime: the whole process; changed only through EnterPhase and StartClosing, by start-up,
// the window procedure, the countdown and the closing step.
struct RunState {
    RunPhase SaverPhase = RunPhase::Opening;
    bool ClosingStarted = false; // the exit sequence has begun
    bool BlankByTime = false;    // the countdown began it, so Closing ends in Blank
};
extern RunState Saver;
void ResetSaver();

void EnterPhase(RunPhase phase);
// The exit sequence begins: Closing, ending in Blank when endsInBlank (the countdown's end).
void StartClosing(bool endsInBlank);
// The trace name of a phase ("Opening", ...); the number for any other value.
std::string PhaseName(RunPhase phase);

} // namespace vunt
