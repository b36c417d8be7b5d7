// POSIX shared-library loading for picture plug-ins.
#include "backends/posix/PosixPlatform.h"

#include <dlfcn.h>

namespace vunt {

void* PosixPlatform::LibraryOpen(const std::string& path) {
    if (path.empty()) return nullptr;
    // A name without a slash would be searched on the library path; plug-ins are files here.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* PosixPlatform::LibrarySymbol(void* library, const char* name) {
    if (library == nullptr) return nullptr;
    return dlsym(library, name);
}

void PosixPlatform::LibraryClose(void* library) {
    if (library != nullptr) dlclose(library);
}

} // namespace vunt
