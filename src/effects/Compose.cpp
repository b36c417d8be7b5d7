// ComposeFrame in its fixed order, and the loading pass's values it reads.
#include "effects/Compose.h"

#include "display/Blit.h"
#include "display/Display.h"
#include "effects/EffectRun.h"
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

ComposeState Compose;

void ResetCompose() {
    Compose = ComposeState{};
}

void ApplyComposeSettings(const Settings& settings, bool haveText) {
    // Without a readable text the typewriter has nothing to type.
    Compose.Auto_Word = settings.Auto_Word != 0 && haveText;
    Compose.Polygon3D = settings.Polygon3D != 0;
    // This writes the mask of every effect in the table, so a choice made on the command line
    // holds only if ApplyEffectChoice runs afterwards.
    ApplyEffectMasks(settings);
}

void ComposeFrame() {
    Surface* back = Display.BackBuffer.get();
    // The unkeyed full-frame copy comes first because it replaces the last frame's pixels;
    // anything drawn before it would be lost.
    BlitFast(back, 0, 0, 320, 240, Display.BackPictureSurface.get(), 0, 0, CopyAll);
    BackgroundChangeStep();
    if (Compose.Polygon3D) DrawModel();
    if (Compose.Auto_Word) {
        TypewriterStep();
        // The keyed copy lets the picture and the model show through the text window where its
        // pixels have the key colour. At 288 pixels wide, it leaves the 32 columns at the right
        // free.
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
    // Last, so that the digits lie over whatever the effects have drawn, and once per composed
    // frame, since each call counts one frame while the overlay is on.
    FpsOverlayStep();
}

} // namespace vunt
