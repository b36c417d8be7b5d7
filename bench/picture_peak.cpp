// Decodes one picture through a picture plug-in in this process and reports what came back and
// the process's peak memory, for bench/picture-memory.sh.
//
//   picture_peak PLUGIN.spi PICTURE
//
// Prints "result R size WxH peak N KiB" (the DIB's size; the peak is the largest resident set),
// and for a refused picture the plug-in's reason when it gives one.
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
    auto refusal =
        reinterpret_cast<VuntPictureRefusalFunction>(dlsym(library, VUNT_PICTURE_REFUSAL_NAME));
    const char* why = refusal != nullptr && result != VUNT_PICTURE_OK ? refusal() : "";
    std::printf("result %d size %dx%d peak %ld KiB%s%s\n", result, width, height, usage.ru_maxrss,
                *why != 0 ? ": " : "", why);
    return result == VUNT_PICTURE_OK ? 0 : 1;
}
