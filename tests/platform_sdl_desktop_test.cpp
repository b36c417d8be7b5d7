// The desktop backend on an X display: snapshot, window, presented pixels, input messages.
// It paints the root window and types keys, so it runs only on the private Xvfb that
// tests/xvfb_platform.test.sh starts (which sets VUNT_TEST_XVFB).
#include "backends/sdl/SdlPlatform.h"
#include "backends/sdl/X11Desktop.h"
#include "display/Display.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace vunt {
namespace {

class SdlDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || name[0] == '\0' || std::getenv("VUNT_TEST_XVFB") == nullptr)
            GTEST_SKIP() << "runs on the private Xvfb of tests/xvfb_platform.test.sh only";
        painter = XOpenDisplay(nullptr);
        ASSERT_NE(painter, nullptr);
    }
    void TearDown() override {
        if (painter != nullptr) XCloseDisplay(painter);
    }
    // Paints the root window one colour, as a desktop background would be; the connection stays
    // open so that a server reset cannot undo it.
    void PaintRoot(unsigned long rgb) {
        const Window root = DefaultRootWindow(painter);
        XSetWindowBackground(painter, root, rgb);
        XClearWindow(painter, root);
        XSync(painter, False);
    }
    // Pumps messages for a moment, keeping those that arrive.
    std::vector<Message> Pump(int ms) {
        std::vector<Message> got;
        for (int i = 0; i < ms / 10; ++i) {
            Message m{};
            while (platform.PollMessage(m)) got.push_back(m);
            SDL_Delay(10);
        }
        return got;
    }
    // The root window's pixel at (x, y), as RGB packed in 24 bits.
    static std::uint32_t RootPixel(int x, int y) {
        DesktopImage image;
        if (!ReadRootWindow(x, y, 1, 1, image)) return 0xFFFFFFFFu;
        return (image.rgb[0] << 16) | (image.rgb[1] << 8) | image.rgb[2];
    }
    ::Display* painter = nullptr;
    SdlPlatform platform;
};

TEST_F(SdlDesktop, SnapshotIsTheDesktopBeforeTheWindow) {
    PaintRoot(0x2040C0);
    ASSERT_TRUE(platform.OpenWindow());
    DesktopImage image;
    ASSERT_TRUE(platform.DesktopSnapshot(image));
    EXPECT_EQ(image.width, platform.ScreenWidth());
    EXPECT_EQ(image.height, platform.ScreenHeight());
    const std::size_t mid = (static_cast<std::size_t>(image.height / 2) * image.width +
                             static_cast<std::size_t>(image.width / 2)) *
                            3;
    EXPECT_EQ(image.rgb[mid], 0x20);
    EXPECT_EQ(image.rgb[mid + 1], 0x40);
    EXPECT_EQ(image.rgb[mid + 2], 0xC0);
}

// A 320 x 240 frame: red on the left half, blue on the right, a white top-left pixel.
Surface TestFrame() {
    Surface frame;
    frame.width = 320;
    frame.height = 240;
    frame.pitch = 320;
    frame.pixels.assign(320 * 240, 0);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) frame.At(x, y) = x < 160 ? 0xF800 : 0x001F;
    frame.At(0, 0) = 0xFFFF;
    return frame;
}

TEST_F(SdlDesktop, FramesFillTheScreenWithSquarePixelsAndBlackBars) {
    PaintRoot(0x00FF00);
    ASSERT_TRUE(platform.OpenWindow());
    platform.ShowWindow();
    platform.HideCursor();
    const Surface frame = TestFrame();
    const SDL_Rect r = FitFrame(platform.ScreenWidth(), platform.ScreenHeight(), 320, 240);
    for (int i = 0; i < 100 && RootPixel(r.x + r.w / 4, r.y + r.h / 2) != 0xFF0000; ++i) {
        platform.Present(frame, nullptr);
        Pump(20);
    }
    EXPECT_EQ(RootPixel(r.x + r.w / 4, r.y + r.h / 2), 0xFF0000u);
    EXPECT_EQ(RootPixel(r.x + 3 * r.w / 4, r.y + r.h / 2), 0x0000FFu);
    EXPECT_EQ(RootPixel(r.x, r.y), 0xFFFFFFu);
    EXPECT_EQ(RootPixel(r.x + r.w * 2 / 320 + 1, r.y + r.h * 2 / 240 + 1), 0xFF0000u);
    if (r.x > 0) {
        EXPECT_EQ(RootPixel(r.x - 1, r.y + r.h / 2), 0u);
    }
    if (r.y > 0) {
        EXPECT_EQ(RootPixel(r.x + r.w / 2, r.y - 1), 0u);
    }

    GammaRamp dark = IdentityGammaRamp();
    dark.red.fill(0);
    platform.Present(frame, &dark);
    Pump(50);
    EXPECT_EQ(RootPixel(r.x + r.w / 4, r.y + r.h / 2), 0u);
    platform.MonitorLowPower();
}

TEST_F(SdlDesktop, KeysAndMouseArriveAsMessages) {
    ASSERT_TRUE(platform.OpenWindow());
    platform.ShowWindow();
    Pump(300);
    ASSERT_EQ(std::system("xdotool key a Return; xdotool mousemove 10 10 mousemove 20 20 click 1"),
              0);
    const std::vector<Message> got = Pump(500);
    std::string seen;
    for (const Message& m : got) {
        if (m.type == MessageType::KeyDown) seen += "down:" + std::to_string(m.code) + " ";
        if (m.type == MessageType::KeyUp) seen += "up:" + std::to_string(m.code) + " ";
        if (m.type == MessageType::Char) seen += "char:" + std::to_string(m.code) + " ";
        if (m.type == MessageType::LeftButton) seen += "left ";
        if (m.type == MessageType::MouseMove && seen.find("move") == std::string::npos)
            seen += "move ";
        if (m.type == MessageType::Deactivate) seen += "deactivate ";
    }
    EXPECT_EQ(seen, "down:65 char:97 up:65 down:13 char:13 up:13 move left ");
}

} // namespace
} // namespace vunt
