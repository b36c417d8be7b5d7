// A read-only COM stream over a file handle that someone else owns, for WIC's signature checks.
#pragma once

#include <objidl.h>
#include <windows.h>

namespace vuntwic {

// A new stream (one reference) that reads and seeks through file and never closes it; null when
// there is no memory for it.
IStream* StreamOnHandle(HANDLE file);

} // namespace vuntwic
