// The translation of SDL key codes to Windows virtual-key codes and of key events to messages.
#include "backends/sdl/Keys.h"

namespace vunt {

namespace {

// Turns SDL key and text events into window messages carrying Windows virtual-key codes, appending
// to the caller's vector and keeping no state between events. A key event is first tested for
// being a system key and dropped if so; otherwise its code is looked up and a KeyDown or KeyUp is
// appended. The lookup tries the layout's letters and digits, then key positions, then the
// function keys, and last the table below. Typed characters come by a separate path, from text
// events, except for the four control characters that a key press itself supplies.
struct KeyPair {
    SDL_Scancode scancode;
    std::uint32_t vk;
};

// Keys named by position; letters and digits are taken from the layout's key code instead.
constexpr KeyPair kScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08},
    {SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_RETURN, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_LSHIFT, 0x10},
    {SDL_SCANCODE_RSHIFT, 0x10},
    {SDL_SCANCODE_LCTRL, 0x11},
    {SDL_SCANCODE_RCTRL, 0x11},
    {SDL_SCANCODE_LALT, 0x12},
    {SDL_SCANCODE_RALT, 0x12},
    {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_SPACE, 0x20},
    {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_KP_0, 0x60},
    {SDL_SCANCODE_KP_1, 0x61},
    {SDL_SCANCODE_KP_2, 0x62},
    {SDL_SCANCODE_KP_3, 0x63},
    {SDL_SCANCODE_KP_4, 0x64},
    {SDL_SCANCODE_KP_5, 0x65},
    {SDL_SCANCODE_KP_6, 0x66},
    {SDL_SCANCODE_KP_7, 0x67},
    {SDL_SCANCODE_KP_8, 0x68},
    {SDL_SCANCODE_KP_9, 0x69},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_KP_EQUALS, 0x92},
    {SDL_SCANCODE_KP_COMMA, 0x6C},
    {SDL_SCANCODE_SLEEP, 0x5F},
    {SDL_SCANCODE_AC_BACK, 0xA6},
    {SDL_SCANCODE_AC_FORWARD, 0xA7},
    {SDL_SCANCODE_AC_REFRESH, 0xA8},
    {SDL_SCANCODE_AC_STOP, 0xA9},
    {SDL_SCANCODE_AC_SEARCH, 0xAA},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xAB},
    {SDL_SCANCODE_AC_HOME, 0xAC},
    {SDL_SCANCODE_AUDIOMUTE, 0xAD},
    {SDL_SCANCODE_MUTE, 0xAD},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xAF},
    {SDL_SCANCODE_AUDIONEXT, 0xB0},
    {SDL_SCANCODE_AUDIOPREV, 0xB1},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3},
    {SDL_SCANCODE_MAIL, 0xB4},
    {SDL_SCANCODE_MEDIASELECT, 0xB5},
    {SDL_SCANCODE_COMPUTER, 0xB6},
    {SDL_SCANCODE_CALCULATOR, 0xB7},
};

// The code of a key that has no virtual-key code of its own, as the platform reports such keys.
constexpr std::uint32_t kNoVirtualKey = 0xFF;

// SDL's scancodes for F1 to F12 and F13 to F24 are two separate runs, while the virtual-key codes
// are one: F12 gives 0x70 + 11 = 0x7B and F13 gives 0x7C. A result of 0 means no function key,
// which the caller uses as its test.
std::uint32_t FunctionKey(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return 0x70u + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return 0x7Cu + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_F13);
    return 0;
}

// The character that key translation makes of a control key (0 for none).
std::uint32_t ControlChar(std::uint32_t vk) {
    // For Backspace, Tab, Enter and Escape the virtual-key code equals the ASCII control
    // character, so it can be returned unchanged.
    switch (vk) {
    case 0x08:
    case 0x09:
    case 0x0D:
    case 0x1B:
        return vk;
    default:
        return 0;
    }
}

} // namespace

std::uint32_t VirtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode) {
    // The layout's key code goes first, so on a French keyboard the key in the US Q position gives
    // A, 0x41.
    if (sym >= SDLK_a && sym <= SDLK_z) return 0x41u + static_cast<std::uint32_t>(sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return 0x30u + static_cast<std::uint32_t>(sym - SDLK_0);
    // Reached when the layout's key code is no Latin letter or digit, as on a Cyrillic layout: the
    // key's position then decides.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 0x41u + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return 0x31u + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_1);
    // SDL places the 0 key after 9 in its scancodes, so it cannot share the arithmetic above,
    // which would make it 0x3A.
    if (scancode == SDL_SCANCODE_0) return 0x30;
    if (std::uint32_t f = FunctionKey(scancode)) return f;
    for (const KeyPair& k : kScancodeKeys)
        if (k.scancode == scancode) return k.vk;
    // A key that is known by either its scancode or its key code still counts as a key; only when
    // both are unknown is the result 0, which TranslateKeyEvent drops.
    return scancode != SDL_SCANCODE_UNKNOWN || sym != SDLK_UNKNOWN ? kNoVirtualKey : 0;
}

bool IsSystemKey(SDL_Keycode sym, Uint16 modifiers) {
    // Tested before Ctrl, so F10 is a system key even with Ctrl held.
    if (sym == SDLK_F10) return true;
    if (modifiers & KMOD_CTRL) return false;
    // The Alt keys are also tested by name, because the release of Alt may arrive with its
    // modifier bit already cleared.
    return sym == SDLK_LALT || sym == SDLK_RALT || (modifiers & KMOD_ALT) != 0;
}

void TranslateKeyEvent(const SDL_KeyboardEvent& key, std::vector<Message>& out) {
    if (IsSystemKey(key.keysym.sym, key.keysym.mod)) return;
    const std::uint32_t vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (vk == 0) return;
    if (key.type == SDL_KEYUP) {
        out.push_back({MessageType::KeyUp, vk});
        return;
    }
    // KeyDown goes in ahead of its Char, and a held key that repeats produces the pair again.
    // Enter gives KeyDown 0x0D, then Char 0x0D; the letter A gives only KeyDown 0x41, as its
    // character arrives with the text event.
    out.push_back({MessageType::KeyDown, vk});
    if (std::uint32_t c = ControlChar(vk)) out.push_back({MessageType::Char, c});
}

void TranslateTextEvent(const SDL_TextInputEvent& text, std::vector<Message>& out) {
    // The cast keeps bytes above 0x7F positive: "é" gives 0xC3 and 0xA9, where a signed char would
    // widen to 0xFFFFFFC3.
    for (const char* p = text.text; *p != '\0'; ++p)
        out.push_back({MessageType::Char, static_cast<unsigned char>(*p)});
}

} // namespace vunt
