// A helper of the Wine tests: whether two PNG files hold the same pixels (exit 0), whatever the
// encoders that wrote them; otherwise names the first pixel that differs (exit 1), 2 when
// unreadable.
#include "backends/headless/Png.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: png-same A.png B.png [MAX]\n");
        return 2;
    }
    const int allowed = argc == 4 ? std::atoi(argv[3]) : -1;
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
    std::size_t first = rgb[0].size(), differing = 0;
    int most = 0;
    for (std::size_t i = 0; i < rgb[0].size(); i += 3) {
        int pixelMost = 0;
        for (std::size_t c = i; c < i + 3; ++c)
            pixelMost = std::max(pixelMost, std::abs(rgb[0][c] - rgb[1][c]));
        if (pixelMost == 0) continue;
        if (first == rgb[0].size()) first = i / 3;
        ++differing;
        most = std::max(most, pixelMost);
    }
    if (differing == 0) return 0;
    const std::size_t w = static_cast<std::size_t>(widths[0]);
    std::printf("pixel (%zu, %zu) differs; %zu pixels differ, by at most %d\n", first % w,
                first / w, differing, most);
    return most <= allowed ? 3 : 1;
}
