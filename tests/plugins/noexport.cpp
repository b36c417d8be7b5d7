// Test plug-in that lacks the IsSupported export.
#include "vunt/picture_plugin.h"

extern "C" {

// This is the only function exported here, so the library loads but a lookup of IsSupported finds
// nothing.
__attribute__((visibility("default"))) int GetPicture(const char* fileName, intptr_t offset,
                                                      unsigned int flag, void** info, void** bits,
                                                      VuntProgressFunction progress,
                                                      intptr_t userData) {
    (void)fileName, (void)offset, (void)flag, (void)info, (void)bits, (void)progress;
    (void)userData;
    // Returned without touching info or bits, so a caller gets no block to free.
    return VUNT_PICTURE_UNKNOWN_FORMAT;
}

} // extern "C"
