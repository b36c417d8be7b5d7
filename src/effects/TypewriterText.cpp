// Opening and closing the typewriter's text file.
#include "effects/TypewriterText.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"

namespace vunt {

TypewriterTextState TypewriterText;

namespace {

constexpr int kTypeLineLimit = 36;

void ReadFirstLine() {
    char line[kTypeLineLimit] = {};
    if (std::fgets(line, kTypeLineLimit, TypewriterText.TextStream) != nullptr)
        TypewriterText.FirstLine = line;
}

} // namespace

void ResetTypewriterText() {
    CloseTypewriterText();
    TypewriterText = TypewriterTextState{};
}

void OpenTypewriterText(const std::string& name) {
    if (NamesUserFile(name)) TypewriterText.TextStream = OpenReadFile(ProgramPath(name));
    if (TypewriterText.TextStream == nullptr) {
        WriteMissingAsset("VuntScr.doc", "text", 111);
        TypewriterText.TextStream = OpenReadFile(ProgramPath("VuntScr.doc"));
    }
    if (TypewriterText.TextStream != nullptr) ReadFirstLine();
}

void CloseTypewriterText() {
    if (TypewriterText.TextStream == nullptr) return;
    std::fclose(TypewriterText.TextStream);
    TypewriterText.TextStream = nullptr;
}

} // namespace vunt
