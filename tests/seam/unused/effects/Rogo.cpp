// An effect that reaches up into the composer and includes the run record for nothing: a comment
// that names EffectTestPasses or EffectRuns is no use of them.
#include "effects/Compose.h"
#include "effects/EffectRun.h"

void RogoStep() {
    ComposeFrame();
}
