// A silent error handler for the ALSA library, installed through dlopen so the build needs no
// ALSA headers.
#include "backends/sdl/AlsaQuiet.h"

#include <dlfcn.h>

namespace vunt {

namespace {

extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

} // namespace

void QuietAlsaMessages() {
    static bool done = false;
    if (done) return;
    done = true;
    // Kept open for the process's life: SDL's own dlopen of the library shares this handle.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(IgnoreAlsaMessage);
}

} // namespace vunt
