// The Windows entry: the command line as ANSI arguments through the core's one parser, then a
// headless run, a settings command, the picture check or a desktop run (saver, preview, setup
// dialog).
#include "backends/headless/HeadlessMain.h"
#include "backends/win32/CommandPlatform.h"
#include "backends/win32/DesktopMain.h"
#include "backends/win32/WidePaths.h"
#include "common/Translate.h"
#include "shell/CommandLine.h"
#include "shell/PictureCheckCommand.h"
#include "shell/SettingsCommand.h"

#include "backends/win32/Windows.h"

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The texts in the user's language: the locale names of the environment when it sets one (as
// gettext reads them on Windows too), else the user's UI language.
void ChooseLanguage() {
    vunt::LocaleNames names{Environment("LANGUAGE"), Environment("LC_ALL"),
                            Environment("LC_MESSAGES"), Environment("LANG")};
    if (names.lcAll.empty() && names.lcMessages.empty() && names.lang.empty()) {
        const LANGID ui = GetUserDefaultUILanguage();
        names.lang = PRIMARYLANGID(ui) == LANG_ENGLISH    ? "en"
                     : PRIMARYLANGID(ui) == LANG_JAPANESE ? "ja"
                                                          : "C";
    }
    vunt::UseBuiltInCatalog(vunt::CatalogLanguage(names));
}

// The arguments as the system split them, in the ANSI code page the core reads (a path it cannot
// spell by its short name); false, with the message said, for one it cannot spell at all.
bool AnsiArguments(std::vector<std::string>& out) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return true;
    bool ok = true;
    for (int i = 1; i < count && ok; ++i) {
        out.emplace_back();
        ok = vunt::CoreArgumentFromWide(wide[i], out.back());
        if (!ok)
            std::fprintf(stderr, "VuntScreenSaver: the argument %s\n",
                         vunt::UnspellableName(wide[i]).c_str());
    }
    LocalFree(wide);
    return ok;
}

// A command without a window: entry runs with the program folder as the host's; exit code 1 and
// the problem when there is no folder.
template <typename Entry>
int RunCommandOn(const std::string& folder, const std::string& problem, Entry entry) {
    if (folder.empty()) {
        std::fprintf(stderr, "VuntScreenSaver: %s\n", problem.c_str());
        return 1;
    }
    vunt::CommandPlatform platform;
    platform.programFolder = folder;
    vunt::SetHost(&platform);
    const int code = entry();
    vunt::SetHost(nullptr);
    return code;
}

// --list-settings and --set on the program folder of the default rule or --home.
int RunSettingsCommand(const vunt::RunOptions& options) {
    std::string problem;
    const std::string folder = options.home.empty()
                                   ? vunt::DefaultProgramFolder(problem)
                                   : vunt::PrepareProgramFolder(options.home, problem);
    return RunCommandOn(folder, problem, [&] {
        return vunt::SettingsCommandEntry(options.listSettings, options.assignments);
    });
}

// --check-pictures: no window, no sound, nothing written (the program folder is not made).
int RunPictureCheck(const vunt::RunOptions& options) {
    std::string problem;
    const std::string folder = vunt::ProgramFolderToRead(options.home, problem);
    return RunCommandOn(folder, problem,
                        [&] { return vunt::CheckPicturesEntry(options.checkFolder); });
}

int Run(const vunt::RunOptions& options) {
    int code = 0;
    if (vunt::AnswerWithoutRun(options, "VuntScreenSaver", code)) return code;
    switch (options.action) {
    case vunt::RunAction::Headless:
        return vunt::RunHeadless(options);
    case vunt::RunAction::ListSettings:
    case vunt::RunAction::SetSettings:
        return RunSettingsCommand(options);
    case vunt::RunAction::CheckPictures:
        return RunPictureCheck(options);
    default:
        return vunt::RunWindowsDesktop(options);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A trace on standard output has the same LF line ends as a trace file.
    _setmode(_fileno(stdout), _O_BINARY);
    ChooseLanguage();
    std::vector<std::string> arguments;
    const int code = AnsiArguments(arguments) ? Run(vunt::ParseCommandLine(arguments)) : 1;
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}
