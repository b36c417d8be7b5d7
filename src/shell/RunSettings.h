// Settings the command line changes for one run only, over the settings file, which is not written.
#pragma once

#include "settings/SettingsFile.h"
#include "shell/CommandLine.h"

#include <string>
#include <vector>

namespace vunt {

// Lifetime: the whole process; filled from the command line before the saver starts.
struct RunSettingsState {
    std::vector<std::string> changes; // NAME=VALUE, as --set takes them, in the order given
};
extern RunSettingsState RunSettings;
void ResetRunSettings();

// Puts the changes over the record the stream holds, each by the rules --set applies: a change
// those rules refuse is one line on standard error and leaves that setting as the file has it.
// The stream is left at field 1; the file itself is not touched.
void ApplyRunSettings(const std::string& folder, SettingsStream& stream);

// Takes the run's choices from the command line's options: the effects of --effect, the run's
// settings and the frames-per-second overlay.
void TakeRunChoices(const RunOptions& options);

} // namespace vunt
