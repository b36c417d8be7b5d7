// The typewriter window: its state record, shared with the text-window effects, and its frame step.
#pragma once

#include <array>
#include <cstdint>

namespace vunt {

// The typewriter's state. Lifetime: the whole process; zero at start, set up by the loading pass,
// advanced by TypewriterStep on every FadeIn and Running frame while Auto_Word is set.
struct TypewriterState {
    std::array<std::uint8_t, 256> TypeLine{}; // current line, NUL-terminated
    std::uint8_t TypeLineLength = 0;
    std::uint8_t TypeColumn = 0; // column of the next character to type
    std::int8_t TypeRow = 0;     // row being typed, 0 to 11
    std::int8_t TextWindowY = 0; // window offset on the screen: 0, or -1 to -15 while gliding
    std::uint8_t TypeDelay = 0;
    std::uint8_t TypeDelayTarget = 0;
    std::uint8_t TypeDelayStart = 0;
    bool MissActive = false;
    std::int8_t MissSteps = 0;
    std::int8_t MissBackspaces = 0;
    std::array<std::uint8_t, 16> MissSaved{};
    std::int8_t MissSavedCount = 0;
    std::int8_t CursorBlink = 0;
};
extern TypewriterState Typewriter;
void ResetTypewriter();

// The state the loading pass starts the typewriter with: the first line read with a limit of 36,
// its length, and the first character step on the fourth frame.
void StartTypewriter();

// One frame of typing: the character step, the line end (glide and scroll) and the cursor. Draws
// only into TextSurface (and WorkSurface).
void TypewriterStep();

} // namespace vunt
