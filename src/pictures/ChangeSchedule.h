// What the loading pass prepares for the timed background change: its folder, interval and modes.
#pragma once

#include "settings/SettingsFields.h"

#include <array>
#include <cstdint>
#include <string>

namespace vunt {

// Lifetime: the whole process; filled by the loading pass, written only here.
struct ChangeScheduleState {
    bool ChangeEnabled = false;
    std::string ChangeFolder; // UseAutoBmpChange
    std::uint16_t ChangeFolderCount = 0;
    std::int32_t ChangeInterval = 0; // ChangdTime
    std::array<std::uint8_t, 8> ChangeModeList{};
    std::uint8_t ChangeModeCount = 0;
    std::uint32_t ChangeStart = 0; // the clock when the loading pass ended
};
extern ChangeScheduleState ChangeSchedule;
void ResetChangeSchedule();

// Fields 42, 43 and 45 to 52: the folder (enabled only when it names files), the interval and
// the mode list; the change clock starts now.
void PrepareBackgroundChange(const Settings& settings, std::uint32_t now);
// Appends the mode number of every set flag; mode 0 alone when none is set.
void BuildChangeModeList(const std::array<std::uint8_t, 8>& flags);

} // namespace vunt
