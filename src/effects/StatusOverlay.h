// The status overlay: run-time counter or countdown, date and time, password errors.
#pragma once

#include "settings/SettingsFields.h"

#include <cstdint>

namespace vunt {

// Lifetime: the whole process. toBlankScrTime and DateView come from the loading pass
// (ApplyOverlaySettings);
// PassErrorCount is counted by the password prompt and never reset.
struct StatusOverlayState {
    std::int32_t toBlankScrTime = 0; // ms of run time before the saver ends by itself; 0: never
    bool DateView = false;
    std::uint16_t PassErrorCount = 0;
    std::uint8_t PassErrorBlink = 0;
};
extern StatusOverlayState Overlay;
void ResetStatusOverlay();
void ApplyOverlaySettings(const Settings& settings);
// A wrong or late password: one more count on the blinking line.
void CountPasswordError();

// The counter at the bottom right (ends the run when the countdown is over), the date at the
// bottom left and the blinking "Pass Error!! [%d]" line.
void StatusOverlayStep();

// The 20 characters of the date line, e.g. "Thu Jan 01 00:00:00 ".
void FormatDateLine(char out[21]);

} // namespace vunt
