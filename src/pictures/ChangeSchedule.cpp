// The background change's folder, interval and mode list as the loading pass sets them.
#include "pictures/ChangeSchedule.h"

#include "pictures/FolderScan.h"

namespace vunt {

// Turns the settings into the state a timed background change runs from, with
// PrepareBackgroundChange filling ChangeSchedule and calling BuildChangeModeList for its modes.
ChangeScheduleState ChangeSchedule;

void ResetChangeSchedule() {
    ChangeSchedule = ChangeScheduleState{};
}

void PrepareBackgroundChange(const Settings& settings, std::uint32_t now) {
    ChangeSchedule.ChangeEnabled = true;
    ChangeSchedule.ChangeFolder = settings.UseAutoBmpChange;
    ChangeSchedule.ChangeFolderCount =
        static_cast<std::uint16_t>(CountFolderFiles(ChangeSchedule.ChangeFolder, "*.*"));
    if (ChangeSchedule.ChangeFolderCount == 0) ChangeSchedule.ChangeEnabled = false;
    // Needed besides the count: an empty folder text makes ListMatching list the program folder,
    // so the count can be above 0 with no folder set.
    if (ChangeSchedule.ChangeFolder.empty()) ChangeSchedule.ChangeEnabled = false;
    ChangeSchedule.ChangeInterval = settings.ChangdTime;
    std::array<std::uint8_t, 8> flags{};
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = settings.*ChangeModeFields()[i];
    BuildChangeModeList(flags);
    ChangeSchedule.ChangeStart = now;
}

void BuildChangeModeList(const std::array<std::uint8_t, 8>& flags) {
    ChangeSchedule.ChangeModeList = {};
    ChangeSchedule.ChangeModeCount = 0;
    for (std::uint8_t mode = 0; mode < flags.size(); ++mode) {
        if (flags[mode] != 0)
            ChangeSchedule.ChangeModeList[ChangeSchedule.ChangeModeCount++] = mode;
    }
    // The list was zeroed above, so a count of 1 yields mode 0. Flags set at 1 and 3 give the list
    // 1, 3 and a count of 2.
    if (ChangeSchedule.ChangeModeCount == 0) ChangeSchedule.ChangeModeCount = 1;
}

} // namespace vunt
