// The desktop backend on an X display: snapshot, window, presented pixels, input messages.
// It paints the root window and types keys, so it runs only on the private Xvfb that
// tests/xvfb_platform.test.sh starts (which sets VUNT_TEST_XVFB).
#include "backends/sdl/SdlPlatform.h"
#include "backends/sdl/X11Desktop.h"
#include "display/Display.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

namespace vunt {
namespace {

// The test plays the rest of the desktop through painter, an X connection separate from the
// platform's, so the platform is not told what is drawn there. A skipped test leaves painter null,
// hence the check in TearDown.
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
        // Setting the background repaints nothing; XClearWindow does that. XSync waits until the
        // server has done both, so a read over another connection sees the new colour.
        XSetWindowBackground(painter, root, rgb);
        XClearWindow(painter, root);
        XSync(painter, False);
    }
    // Pumps messages for a moment, keeping those that arrive.
    std::vector<Message> Pump(int ms) {
        std::vector<Message> got;
        // Empties the queue once every 10 ms: Pump(50) makes five rounds, and less than 10 ms
        // makes none.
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
        // A failed read gives a value above 24 bits, which equals no colour, so it cannot pass for
        // an expected pixel.
        if (!ReadRootWindow(x, y, 1, 1, image)) return 0xFFFFFFFFu;
        return (image.rgb[0] << 16) | (image.rgb[1] << 8) | image.rgb[2];
    }
    ::Display* painter = nullptr;
    SdlPlatform platform;
};

TEST_F(SdlDesktop, SnapshotIsTheDesktopBeforeTheWindow) {
    // Painted before OpenWindow, since the snapshot has to show what was there before the window.
    // The three channels differ, so a swapped pair would be noticed.
    PaintRoot(0x2040C0);
    ASSERT_TRUE(platform.OpenWindow());
    DesktopImage image;
    ASSERT_TRUE(platform.DesktopSnapshot(image));
    // The whole monitor: the start-up keeps the part the 4:3 show covers.
    EXPECT_EQ(image.width, platform.ScreenWidth());
    EXPECT_EQ(image.height, platform.ScreenHeight());
    // Three bytes a pixel, row by row: on 640 x 480 the middle starts at (240 * 640 + 320) * 3 =
    // 461760.
    const std::size_t mid = (static_cast<std::size_t>(image.height / 2) * image.width +
                             static_cast<std::size_t>(image.width / 2)) *
                            3;
    EXPECT_EQ(image.rgb[mid], 0x20);
    EXPECT_EQ(image.rgb[mid + 1], 0x40);
    EXPECT_EQ(image.rgb[mid + 2], 0xC0);
}

// Each layout an X server hands out is read from the image's memory as XGetPixel reads it.
TEST(SdlDesktopImage, EveryPixelLayoutReadsAsXGetPixelReadsIt) {
    struct Case {
        int bits, byteOrder;
        unsigned long red, green, blue;
    } cases[] = {
        {32, LSBFirst, 0xFF0000, 0x00FF00, 0x0000FF},
        {32, MSBFirst, 0xFF0000, 0x00FF00, 0x0000FF},
        {32, LSBFirst, 0x3FF00000, 0x000FFC00, 0x000003FF},
        {24, LSBFirst, 0xFF0000, 0xFF00, 0xFF},
        {24, MSBFirst, 0x0000FF, 0x00FF00, 0xFF0000},
        {16, LSBFirst, 0xF800, 0x07E0, 0x001F},
        {16, MSBFirst, 0x7C00, 0x03E0, 0x001F},
    };
    for (const Case& c : cases) {
        // Three spare bytes end each row: at 24 bits, 13 pixels take 39 bytes and the row 42. A
        // reader that took rows as packed would drift from the second row on, and the odd row
        // lengths put rows at unaligned addresses.
        const int width = 13, height = 5, bytesPerLine = width * c.bits / 8 + 3;
        std::vector<char> data(static_cast<std::size_t>(bytesPerLine) * height);
        // 97 is odd, so the byte values repeat only after 256 bytes, and a wrong offset or byte
        // order changes the result.
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 97 + 13);
        XImage image{};
        image.width = width;
        image.height = height;
        image.format = ZPixmap;
        image.data = data.data();
        image.byte_order = c.byteOrder;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = c.byteOrder;
        image.bitmap_pad = 8;
        image.depth = c.bits == 32 && c.red > 0xFFFFFF ? 30 : (c.bits == 16 ? 16 : 24);
        image.bytes_per_line = bytesPerLine;
        image.bits_per_pixel = c.bits;
        image.red_mask = c.red;
        image.green_mask = c.green;
        image.blue_mask = c.blue;
        // XInitImage installs the functions that XGetPixel calls, chosen by the fields above, so
        // they must be filled in first.
        ASSERT_TRUE(XInitImage(&image));
        DesktopImage out;
        ImageToRgb(&image, out);
        ASSERT_EQ(out.rgb.size(), static_cast<std::size_t>(width * height * 3));
        // Moves the channel down to bit 0 and scales its largest value to 255, rounding down: 16
        // of 31 gives 16 * 255 / 31 = 131. The mask must not be 0, or the search for its lowest
        // bit would find no end.
        auto byte = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (((mask >> shift) & 1u) == 0) ++shift;
            return static_cast<int>(((pixel & mask) >> shift) * 255u / (mask >> shift));
        };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(&image, x, y);
                const std::uint8_t* got = &out.rgb[static_cast<std::size_t>(y * width + x) * 3];
                ASSERT_EQ(got[0], byte(pixel, c.red)) << c.bits << " bits, at " << x << "," << y;
                ASSERT_EQ(got[1], byte(pixel, c.green)) << c.bits << " bits, at " << x << "," << y;
                ASSERT_EQ(got[2], byte(pixel, c.blue)) << c.bits << " bits, at " << x << "," << y;
            }
        }
    }
}

