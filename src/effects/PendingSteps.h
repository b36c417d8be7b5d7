// Frame steps that ComposeFrame calls and that draw nothing yet; each moves to its own file.
#pragma once

namespace vunt {

void PartitionStep();
void GuruguruStep();
void ExpansionStep();
void WindowRotationStep();
void SubWindowStep();
void RogoStep();
void SpreadStep();
void MotyapStep();

} // namespace vunt
