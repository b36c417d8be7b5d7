// Test plug-in of another user: loading it at all runs its constructor, which leaves the file
// that VUNT_FOREIGN_MARK names, so a test sees that foreign code ran. It accepts no picture.
#include "vunt/picture_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void LeaveMark() {
    const char* mark = std::getenv("VUNT_FOREIGN_MARK");
    if (mark == nullptr) return;
    const int fd = open(mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int IsSupported(const char* fileName,
                                                                  FILE* file) {
    (void)fileName, (void)file;
    return 0;
}
