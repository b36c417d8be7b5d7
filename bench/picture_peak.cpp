// Decodes one picture through a picture plug-in in this process and reports what came back and
// the process's peak memory, for bench/picture-memory.sh.
//
//   picture_peak PLUGIN.spi PICTURE
//
// Prints "result R size WxH peak N KiB" (the DIB's size; the peak is the largest resident set).
#include "vunt/picture_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_peak PLUGIN.spi PICTURE\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto get = reinterpret_cast<VuntGetPictureFunction>(dlsym(library, VUNT_GET_PICTURE_NAME));
    if (get == nullptr) return 1;
    void *info = nullptr, *bits = nullptr;
    const int result = get(argv[2], 0, 0, &info, &bits, nullptr, 0);
    int width = 0, height = 0;
    if (result == VUNT_PICTURE_OK) {
        const auto* header = static_cast<const VuntBitmapInfoHeader*>(info);
        width = header->biWidth;
        height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    }
    std::free(info);
    std::free(bits);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("result %d size %dx%d peak %ld KiB\n", result, width, height, usage.ru_maxrss);
    return result == VUNT_PICTURE_OK ? 0 : 1;
}
