// The frame steps still to come, one empty line each.
#include "effects/PendingSteps.h"

namespace vunt {

void BackgroundChangeStep() {}

} // namespace vunt
