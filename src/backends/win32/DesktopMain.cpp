// The Windows desktop entry: the saver, the preview in the settings page's window, or the setup
// dialog, each on the desktop backend.
#include "backends/win32/DesktopMain.h"

#include "backends/win32/DesktopPlatform.h"
#include "common/Hosting.h"
#include "shell/Entry.h"
#include "shell/RunSettings.h"

#include <cstdio>
#include <cstdlib>

namespace vunt {

// Skips the two characters of the switch, then the separators: "/p 1234" leaves "1234", and "/s"
// is too short to name a window.
SwitchWindow ParseSwitchWindow(const std::string& commandLine) {
    SwitchWindow out;
    if (commandLine.size() < 3) return out;
    std::string rest = commandLine.substr(2);
    const std::string::size_type start = rest.find_first_not_of(" :");
    // The number has to be set apart from the switch: "/config 5" leaves "onfig 5", which names no
    // window.
    if (start == std::string::npos || (rest[0] != ' ' && rest[0] != ':')) return out;
    rest = rest.substr(start);
    out.hasWindow = true;
    char* end = nullptr;
    // Base 0 takes decimal, 0x hexadecimal and, after a leading 0, octal.
    const unsigned long long value = std::strtoull(rest.c_str(), &end, 0);
    // The whole rest has to be one nonzero number. "/p 12x" gives hasWindow true and valid false,
    // so that a bad handle can be told from none.
    out.valid = end != rest.c_str() && *end == '\0' && value != 0;
    out.handle = out.valid ? static_cast<std::uintptr_t>(value) : 0;
    return out;
}

namespace {

char ModeOf(const std::string& commandLine) {
    return commandLine.size() >= 2 ? commandLine[1] : '\0';
}

// The settings page's preview is a child window with room to draw in. The desktop window, a
// top-level window or an empty one would make the preview a full-screen show that nothing ends.
bool IsPreviewWindow(HWND window) {
    if (window == nullptr || !IsWindow(window) || window == GetDesktopWindow()) return false;
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0) return false;
    RECT client{};
    return GetClientRect(window, &client) && client.right > 0 && client.bottom > 0;
}

// A preview needs its parent window; without one the request ends at once, as described.
int RunPreview(DesktopPlatform& platform, const RunOptions& options, const SwitchWindow& parent) {
    if (!parent.hasWindow) return 0;
    HWND window = reinterpret_cast<HWND>(parent.handle);
    if (!parent.valid || !IsPreviewWindow(window) || !platform.UsePreviewParent(window)) {
        platform.Trace("preview", "refused");
        std::fprintf(stderr, "VuntScreenSaver: %s names no child window to draw in\n",
                     options.commandLine.c_str());
        return 2;
    }
    char name[64];
    std::snprintf(name, sizeof name, "VuntScreenSaver-preview-%llx",
                  static_cast<unsigned long long>(parent.handle));
    platform.lockName = name; // the settings page may open the setup dialog beside its preview
    Hosting = {true, options.sound};
    return SaverEntry("/s");
}

} // namespace

int RunWindowsDesktop(const RunOptions& options) {
    TakeRunChoices(options);
    std::string problem;
    const std::string folder = options.home.empty() ? DefaultProgramFolder(problem)
                                                    : PrepareProgramFolder(options.home, problem);
    if (folder.empty()) {
        std::fprintf(stderr, "VuntScreenSaver: %s\n", problem.c_str());
        return 1;
    }
    const char mode = ModeOf(options.commandLine);
    const SwitchWindow named = ParseSwitchWindow(options.commandLine);
    int code = 0;
    {
        // The inner scope destroys the platform before the return, after both global pointers to
        // it have been cleared.
        DesktopPlatform platform;
        platform.programFolder = folder;
        SetHost(&platform);
        SetModalLoopHooks(&platform);
        if (mode == 'p') {
            code = RunPreview(platform, options, named);
        } else {
            // valid is true by default, even when no window is named, so both flags are tested.
            if (named.valid && named.hasWindow)
                platform.SetDialogOwner(reinterpret_cast<HWND>(named.handle));
            code = SaverEntry(options.commandLine);
        }
        SetModalLoopHooks(nullptr);
        SetHost(nullptr);
    }
    return code;
}

} // namespace vunt
