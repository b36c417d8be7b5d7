// The run's own settings, put over the settings file's record through the rules of --set.
#include "shell/RunSettings.h"

#include "common/Trace.h"
#include "effects/EffectChoice.h"
#include "effects/FpsOverlay.h"
#include "platform/Platform.h"
#include "settings/SettingsFields.h"
#include "shell/SettingsCommand.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vunt {

RunSettingsState RunSettings;

void ResetRunSettings() {
    RunSettings = RunSettingsState{};
}

namespace {

// A screen-saver panel's file chooser names a file: the slideshow takes the folder it is in.
std::string FolderOfChoice(const std::string& change) {
    const std::string prefix = "UseAutoBmpChange=";
    if (change.compare(0, prefix.size(), prefix) != 0) return change;
    const std::filesystem::path path = change.substr(prefix.size());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return change;
    return prefix + path.parent_path().string();
}

} // namespace

void ApplyRunSettings(const std::string& folder, SettingsStream& stream) {
    if (RunSettings.changes.empty()) return;
    std::vector<std::string> kept;
    Settings record;
    std::string error;
    for (const std::string& change : RunSettings.changes) {
        kept.push_back(FolderOfChoice(change));
        if (ChangeSettings(folder, kept, record, error) == 0) {
            Host().Trace("run", TraceWord(kept.back())); // in order: the last of a name counts
            continue;
        }
        std::fprintf(stderr, "vunt-screensaver: %s; this run keeps the settings file's value\n",
                     error.c_str());
        kept.pop_back();
    }
    if (ChangeSettings(folder, kept, record, error) != 0) return;
    stream.bytes = EncodeSettings(record);
    SeekSettingsStart(stream);
}

void TakeRunChoices(const RunOptions& options) {
    for (const std::string& name : options.effects) ChooseEffect(name);
    RunSettings.changes = options.runSettings;
    FpsOverlay.on = options.fps;
}

} // namespace vunt