// A 320 x 240 frame: red on the left half, blue on the right, a white top-left pixel.
Surface TestFrame() {
    Surface frame;
    frame.width = 320;
    frame.height = 240;
    frame.pitch = 320;
    frame.pixels.assign(320 * 240, 0);
    // The colours are 16 bits, 5-6-5: 0xF800 is full red and 0x001F full blue, read back from the
    // screen as 0xFF0000 and 0x0000FF.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) frame.At(x, y) = x < 160 ? 0xF800 : 0x001F;
    frame.At(0, 0) = 0xFFFF;
    return frame;
}

TEST_F(SdlDesktop, FramesFillTheScreenWithSquarePixelsAndBlackBars) {
    // A green root shows up in any bar the window leaves unpainted, where a black one would hide
    // it.
    PaintRoot(0x00FF00);
    ASSERT_TRUE(platform.OpenWindow());
    platform.ShowWindow();
    platform.HideCursor();
    const Surface frame = TestFrame();
    const SDL_Rect r = FitFrame(platform.ScreenWidth(), platform.ScreenHeight(), 320, 240);
    // The window appears on the screen some time after ShowWindow returns, so the frame is
    // presented again until its red half is seen, at most 100 times.
    for (int i = 0; i < 100 && RootPixel(r.x + r.w / 4, r.y + r.h / 2) != 0xFF0000; ++i) {
        platform.Present(frame, nullptr);
        Pump(20);
    }
    EXPECT_EQ(RootPixel(r.x + r.w / 4, r.y + r.h / 2), 0xFF0000u);
    EXPECT_EQ(RootPixel(r.x + 3 * r.w / 4, r.y + r.h / 2), 0x0000FFu);
    EXPECT_EQ(RootPixel(r.x, r.y), 0xFFFFFFu);
    // Just inside the frame's pixel (2, 2): if r.w is 640, x is 640 * 2 / 320 + 1 = 5, and 5 / 2
    // gives column 2. The white corner must not spread that far.
    EXPECT_EQ(RootPixel(r.x + r.w * 2 / 320 + 1, r.y + r.h * 2 / 240 + 1), 0xFF0000u);
    // There are bars at the sides, above and below, or none, depending on the screen's shape.
    if (r.x > 0) {
        EXPECT_EQ(RootPixel(r.x - 1, r.y + r.h / 2), 0u);
    }
    if (r.y > 0) {
        EXPECT_EQ(RootPixel(r.x + r.w / 2, r.y - 1), 0u);
    }

    // The frame stays the same and only the ramp changes: with all red levels at 0, the red half
    // must turn black.
    GammaRamp dark = IdentityGammaRamp();
    dark.red.fill(0);
    platform.Present(frame, &dark);
    Pump(50);
    EXPECT_EQ(RootPixel(r.x + r.w / 4, r.y + r.h / 2), 0u);
    platform.MonitorLowPower();
}

// The show's window: the topmost mapped child of the root.
Window TopWindow(::Display* display) {
    Window root = 0, parent = 0, *children = nullptr, top = 0;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    // XQueryTree lists children from the bottom up, so the last viewable one is on top. The result
    // is 0 if there is none.
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
            top = children[i];
    }
    if (children != nullptr) XFree(children);
    return top;
}

