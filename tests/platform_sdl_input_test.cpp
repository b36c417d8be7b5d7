// The desktop backend's translation of keys and the placement of the frame on the screen.
#include "backends/sdl/Keys.h"
#include "backends/sdl/Monitors.h"
#include "backends/sdl/SdlPlatform.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

// Checks the parts of the desktop backend that take all their input as arguments and so need no
// display: turning SDL key and text events into messages, fitting the frame on a screen, and
// laying out the show over several monitors. Events are built by hand with the unused fields left
// zero. The translators append to the vector they are given, so a test can feed several events
// into one vector and check the number and order of messages. The other tests run tables of cases.
SDL_KeyboardEvent Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = 0) {
    SDL_KeyboardEvent key{};
    key.type = type;
    key.keysym.sym = sym;
    key.keysym.scancode = scancode;
    key.keysym.mod = mod;
    return key;
}

TEST(SdlKeys, VirtualKeyCodes) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        std::uint32_t vk;
    };
    // A letter or digit goes by the character the layout gives, so Q on the scancode of A is 0x51.
    // The character 0xE9 has no code here, so the key's position decides and gives the 2 key's
    // 0x32. Keys such as AUDIOREWIND end as 0xFF, while a wholly unknown key is 0.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0x41},
        {SDLK_n, SDL_SCANCODE_N, 0x4E},
        {SDLK_z, SDL_SCANCODE_Z, 0x5A},
        {SDLK_q, SDL_SCANCODE_A, 0x51},
        {SDLK_0, SDL_SCANCODE_0, 0x30},
        {SDLK_9, SDL_SCANCODE_9, 0x39},
        {0xE9, SDL_SCANCODE_2, 0x32},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
        {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0x12},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0x10},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0x11},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0x09},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 0x65},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
        {SDLK_KP_EQUALS, SDL_SCANCODE_KP_EQUALS, 0x92},
        {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0xB3},
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0xAF},
        {SDLK_AUDIOREWIND, SDL_SCANCODE_AUDIOREWIND, 0xFF},
        {SDLK_MODE, SDL_SCANCODE_MODE, 0xFF},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.sym, c.scancode), c.vk) << "key " << c.sym;
}

TEST(SdlKeys, KeyEventsBecomeMessages) {
    std::vector<Message> out;
    TranslateKeyEvent(Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), out);
    TranslateKeyEvent(Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), out);
    TranslateKeyEvent(Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN), out);
    TranslateKeyEvent(Key(SDL_KEYDOWN, SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_LCTRL | KMOD_LALT),
                      out);
    // Four events give five messages, because Return adds a Char to its KeyDown. The letter gives
    // no Char here; typed text comes through TranslateTextEvent.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].type, MessageType::KeyDown);
    EXPECT_EQ(out[0].code, 0x41u);
    EXPECT_EQ(out[1].type, MessageType::KeyUp);
    EXPECT_EQ(out[2].type, MessageType::KeyDown);
    EXPECT_EQ(out[3].type, MessageType::Char);
    EXPECT_EQ(out[3].code, 0x0Du);
    EXPECT_EQ(out[4].code, 0x2Eu);
}

TEST(SdlKeys, SystemKeysNeverReachTheSaver) {
    std::vector<Message> out;
    // Alt itself, a key with either Alt held, and F10 without a modifier give nothing, and neither
    // does the release. Ctrl held along with Alt lifts this: the Delete of the test above gets
    // through.
    TranslateKeyEvent(Key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), out);
    TranslateKeyEvent(Key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), out);
    TranslateKeyEvent(Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_RALT), out);
    TranslateKeyEvent(Key(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10), out);
    TranslateKeyEvent(Key(SDL_KEYUP, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), out);
    EXPECT_TRUE(out.empty());
}

TEST(SdlKeys, TypedTextBecomesOneCharPerByte) {
    SDL_TextInputEvent text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text, sizeof text.text, "a\xC3\xA9");
    std::vector<Message> out;
    TranslateTextEvent(text, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].code, static_cast<std::uint32_t>('a'));
    // The two bytes are one character in UTF-8 but two messages. Each must be widened as unsigned,
    // or a signed char would turn 0xC3 into 0xFFFFFFC3.
    EXPECT_EQ(out[1].code, 0xC3u);
    EXPECT_EQ(out[2].code, 0xA9u);
}

TEST(SdlPresent, FrameFitsWithSquarePixelsAndBlackBars) {
    struct Case {
        int w, h;
        SDL_Rect expected;
    };
    // The tighter side sets the scale, sizes and offsets round down, and the rest is split between
    // two bars. For 2560 x 1600 the width is 1600 * 320 / 240 = 2133 and the offset (2560 - 2133)
    // / 2 = 213. A screen with no width gives an empty rectangle.
    const Case cases[] = {
        {320, 240, {0, 0, 320, 240}},       {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}}, {1280, 1024, {0, 32, 1280, 960}},
        {3840, 2160, {480, 0, 2880, 2160}}, {1366, 768, {171, 0, 1024, 768}},
        {2560, 1600, {213, 0, 2133, 1600}}, {0, 768, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SDL_Rect r = FitFrame(c.w, c.h, 320, 240);
        EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.expected.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.expected.h) << c.w << "x" << c.h;
    }
}

TEST(SdlMonitors, TheShowUnderThePointerBlackOnEveryOtherDisplay) {
    struct Case {
        const char* name;
        std::vector<SDL_Rect> displays;
        SDL_Point pointer;
        int show;
        std::vector<int> blacks;
    };
    const SDL_Rect left{0, 0, 1920, 1080}, right{1920, 0, 2560, 1440};
    // The show goes to the display that holds the pointer, or to index 0 when none does: (1000,
    // 1300) is below the left display, which ends at 1080, and left of the right one, which starts
    // at 1920. A display that overlaps the show gets no black window, since that would hide part
    // of the show.
    const Case cases[] = {
        {"one display", {left}, {10, 10}, 0, {}},
        {"pointer on the first of two", {left, right}, {100, 100}, 0, {1}},
        {"pointer on the second of two", {left, right}, {2000, 1200}, 1, {0}},
        {"pointer on none: the first", {left, right}, {1000, 1300}, 0, {1}},
        {"left of the primary", {{0, 0, 1280, 1024}, {-1280, 0, 1280, 1024}}, {-5, 5}, 1, {0}},
        {"three in a row", {left, right, {4480, 0, 1920, 1080}}, {4500, 10}, 2, {0, 1}},
        {"a mirror of the show gets none", {left, left, right}, {10, 10}, 0, {2}},
        {"an overlapping one gets none", {left, {1000, 0, 1920, 1080}}, {10, 10}, 0, {}},
        {"two mirrors elsewhere get one", {left, right, right}, {10, 10}, 0, {1}},
        {"stacked", {left, {0, 1080, 1920, 1080}}, {10, 1500}, 1, {0}},
        {"no displays", {}, {0, 0}, 0, {}},
    };
    for (const Case& c : cases) {
        const MonitorLayout layout = LayOutMonitors(c.displays, c.pointer);
        EXPECT_EQ(layout.show, c.show) << c.name;
        EXPECT_EQ(layout.blacks, c.blacks) << c.name;
    }
}

} // namespace
} // namespace vunt
