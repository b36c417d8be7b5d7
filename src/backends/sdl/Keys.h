// SDL keyboard events as the window procedure's messages: Windows virtual-key codes and characters.
#pragma once

#include "platform/Platform.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace vunt {

// The Windows virtual-key code of a key; 0xFF for a key that has none (every key press is a key
// message), 0 only for an event that names no key at all.
std::uint32_t VirtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode);

// Whether Windows would report the key as a system key (F10, Alt alone or Alt with a key, Ctrl
// not held): those go to the default handling and never reach the saver's key messages.
bool IsSystemKey(SDL_Keycode sym, Uint16 modifiers);

// The messages of one key event: KeyDown (followed by the Char of Enter, Backspace, Tab and
// Escape, as key translation makes them) or KeyUp; nothing for system keys.
void TranslateKeyEvent(const SDL_KeyboardEvent& key, std::vector<Message>& out);

// One Char message for each byte of the typed UTF-8 text.
void TranslateTextEvent(const SDL_TextInputEvent& text, std::vector<Message>& out);

} // namespace vunt
