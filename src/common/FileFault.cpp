// The unkept-file record: one line for the first, the exit code for all.
#include "common/FileFault.h"

#include "platform/Platform.h"

#include <cstdio>

namespace vunt {
namespace {

bool Unkept = false;

} // namespace

void ReportUnkeptFile(const std::string& what, const std::string& path) {
    if (Unkept) return;
    Unkept = true;
    std::fprintf(stderr, "vunt-screensaver: cannot write %s %s\n", what.c_str(), path.c_str());
    std::fflush(stderr);
    Host().Trace("file", "unkept");
}

bool FilesUnkept() {
    return Unkept;
}

void ResetFileFaults() {
    Unkept = false;
}

int ExitCodeWithFileFaults(int code) {
    return code == 0 && Unkept ? 1 : code;
}

} // namespace vunt
