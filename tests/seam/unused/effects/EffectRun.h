// The effects' run record of the fixture tree.
#pragma once

struct EffectRunState {
    bool PartitionBusy = false;
};
extern EffectRunState EffectRuns;
bool EffectTestPasses(int id);
