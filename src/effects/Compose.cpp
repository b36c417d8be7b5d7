// ComposeFrame in its fixed order, and the effect masks and their trigger rule.
#include "effects/Compose.h"

#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "effects/FpsOverlay.h"
#include "effects/Model.h"
#include "effects/Partition.h"
#include "effects/Rogo.h"
#include "effects/SongTitle.h"
#include "effects/Spread.h"
#include "effects/StatusOverlay.h"
#include "effects/SubWindow.h"
#include "effects/TextZoom.h"
#include "effects/Typewriter.h"
#include "pictures/BackgroundChange.h"

namespace vunt {

// Draws each frame as layers on one back buffer, so a step works on top of what the earlier ones
// left there. ApplyComposeSettings turns the settings into switches and masks beforehand, and the
// effects' steps test those masks through EffectTriggered. A fresh ComposeState has every mask at
// 0.
ComposeState Compose;

void ResetCompose() {
    Compose = ComposeState{};
}

void ApplyComposeSettings(const Settings& settings, bool haveText) {
    // Without a readable text the typewriter has nothing to type.
    Compose.Auto_Word = settings.Auto_Word != 0 && haveText;
    Compose.Polygon3D = settings.Polygon3D != 0;
    for (const EffectInfo& effect : EffectTable()) {
        // A probability byte of 128 or more turns negative here and so gets a mask of 0.
        Compose.EffectMask[EffectIndex(effect.id)] =
            MakeEffectMask(static_cast<std::int8_t>(EffectProbability(settings, effect.id)));
    }
}

std::int32_t MakeEffectMask(std::int8_t n) {
    if (n <= 0) return 0;
    std::uint32_t power = 1;
    for (int i = 0; i < n; ++i) power *= 2;
    // For n = 3 the mask is 7, so the low three bits drawn must read 001. From n = 16 up the
    // masked power is 0 and the result -1, which only a draw of exactly 1 passes.
    return static_cast<std::int32_t>(power & 0xFFFFu) - 1;
}

bool EffectTriggered(std::int32_t mask) {
    // A mask of 0 can never give 1, yet the draw still advances the random sequence.
    return (static_cast<std::int32_t>(NextRandom()) & mask) == 1;
}

void ComposeFrame() {
    Surface* back = Display.BackBuffer.get();
    BlitFast(back, 0, 0, 320, 240, Display.BackPictureSurface.get(), 0, 0, CopyAll);
    BackgroundChangeStep();
    if (Compose.Polygon3D) DrawModel();
    if (Compose.Auto_Word) {
        TypewriterStep();
        BlitClipped(back, 0, Typewriter.TextWindowY, 288, 192, Display.TextSurface.get(), 0, 0,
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
    FpsOverlayStep();
}

} // namespace vunt
