// ComposeFrame in its fixed order, the effect mask and trigger rule, and the shared run state.
#include "effects/Compose.h"

#include "display/Blit.h"
#include "display/Display.h"
#include "display/Random.h"
#include "effects/StatusOverlay.h"
#include "effects/Typewriter.h"

namespace vunt {

RunState Saver;
ComposeState Compose;

void ResetSaver() {
    Saver = RunState{};
}
void ResetCompose() {
    Compose = ComposeState{};
}

std::int32_t MakeEffectMask(std::int8_t n) {
    if (n <= 0) return 0;
    std::uint32_t power = 1;
    for (int i = 0; i < n; ++i) power *= 2;
    return static_cast<std::int32_t>(power & 0xFFFFu) - 1;
}

bool EffectTriggered(std::int32_t mask) {
    return (static_cast<std::int32_t>(NextRandom()) & mask) == 1;
}

void ComposeFrame() {
    Surface* back = Display.BackBuffer.get();
    BlitFast(back, 0, 0, 320, 240, Display.BackPictureSurface.get(), 0, 0, CopyAll);
    BackgroundChangeStep();
    if (Compose.Polygon3D) DrawModel();
    if (Compose.Auto_Word) {
        TypewriterStep();
        BlitClipped(back, 0, Compose.TextWindowY, 288, 192, Display.TextSurface.get(), 0, 0,
                    CopyKeyed);
    }
    StatusOverlayStep();
    SongTitleStep();
    PartitionStep();
    if (Compose.Auto_Word) {
        GuruguruStep();
        ExpansionStep();
    }
    WindowRotationStep();
    SubWindowStep();
    RogoStep();
    SpreadStep();
    MotyapStep();
}

// The steps below are filled by the background change, model and typewriter; until then they
// draw nothing.
void BackgroundChangeStep() {}
void DrawModel() {}
TypewriterState Typewriter;
void ResetTypewriter() {
    Typewriter = TypewriterState{};
}
void TypewriterStep() {}

} // namespace vunt
