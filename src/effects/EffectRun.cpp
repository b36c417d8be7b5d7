// The random effects' shared trigger test, start and end trace events and screen copies.
#include "effects/EffectRun.h"

#include "display/Blit.h"
#include "display/Display.h"
#include "effects/Compose.h"
#include "platform/Platform.h"

#include <string>

namespace vunt {

// Gives the random effects a common trigger test, trace events and screen copies. A distorting
// effect has to call CopyScreen before ShowTitlePicture, because the first reads the back buffer
// and the second draws over it.
bool EffectTestPasses(EffectId id) {
    return EffectTriggered(Compose.EffectMask[EffectIndex(id)]);
}

void TraceEffectStart(EffectId id) {
    Host().Trace("effect", std::string(EffectName(id)) + "+");
}

void TraceEffectEnd(EffectId id) {
    Host().Trace("effect", std::string(EffectName(id)) + "-");
}

void CopyScreen() {
    BlitFast(Display.WorkSurface.get(), 0, 0, 320, 240, Display.BackBuffer.get(), 0, 0, CopyAll);
}

void ShowTitlePicture(bool onBlack) {
    Surface* back = Display.BackBuffer.get();
    // The picture is copied keyed, so without this fill the frame would show through its
    // key-coloured pixels.
    if (onBlack) FillSurface(back, 0);
    BlitFast(back, 0, 0, 320, 240, Display.VuntPictureSurface.get(), 0, 0, CopyKeyed);
}

} // namespace vunt
