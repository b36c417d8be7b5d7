// The background change: its record, the scheduler step and the eight transition mode steps.
#pragma once

#include "pictures/FolderScan.h"
#include "settings/SettingsFields.h"

#include <array>
#include <cstdint>
#include <string>

namespace vunt {

// Mode numbers, in the order of settings fields 45 to 52.
enum ChangeMode : std::uint8_t {
    ScrollMode,
    Scroll2Mode,
    SlashMode,
    LusterMode,
    DorodoroMode,
    BlockMode,
    TBlockMode,
    ExpMode,
    ChangeModeTotal
};

// The slideshow's state. Lifetime: the whole process; filled by the loading pass, then written by
// BackgroundChangeStep and the mode steps for the rest of the run; ChangeScan is closed at window
// destruction.
struct BackgroundChangeState {
    bool ChangeEnabled = false;
    std::string Folder;                           // the UseAutoBmpChange folder
    std::uint32_t ChangeInterval = 0;             // ChangdTime, milliseconds, compared unsigned
    std::array<std::uint8_t, 8> ChangeModeList{}; // enabled mode numbers, ascending
    std::uint8_t ChangeModeCount = 1;
    std::uint32_t ChangeStart = 0; // clock when the last change ended
    bool ChangeRunning = false;
    std::uint8_t ChangeSlot = 0; // index into ChangeModeList of the running mode
    std::uint16_t ChangeStep = 0;
    std::uint8_t ChangeVariant = 0;
    std::int16_t ChangeX = 0, ChangeY = 0;
    FolderScan ChangeScan;
    std::string ChangePath; // the picture loaded for the running change
};
extern BackgroundChangeState BackgroundChange;
// Back to the program-start value; waits for a picture being decoded ahead and drops it.
void ResetBackgroundChange();

// The settings name of a mode ("ScrollChange" ... "ExpChange").
const char* ChangeModeName(int mode);
// The variant a mode draws on its first step from the random number r (DORODOROChange draws
// none and has the one variant 0).
std::uint8_t ChangeVariantOf(int mode, std::uint32_t r);
// Fields 42, 43 and 45 to 52 as the loading pass reads them: the folder (enabled only when it
// names files), the interval and the mode list. The first change's picture is decoded here; the
// change clock starts when that is done, at the end of the loading frame.
void PrepareBackgroundChange(const Settings& settings);
// ChangeStart = the clock: the loading pass has ended.
void StartChangeClock();
// Appends the mode number of every set flag to ChangeModeList; mode 0 alone when none is set.
void BuildChangeModeList(const std::array<std::uint8_t, 8>& flags);

// One call per composed frame: starts a change when the interval has passed, else steps the
// running mode.
void BackgroundChangeStep();

// The mode steps, one call per frame while ChangeRunning is set.
void ScrollChange();
void ScrollChange2();
void SlashChange();
void LusterChange();
void DORODOROChange();
void BlockChange();
void TBlockChange();
void ExpChange();

// The end of every mode: NextPictureSurface becomes the background, ChangeStart the clock.
void FinishChange();
// The end without the copy (the mode has already made the new picture the background).
void EndChange();

} // namespace vunt
