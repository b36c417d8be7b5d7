// The system services the headless backend sits on: POSIX on Linux, Win32 on Windows.
//
// The headless backend is the same source on both; everything it needs of the system (the file,
// folder, process and lock services, bounded reads, the program folder rule, the polite end)
// comes through the one backend this header picks, under the same names.
#pragma once

#ifdef _WIN32
#include "backends/win32/SafeFiles.h"
#include "backends/win32/Win32Platform.h"
namespace vunt {
using SystemPlatform = Win32Platform;
}
#else
#include "backends/posix/PosixPlatform.h"
#include "backends/posix/SafeFiles.h"
namespace vunt {
using SystemPlatform = PosixPlatform;
}
#endif
