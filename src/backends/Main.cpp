// The executable's main: shows a desktop box in the box mode, or parses the command line once and
// hands its options to the headless or the desktop backend.
#include "backends/gtk/DesktopBox.h"
#include "backends/headless/HeadlessMain.h"
#include "backends/sdl/DesktopMain.h"
#include "common/Translate.h"
#include "shell/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The texts in the language of the environment's locale names, read as gettext reads them: no
// libc locale call, so a locale the system has not generated chooses the same catalog.
void ChooseLanguage() {
    vunt::UseBuiltInCatalog(
        vunt::CatalogLanguage({Environment("LANGUAGE"), Environment("LC_ALL"),
                               Environment("LC_MESSAGES"), Environment("LANG")}));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], vunt::kDesktopBoxOption) == 0) {
        const int code = vunt::RunDesktopBox(argv[2], argv[3]);
        std::fflush(stdout);
        _Exit(code); // the toolkit's caches are the process's to drop, not a leak to report
    }
    ChooseLanguage();
    const vunt::RunOptions options = vunt::ParseCommandLine(argc, argv);
    int code = 0;
    if (vunt::AnswerWithoutRun(options, "vunt-screensaver", code)) return code;
    return options.action == vunt::RunAction::Headless ? vunt::RunHeadless(options)
                                                       : vunt::RunDesktop(options);
}
