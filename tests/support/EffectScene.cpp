// The random effects' test scene: built-in pictures, text, reset records.
#include "support/EffectScene.h"

#include "shell_fake_host.h"

#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "effects/Typewriter.h"
#include "pictures/PictureLoad.h"

#include <cstring>

namespace vunt {

void SetUpEffectScene() {
    // Goes first, since the lines below fill records that it puts back to their start values.
    ResetProcessState();
    SetUpDisplay();
    LoadBitmapResource(Display.VuntPictureSurface, 105);
    LoadBitmapResource(Display.FontSurface, 106);
    LoadBitmapResource(Display.BackPictureSurface, 107);
    CreateOffscreenSurface(Display.TextSurface, 320, 240);
    FillSurface(Display.TextSurface.get(), Display.ColorKey);
    const char* lines[] = {"Vunt Screen Saver",        "typing along, line by line,",
                           "with a cursor that moves", "and effects that follow it.",
                           "0123456789 ABCDEFGHIJ",    "the quick brown fox jumps"};
    int row = 0;
    // Lines are 16 pixels apart, from y 0 to y 80 for the sixth, so the cursor's row 5 is the last
    // line and column 20 lies inside its 25 characters.
    for (const char* line : lines)
        DrawGlyphs(Display.TextSurface.get(), 0, 16 * row++, line,
                   static_cast<int>(std::strlen(line)));
    Typewriter.TypeRow = 5;
    Typewriter.TypeColumn = 20;
    Display.HasGammaRamp = true;
    Display.SavedGammaRamp = Display.WorkingGammaRamp = IdentityGammaRamp();
}

void SetOnlyEffect(EffectId id, std::int8_t n) {
    // Clearing first is what makes id the only effect: masks set by an earlier call would
    // otherwise stay.
    EffectRuns.EffectMask.fill(0);
    EffectRuns.EffectMask[EffectIndex(id)] = MakeEffectMask(n);
}

} // namespace vunt
