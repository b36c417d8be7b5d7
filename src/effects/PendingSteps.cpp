// The frame steps still to come, one empty line each.
#include "effects/PendingSteps.h"

namespace vunt {

void PartitionStep() {}
void GuruguruStep() {}
void ExpansionStep() {}
void WindowRotationStep() {}
void SubWindowStep() {}
void RogoStep() {}
void SpreadStep() {}
void MotyapStep() {}

} // namespace vunt
