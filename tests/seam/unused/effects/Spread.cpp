// An effect whose includes are all used and below it: nothing to report.
#include "effects/EffectRun.h"

void SpreadStep() {
    if (EffectRuns.PartitionBusy) return;
}
