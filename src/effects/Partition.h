// The tile partition effects Partition, TPartition, Partition2 and TPartition2: their record and
// PartitionStep.
#pragma once

#include <cstdint>

namespace vunt {

// The four effects' state. The explode fields serve Partition and Partition2, the rotate fields
// TPartition and TPartition2; PartitionBusy keeps the four apart. Lifetime: the whole process;
// zero at start, never reset by a phase change.
struct PartitionState {
    bool PartitionActive = false;
    bool TPartitionActive = false;
    bool Partition2Active = false;
    bool TPartition2Active = false;
    std::uint8_t explodePhase = 0; // +4 per frame
    std::uint8_t explodeEnd = 0;   // 128 or 252
    std::uint8_t rotatePhase = 0;  // +2 per frame
    std::uint8_t rotateEnd = 0;    // 128 or 252
    std::uint8_t rotateShift = 0;  // 5 to 8
};
extern PartitionState Partitions;
void ResetPartition();

// Runs or tests Partition, TPartition, Partition2, TPartition2, in that order.
void PartitionStep();

} // namespace vunt
