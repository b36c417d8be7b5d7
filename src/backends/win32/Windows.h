// <windows.h> for the Win32 backend, without the macros that rename the platform's services.
#pragma once

#include <windows.h>

// The platform service Platform::ReplaceFile, not the Win32 function's A/W macro.
#undef ReplaceFile
