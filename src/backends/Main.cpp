// The executable's main: prints the usage, shows a desktop box in the box mode, or picks the
// headless or the desktop backend and hands over to the core.
#include "backends/gtk/DesktopBox.h"
#include "backends/headless/HeadlessMain.h"
#include "backends/sdl/DesktopMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Usage: vunt-screensaver [/s | /p HWND | /c | /a] [--home DIR] [--effect NAME]...\n"
    "       vunt-screensaver [--home DIR] --list-settings\n"
    "       vunt-screensaver [--home DIR] --set NAME=VALUE ...\n"
    "       vunt-screensaver --headless [--home DIR] [--frames N] [--seed N] [--clock MS]\n"
    "           [--input FILE] [--desktop PICTURE] [--pixel-format 565|555]\n"
    "           [--dump DIR] [--dump-frames LIST] [--trace FILE] [--effect NAME]...\n"
    "           [--hosted [--sound]]\n"
    "\n"
    "Desktop runs (the second character of the first argument picks the mode):\n"
    "  /s, -S, /S 1234     the saver, full screen\n"
    "  /p 1234             a preview request: ends at once\n"
    "  anything else       the setup dialog\n"
    "  --home DIR          the program folder (settings, run marker, default files)\n"
    "  --list-settings     print every setting as NAME=VALUE\n"
    "  --set NAME=VALUE    change settings (by the setup dialog's rules) and save them;\n"
    "                      a refused name or value changes nothing (exit code 2)\n"
    "  --effect NAME       run with only this random effect, at probability 1 (repeatable;\n"
    "                      NAME as in the settings file: SpreadA1, ROGO2, Partition, TPartition2,\n"
    "                      SubWindow, expansion, GURUGURU, WindowRotation, MOTYAP, ...); the\n"
    "                      settings file is not changed\n"
    "\n"
    "Headless runs (saver mode without a display; every clock is virtual):\n"
    "  --frames N          end after N frames as if the window were closed (default 600)\n"
    "  --seed N            the random seed instead of the clock's value\n"
    "  --clock MS          the virtual millisecond clock's start (default 1000)\n"
    "  --input FILE        scripted input, one 'FRAME EVENT [ARG]' a line: key K, keydown K,\n"
    "                      keyup K, move [COUNT], click, rclick, release, rrelease,\n"
    "                      text STRING, deactivate, musicend, wait MS\n"
    "  --desktop PICTURE   the desktop picture (PNG or BMP; black when absent)\n"
    "  --pixel-format F    the display's 16-bit layout, 565 (default) or 555\n"
    "  --dump DIR          write presented frames as DIR/frame-NNNNNN.png\n"
    "  --dump-frames LIST  which frames: 1,30,100-120 or all (default all)\n"
    "  --trace FILE        one line per frame, 'frame=N t=MS phase=NAME' and its events\n"
    "                      ('-' for standard output)\n"
    "  --hosted            run as in a screen-saver host's window: input, locking and boxes\n"
    "                      are the host's, no countdown blank, silent unless --sound\n";

bool Has(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], vunt::kDesktopBoxOption) == 0) {
        const int code = vunt::RunDesktopBox(argv[2], argv[3]);
        std::fflush(stdout);
        _Exit(code); // the toolkit's caches are the process's to drop, not a leak to report
    }
    if (Has(argc, argv, "--help") || Has(argc, argv, "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (Has(argc, argv, "--headless")) return vunt::RunHeadless(argc, argv);
    return vunt::RunDesktop(argc, argv);
}
