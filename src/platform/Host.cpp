// The process-wide choice of backend behind Host().
#include "platform/NullPlatform.h"

namespace vunt {

namespace {
NullPlatform DefaultPlatform;
Platform* Current = &DefaultPlatform;
} // namespace

Platform& Host() {
    return *Current;
}
void SetHost(Platform* platform) {
    Current = platform != nullptr ? platform : &DefaultPlatform;
}

} // namespace vunt
