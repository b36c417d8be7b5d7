// The typewriter: characters typed from the text stream, mistake bursts, the glide and the cursor.
#include "effects/Typewriter.h"

#include "common/Random.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "effects/TypewriterText.h"
#include "sound/Sound.h"
#include "sound/TouchSound.h"

#include <cstring>

namespace vunt {

TypewriterState Typewriter;

void ResetTypewriter() {
    Typewriter = TypewriterState{};
}

namespace {

constexpr int kFirstLineLimit = 36;
constexpr int kLineLimit = 37;
constexpr std::int8_t kLastRow = 11;
constexpr std::uint8_t kEraserCell = 0, kLineEndCell = 1, kCursorCell = 9;
constexpr std::uint8_t kFirstCodeWithoutCell = 127;

// Draws font cell code opaquely into cell (column, row) of the window; codes without a cell and
// cells outside the window draw nothing.
void DrawCell(std::uint8_t code, int column, int row) {
    if (code >= kFirstCodeWithoutCell) return;
    BlitFast(Display.TextSurface.get(), 8 * column, 16 * row, 8, 16, Display.FontSurface.get(),
             8 * code, 0, CopyAll);
}

void MeasureLine() {
    TypewriterState& t = Typewriter;
    const void* end = std::memchr(t.TypeLine.data(), 0, t.TypeLine.size());
    const std::size_t length = end == nullptr
                                   ? t.TypeLine.size() - 1
                                   : static_cast<const std::uint8_t*>(end) - t.TypeLine.data();
    t.TypeLineLength = static_cast<std::uint8_t>(length);
}

// The next line, from the top again after the end of the file. A read that finds the end at once
// starts from the top too, so a last line ending in a line end is not typed twice.
void ReadNextLine() {
    std::FILE* stream = TypewriterText.TextStream;
    if (stream == nullptr) return;
    if (std::feof(stream)) std::rewind(stream);
    if (!ReadTextLine(stream, Typewriter.TypeLine.data(), kLineLimit)) {
        std::rewind(stream);
        ReadTextLine(stream, Typewriter.TypeLine.data(), kLineLimit);
    }
    MeasureLine();
}

void TypeWrongCharacter() {
    TypewriterState& t = Typewriter;
    ++t.TypeColumn;
    t.MissSaved[t.MissSavedCount & 15] = t.TypeLine[t.TypeColumn];
    t.TypeLine[t.TypeColumn] =
        static_cast<std::uint8_t>(t.TypeLine[t.TypeColumn] + (NextRandom() & 7) - 3);
    ++t.MissSavedCount;
    --t.MissSteps;
}

void Backspace() {
    TypewriterState& t = Typewriter;
    --t.MissBackspaces;
    DrawCell(kEraserCell, t.TypeColumn + 1, t.TypeRow);
    t.TypeLine[t.TypeColumn] = t.MissSaved[t.MissBackspaces & 15];
    --t.TypeColumn;
    t.TypeDelayStart = static_cast<std::uint8_t>(255 - (NextRandom() & 7));
    if (t.MissBackspaces == 0) {
        t.MissActive = false;
        t.TypeDelayStart = 0;
    }
    --t.MissSteps;
}

// Normal typing, or now and then (1 in 128 with MissType) the start of a mistake burst, which
// types the same character again on the next step.
void TypeOrStartBurst() {
    TypewriterState& t = Typewriter;
    const std::uint32_t r = NextRandom();
    if ((r & 0x7F) != 0 || !TypewriterText.MissType) {
        ++t.TypeColumn;
        return;
    }
    t.MissSavedCount = 0;
    const auto n = static_cast<std::int8_t>((NextRandom() & 7) + 5);
    t.MissSteps = t.MissBackspaces = n;
    if (t.TypeLineLength - t.TypeColumn > n) t.MissActive = true;
}

void CharacterStep() {
    TypewriterState& t = Typewriter;
    ++t.TypeDelay;
    if (t.TypeDelay != t.TypeDelayTarget) return;
    DrawCell(t.TypeLine[t.TypeColumn], t.TypeColumn, t.TypeRow);
    if (t.MissActive && t.MissSteps > 0) {
        TypeWrongCharacter();
    } else if (t.MissActive) {
        Backspace();
    } else {
        TypeOrStartBurst();
    }
    const std::uint32_t speed = TypewriterText.TypeSpeed == 0 ? 1 : TypewriterText.TypeSpeed;
    t.TypeDelayTarget = static_cast<std::uint8_t>(NextRandom() % speed + 1);
    t.TypeDelay = t.TypeDelayStart;
    if (Sound.PlaySound && t.TypeLine[t.TypeColumn] != ' ') PlayTouchSound();
}

// The last row moves up by one row: the window's rows 1 to 11 to rows 0 to 10, a blank row 11.
void ScrollWindow() {
    Surface* text = Display.TextSurface.get();
    Surface* work = Display.WorkSurface.get();
    FillSurface(work, Display.ColorKey);
    DrawCell(kEraserCell, Typewriter.TypeColumn + 1, kLastRow);
    BlitFast(text, 0, 0, 288, 176, text, 0, 16, CopyAll);
    BlitFast(text, 0, 176, 288, 16, work, 0, 0, CopyAll);
}

void LineEnd() {
    TypewriterState& t = Typewriter;
    if (t.TypeColumn < t.TypeLineLength) return;
    t.TypeColumn = t.TypeLineLength;
    if (t.TypeRow == kLastRow) {
        --t.TextWindowY;
        if (t.TextWindowY != -16) return;
        ScrollWindow();
        t.TypeColumn = 0;
        t.TextWindowY = 0;
    } else {
        DrawCell(kLineEndCell, t.TypeLineLength, t.TypeRow);
        t.TypeColumn = 0;
        ++t.TypeRow;
    }
    ReadNextLine();
}

void CursorStep() {
    TypewriterState& t = Typewriter;
    t.CursorBlink = static_cast<std::int8_t>(t.CursorBlink + 8);
    DrawCell(t.CursorBlink > 0 ? kCursorCell : kLineEndCell, t.TypeColumn + 1, t.TypeRow);
}

} // namespace

void StartTypewriter() {
    ResetTypewriter();
    if (TypewriterText.TextStream != nullptr) {
        ReadTextLine(TypewriterText.TextStream, Typewriter.TypeLine.data(), kFirstLineLimit);
    }
    MeasureLine();
    Typewriter.TypeDelayTarget = 4;
}

void TypewriterStep() {
    CharacterStep();
    LineEnd();
    CursorStep();
}

} // namespace vunt
