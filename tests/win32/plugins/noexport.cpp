// Test plug-in DLL that lacks the IsSupported export.
#include "vunt/picture_plugin_win32.h"

extern "C" {

__declspec(dllexport) int WINAPI
    GetPicture(LPCSTR fileName, LONG_PTR offset, unsigned int flag, HLOCAL* info, HLOCAL* bits,
               VuntSpiProgressFunction progress, LONG_PTR userData) {
    (void)fileName, (void)offset, (void)flag, (void)info, (void)bits, (void)progress;
    (void)userData;
    return VUNT_PICTURE_UNKNOWN_FORMAT;
}

} // extern "C"
