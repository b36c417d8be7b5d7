// The process-wide choice of backend behind Host().
#include "platform/Platform.h"

namespace vunt {

namespace {
Platform DefaultPlatform;
Platform* Current = &DefaultPlatform;
} // namespace

Platform& Host() {
    return *Current;
}
void SetHost(Platform* platform) {
    Current = platform != nullptr ? platform : &DefaultPlatform;
}

} // namespace vunt
