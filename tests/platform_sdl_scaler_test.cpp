// The nearest-neighbour scaler of the desktop backend and its black bars.
#include "backends/sdl/Scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace vunt {
namespace {

// A 2 x 2 RGB frame of the pixels 1, 2 / 3, 4 (in red, green and blue alike).
std::vector<std::uint8_t> TinyFrame() {
    return {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
}

TEST(SdlScaler, EachScreenPixelShowsItsNearestFramePixel) {
    struct Case {
        int w, h;
        SDL_Rect target;
        std::vector<std::uint32_t> expected; // one byte per pixel: red, green and blue equal
    };
    const Case cases[] = {
        {4, 4, {0, 0, 4, 4}, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
        {3, 3, {0, 0, 3, 3}, {1, 1, 2, 1, 1, 2, 3, 3, 4}},
        {5, 2, {1, 0, 3, 2}, {9, 1, 1, 2, 9, 9, 3, 3, 4, 9}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> screen(static_cast<std::size_t>(c.w * c.h), 0x090909);
        ScaleNearest(TinyFrame().data(), 2, 2, screen.data(), c.w, c.target, ScreenFormat{});
        for (std::size_t i = 0; i < screen.size(); ++i)
            EXPECT_EQ(screen[i], c.expected[i] * 0x010101u) << c.w << "x" << c.h << " at " << i;
    }
}

TEST(SdlScaler, ChannelsGoWhereTheScreenWantsThem) {
    const std::uint8_t rgb[] = {0x11, 0x22, 0x33};
    std::uint32_t pixel = 0;
    ScaleNearest(rgb, 1, 1, &pixel, 1, {0, 0, 1, 1}, ScreenFormat{0, 8, 16});
    EXPECT_EQ(pixel, 0x332211u);
}

TEST(SdlScaler, BarsAroundTheFrameTurnBlack) {
    std::vector<std::uint32_t> screen(5 * 3, 7);
    ClearOutside(screen.data(), 5, 5, 3, {1, 1, 3, 1});
    const std::vector<std::uint32_t> expected = {0, 0, 0, 0, 0, 0, 7, 7, 7, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(screen, expected);
}

} // namespace
} // namespace vunt
