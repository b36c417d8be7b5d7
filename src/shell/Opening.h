// The Opening phase: the title zoom over the desktop, then the loading pass that reads settings
// fields 9 to 52, writes the missing asset files and starts the show.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vunt {

// The zoom. Lifetime: the whole process; never reset, so the zoom runs once per run.
struct OpeningState {
    std::uint8_t OpeningCounter = 255; // 0 when OpeningCut is set
    std::int32_t OpeningScale = 65536; // 16.16 fixed point
};
extern OpeningState OpeningZoom;
void ResetOpening();

// What the loading pass reads for the subsystems that use it later. Lifetime: from the loading
// pass to the end of the process.
struct LoadedState {
    std::string PolygonFile; // "default" or the model file
    std::string TouchSoundPath;
    std::string ChangeFolder;
    std::uint16_t ChangeFolderCount = 0;
    bool ChangeEnabled = false;
    std::int32_t ChangeInterval = 0;
    std::array<std::uint8_t, 8> ChangeModeList{};
    std::uint8_t ChangeModeCount = 0;
    std::uint32_t ChangeStart = 0;
};
extern LoadedState Loaded;
void ResetLoaded();

// One Opening frame: the desktop, then a zoom frame or the loading pass.
void OpeningStep();
// The loading pass (one frame): fields 9 to 52 and everything they load; ends in FadeIn.
void LoadSettingsRest();

// Writes the built-in resource (kind, id) to the program folder's file name unless it exists.
void WriteMissingAsset(const std::string& name, const char* kind, int id);
// Appends the mode number of every set flag; mode 0 alone when none is set.
void BuildChangeModeList(const std::array<std::uint8_t, 8>& flags);

} // namespace vunt