TEST_F(SdlDesktop, OnlyWhatChangedIsSentAndAnExposedWindowIsSentWhole) {
    ASSERT_TRUE(platform.OpenWindow());
    const char* way = std::getenv("VUNT_PRESENT");
    EXPECT_STREQ(platform.PresentationName(), way != nullptr ? way : "shm");
    platform.ShowWindow();
    platform.HideCursor();
    Surface frame = TestFrame();
    const SDL_Rect r = FitFrame(platform.ScreenWidth(), platform.ScreenHeight(), 320, 240);
    const int leftX = r.x + r.w / 8, rightX = r.x + r.w * 7 / 8, midY = r.y + r.h / 2;
    for (int i = 0; i < 100 && RootPixel(leftX, midY) != 0xFF0000; ++i) {
        platform.Present(frame, nullptr);
        Pump(20);
    }
    ASSERT_EQ(RootPixel(leftX, midY), 0xFF0000u);
    // An exposure still waiting would have the whole frame sent later and wipe out the patches
    // painted below.
    for (int i = 0; i < 3; ++i) { // the exposures of the window's mapping are answered
        Pump(50);
        platform.Present(frame, nullptr);
    }
    // Green patches painted on the window behind the saver's back stay while the frame stays.
    const Window shown = TopWindow(painter);
    ASSERT_NE(shown, 0u);
    GC gc = XCreateGC(painter, shown, 0, nullptr);
    XSetForeground(painter, gc, 0x00FF00);
    // Another client's drawing raises no Expose event, so the platform cannot learn of the
    // patches. They vanish only where it sends pixels again.
    XFillRectangle(painter, shown, gc, leftX - 5, midY - 5, 10, 10);
    XFillRectangle(painter, shown, gc, rightX - 5, midY - 5, 10, 10);
    XFreeGC(painter, gc);
    XSync(painter, False);
    platform.Present(frame, nullptr);
    Pump(50);
    EXPECT_EQ(RootPixel(leftX, midY), 0x00FF00u) << "an unchanged frame was sent";
    // A changed pixel on the right is sent, the left patch stays.
    for (int y = 100; y < 140; ++y)
        for (int x = 280; x < 320; ++x) frame.At(x, y) = 0xFFE0;
    // The changed block covers columns 280 to 319 and rows 100 to 139. The right sample point lies
    // at 320 * 7 / 8 = 280 and 240 / 2 = 120, inside it; the left one, at column 40, is well
    // outside.
    platform.Present(frame, nullptr);
    Pump(50);
    EXPECT_EQ(RootPixel(rightX, midY), 0xFFFF00u);
    EXPECT_EQ(RootPixel(leftX, midY), 0x00FF00u) << "an unchanged part was sent";
    // A window over the show and away again: the show is sent whole.
    XSetWindowAttributes cover{};
    // Keeps a window manager from placing or framing the cover, so it lies over the whole screen.
    cover.override_redirect = True;
    cover.background_pixel = 0x808080;
    const Window over = XCreateWindow(
        painter, DefaultRootWindow(painter), 0, 0, static_cast<unsigned>(platform.ScreenWidth()),
        static_cast<unsigned>(platform.ScreenHeight()), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWOverrideRedirect | CWBackPixel, &cover);
    XMapRaised(painter, over);
    XSync(painter, False);
    Pump(50);
    XDestroyWindow(painter, over);
    XSync(painter, False);
    // Pump comes before Present here, so that the exposure has been read from the queue by the
    // time the frame is presented.
    for (int i = 0; i < 50 && RootPixel(leftX, midY) != 0xFF0000; ++i) {
        Pump(20);
        platform.Present(frame, nullptr);
    }
    // Red in place of the green patch shows that unchanged parts were sent as well.
    EXPECT_EQ(RootPixel(leftX, midY), 0xFF0000u);
    EXPECT_EQ(RootPixel(rightX, midY), 0xFFFF00u);
    EXPECT_EQ(RootPixel(r.x, r.y), 0xFFFFFFu);
    if (r.x > 0) {
        EXPECT_EQ(RootPixel(r.x - 1, midY), 0u) << "the bars";
    }
}

TEST_F(SdlDesktop, KeysAndMouseArriveAsMessages) {
    ASSERT_TRUE(platform.OpenWindow());
    platform.ShowWindow();
    // Gives the window time to be shown and take the focus, and drops the messages of the start,
    // which would otherwise end up in the exact text compared below.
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
        // Noted once only, as the number of motion events for the two moves can vary.
        if (m.type == MessageType::MouseMove && seen.find("move") == std::string::npos)
            seen += "move ";
        if (m.type == MessageType::Deactivate) seen += "deactivate ";
    }
    // KeyDown and KeyUp carry a key code, the same for a and A (65), while Char carries the
    // character typed (97 for a). Return is 13 in both. A stray Deactivate would also break the
    // match.
    EXPECT_EQ(seen, "down:65 char:97 up:65 down:13 char:13 up:13 move left ");
}

} // namespace
} // namespace vunt
