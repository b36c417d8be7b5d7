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
// pass to Shutdown, which closes TextStream.
struct LoadedState {
    std::string PolygonFile;         // "default" or the model file
    std::FILE* TextStream = nullptr; // the typewriter's text, read only
    std::string TypeLine;            // the typewriter's first line (at most 35 bytes)
    std::uint8_t TypeDelayTarget = 0;
    std::string TouchSoundPath;
    bool PlaySound = false;
    std::uint8_t SpinSpeedXY = 0, SpinSpeedYZ = 0, SpinSpeedZX = 0, TypeSpeed = 0;
    bool MissType = false;
};
extern LoadedState Loaded;
void ResetLoaded();

// One Opening frame: the desktop, then a zoom frame or the loading pass.
void OpeningStep();
// The loading pass (one frame): fields 9 to 52 and everything they load; ends in FadeIn.
void LoadSettingsRest();

// Writes the built-in resource (kind, id) to the program folder's file name unless it exists.
void WriteMissingAsset(const std::string& name, const char* kind, int id);

} // namespace vunt
