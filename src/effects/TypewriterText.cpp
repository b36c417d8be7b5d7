// Opening, reading and closing the typewriter's text file, and the typewriter's settings.
#include "effects/TypewriterText.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"
#include "effects/Typewriter.h"

namespace vunt {

// Keeps one open text stream and the typing settings in a shared record. CloseTypewriterText nulls
// the pointer after closing, so opening or resetting may call it whether or not a text is open.
// StartTypewriter comes last in opening because it reads the first line.
TypewriterTextState TypewriterText;

void ResetTypewriterText() {
    // Closing comes first, since the assignment below would lose the only pointer to the stream.
    CloseTypewriterText();
    TypewriterText = TypewriterTextState{};
}

void OpenTypewriterText(const std::string& name) {
    CloseTypewriterText();
    if (NamesUserFile(name)) TypewriterText.TextStream = OpenReadFile(ProgramPath(name));
    if (TypewriterText.TextStream == nullptr) {
        WriteMissingAsset("VuntScr.doc", "text", 111);
        TypewriterText.TextStream = OpenReadFile(ProgramPath("VuntScr.doc"));
    }
    StartTypewriter();
}

void ApplyTypewriterSettings(const Settings& settings) {
    TypewriterText.TypeSpeed = static_cast<std::uint8_t>(settings.TypeSpeed);
    TypewriterText.MissType = settings.MissType == 1;
}

void CloseTypewriterText() {
    if (TypewriterText.TextStream == nullptr) return;
    std::fclose(TypewriterText.TextStream);
    TypewriterText.TextStream = nullptr;
}

// With a limit of 36, a 50-byte line yields 35 bytes and a NUL, and the next call continues with
// the remaining 15.
bool ReadTextLine(std::FILE* stream, std::uint8_t* line, int limit) {
    int stored = 0;
    while (stored < limit - 1) {
        const int c = std::getc(stream);
        if (c == EOF) break;
        line[stored++] = static_cast<std::uint8_t>(c);
        if (c == '\n') break;
    }
    if (stored == 0 && limit > 1) return false;
    if (limit > 0) line[stored] = 0;
    return true;
}

} // namespace vunt
