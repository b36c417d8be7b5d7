// The picture check of the command line: the settings read (never written), the folder checked,
// one line a file.
#include "shell/PictureCheckCommand.h"

#include "common/ProgramFolder.h"
#include "pictures/PictureCheck.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"
#include "settings/Settings.h"

#include <cstdio>
#include <filesystem>

namespace vunt {

namespace {

// The settings file's record, or the default record where there is no file: nothing is written.
Settings SettingsOnFile(const std::string& folder) {
    std::vector<std::uint8_t> bytes = ReadSettingsBytes(SettingsPath(folder));
    if (bytes.empty()) {
        const std::span<const std::uint8_t> record = DefaultSettingsRecord();
        bytes.assign(record.begin(), record.end());
    }
    return DecodeSettings(bytes);
}

// A folder named on the command line, as a user means it: from the current directory.
std::string FromCurrentDirectory(const std::string& folder) {
    if (IsAbsolutePath(folder)) return folder;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    return error ? folder : absolute.string();
}

int Problem(const std::string& line) {
    std::fprintf(stderr, "vunt-screensaver: %s\n", PrintableText(line).c_str());
    return 1;
}

} // namespace

int CheckPicturesEntry(const std::string& folder) {
    Program.Folder = Host().ProgramFolder();
    const Settings settings = SettingsOnFile(Program.Folder);
    PluginFolder = settings.SusiePlugIn;
    const std::string pictures =
        folder.empty() ? settings.UseAutoBmpChange : FromCurrentDirectory(folder);
    if (pictures.empty())
        return Problem("no picture folder is set (UseAutoBmpChange): name one, as in "
                       "--check-pictures DIR");
    std::vector<FolderEntry> entries;
    if (!Host().ListFolder(ProgramPath(pictures), entries))
        return Problem("cannot read the picture folder " + ProgramPath(pictures));
    for (const PictureVerdict& verdict : CheckPictureFolder(pictures, PluginFolder))
        std::printf("%s\n", VerdictLine(verdict).c_str());
    std::fflush(stdout);
    return 0;
}

} // namespace vunt
