// One reset of every process-wide record, back to its program-start value.
#pragma once

namespace vunt {

// Every record of every layer, listed in ProcessState.cpp; a new record adds its reset there.
void ResetProcessState();

} // namespace vunt
