// One frame of the show: ComposeFrame's fixed order of steps, the random trigger rule and the
// run's phase and exit flags that the frame steps and the window procedure share.
#pragma once

#include <array>
#include <cstdint>

namespace vunt {

// Values of Saver.SaverPhase; any other value makes a frame draw nothing.
enum SaverPhaseValue : std::uint8_t {
    Opening = 0,
    FadeIn = 1,
    Running = 2,
    Closing = 3,
    Blank = 4
};

// The run's phase and exit flags. Lifetime: the whole process; set by start-up, the window
// procedure, the countdown and the closing step.
struct RunState {
    std::uint8_t SaverPhase = Opening;
    bool ClosingStarted = false; // the exit sequence has begun
    bool BlankByTime = false;    // the countdown began it, so Closing ends in Blank
};
extern RunState Saver;
void ResetSaver();

// The sixteen effects in settings-file order (fields 24 to 39).
enum EffectId : int {
    SpreadA1,
    SpreadA2,
    SpreadA3,
    SpreadA4,
    ROGO1,
    ROGO2,
    Partition,
    Partition2,
    TPartition,
    TPartition2,
    SubWindow,
    expansion,
    expansion2,
    GURUGURU,
    WindowRotation,
    MOTYAP,
    EffectCount
};

// What ComposeFrame needs from the loading pass, and the two family busy flags. Lifetime: the
// whole process; filled by the loading pass, never reset by a phase change.
struct ComposeState {
    std::array<std::int32_t, EffectCount> EffectMask{};
    bool PartitionBusy = false;
    bool WindowBusy = false;
    bool Auto_Word = false; // typewriter and the text-window effects
    bool Polygon3D = false; // "3D Polygon": the wire-frame model
};
extern ComposeState Compose;
void ResetCompose();

// The mask of a probability byte n (signed 8-bit): 0 for n <= 0, else (2^n mod 65536) - 1.
std::int32_t MakeEffectMask(std::int8_t n);
// The trigger test of an idle effect: draws one NextRandom and compares it masked with 1.
bool EffectTriggered(std::int32_t mask);

// Draws one frame of the show into the BackBuffer; never waits or presents.
void ComposeFrame();

// Frame steps of the later subsystems, called by ComposeFrame in its order.
void BackgroundChangeStep();
void DrawModel();
void TypewriterStep();
void PartitionStep();
void GuruguruStep();
void ExpansionStep();
void WindowRotationStep();
void SubWindowStep();
void RogoStep();
void SpreadStep();
void MotyapStep();

} // namespace vunt
