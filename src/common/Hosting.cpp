// The hosted-run record.
#include "common/Hosting.h"

namespace vunt {

HostingState Hosting;

void ResetHosting() {
    Hosting = HostingState{};
}

} // namespace vunt
