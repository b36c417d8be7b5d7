// A helper of the Wine tests: whether two PNG files hold the same pixels (exit 0), whatever the
// encoders that wrote them; otherwise names the first pixel that differs (exit 1), 2 when
// unreadable.
#include "backends/headless/Png.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png-same A.png B.png\n");
        return 2;
    }
    int widths[2], heights[2];
    std::vector<std::uint8_t> rgb[2];
    for (int i = 0; i < 2; ++i) {
        if (!vunt::ReadPng(argv[i + 1], widths[i], heights[i], rgb[i])) {
            std::fprintf(stderr, "png-same: cannot read %s\n", argv[i + 1]);
            return 2;
        }
    }
    if (widths[0] != widths[1] || heights[0] != heights[1]) {
        std::printf("sizes differ: %dx%d and %dx%d\n", widths[0], heights[0], widths[1],
                    heights[1]);
        return 1;
    }
    for (std::size_t i = 0; i < rgb[0].size(); ++i) {
        if (rgb[0][i] != rgb[1][i]) {
            const std::size_t pixel = i / 3;
            std::printf("pixel (%zu, %zu) differs\n", pixel % static_cast<std::size_t>(widths[0]),
                        pixel / static_cast<std::size_t>(widths[0]));
            return 1;
        }
    }
    return 0;
}
