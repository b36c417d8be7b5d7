// The Windows entry: the command line as ANSI arguments, then a headless run (the desktop comes
// with the Win32 desktop backend).
#include "backends/headless/HeadlessMain.h"
#include "backends/win32/Text.h"

#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The arguments as the system split them, in the ANSI code page the core reads.
std::vector<std::string> AnsiArguments() {
    std::vector<std::string> out;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return out;
    for (int i = 0; i < count; ++i) out.push_back(vunt::AnsiFromWide(wide[i]));
    LocalFree(wide);
    return out;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A trace on standard output has the same LF line ends as a trace file.
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> arguments = AnsiArguments();
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            const int code = vunt::RunHeadless(argc, argv.data());
            std::fflush(stdout);
            std::fflush(stderr);
            return code;
        }
    }
    std::fputs("VuntScreenSaver: only headless runs (--headless) are built for Windows yet\n",
               stderr);
    return 2;
}
