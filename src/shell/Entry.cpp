// Mode selection from the command line and the saver's start-up steps, in their binding order.
#include "shell/Entry.h"

#include "display/Blit.h"
#include "display/Display.h"
#include "display/Random.h"
#include "display/Stretch.h"
#include "effects/Compose.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "shell/Closing.h"
#include "shell/Music.h"
#include "shell/Opening.h"
#include "shell/RunLoop.h"
#include "shell/RunMarker.h"
#include "shell/SetupMode.h"
#include "shell/Shell.h"
#include "shell/WindowProc.h"

#include <cstdio>

namespace vunt {

namespace {

// The desktop stretched into the 320 x 240 snapshot; black where there is none.
void TakeDesktopSnapshot() {
    Shell.Snapshot = CreateSnapshotDib(320, 240, 16);
    DesktopImage desktop;
    if (!Host().DesktopSnapshot(desktop) || desktop.width <= 0 || desktop.height <= 0) return;
    if (desktop.rgb.size() < static_cast<std::size_t>(desktop.width) * desktop.height * 3) return;
    StretchDesktopIntoSnapshot(Shell.Snapshot, desktop.rgb.data(), desktop.width, desktop.height,
                               desktop.width * 3);
}

void CreateFirstSurfaces() {
    CreateOffscreenSurface(Display.ZoomWorkSurface, 320, 240);
    CreateOffscreenSurface(Display.NoiseTileSurface, 32, 24);
    CreateOffscreenSurface(Display.WorkSurface, 320, 240);
}

// Fields 1 to 8: plug-in folder, title picture, password, its time, basic colour, opening cut.
void ReadStartSettings() {
    SettingsStream& s = Shell.SettingsFile;
    SeekSettingsStart(s);
    PluginFolder = ReadTextField(s);
    LoadPictureField(s, Display.VuntPictureSurface, 105);
    Shell.Password = ReadTextField(s);
    Shell.PassTime = static_cast<std::uint32_t>(ReadNumberField(s));
    Shell.BasicColorR = static_cast<std::uint8_t>(ReadNumberField(s));
    Shell.BasicColorG = static_cast<std::uint8_t>(ReadNumberField(s));
    Shell.BasicColorB = static_cast<std::uint8_t>(ReadNumberField(s));
    if (ReadByteField(s) != 0) OpeningZoom.OpeningCounter = 0;
}

bool DisplayReady() {
    const int result = InitDisplay();
    Shell.WindowOpen = Display.Ready;
    if (result == 0) return true;
    std::fprintf(stderr, "vunt-screensaver: cannot set up the display (result %d)\n", result);
    return false;
}

int EndSaver(int code) {
    Host().TraceRunEnd(PhaseName(Saver.SaverPhase));
    return code;
}

int RunSaver() {
    Shell.ProgramFolder = Host().ProgramFolder();
    Music.PlaylistPosition = StartRunMarker(Shell.ProgramFolder);
    OpenSettingsFile(Shell.ProgramFolder, Shell.SettingsFile);
    WindowCreated();
    TakeDesktopSnapshot();
    if (!DisplayReady()) {
        Shutdown();
        return EndSaver(1);
    }
    Host().ShowWindow();
    ClosingZoom.SoundOpen = Host().SoundOpen();
    ReadPixelFormat();
    Display.ColorKey = PackColor(Display.Layout.RedMax, 0, Display.Layout.BlueMax);
    SeedRandom(Host().RandomSeedValue());
    Pacing.FramePeriod = 266;
    CreateFirstSurfaces();
    ReadStartSettings();
    Shell.BasicDisplay = ReduceColor(Shell.BasicColorR, Shell.BasicColorG, Shell.BasicColorB);
    CopySnapshotToSurface(Shell.Snapshot, Display.WorkSurface.get());
    return EndSaver(RunLoop());
}

} // namespace

int SaverEntry(const std::string& commandLine) {
    if (!Host().AcquireInstanceLock()) return 0;
    Shell.InstanceLocked = true;
    const char mode = commandLine.size() >= 2 ? commandLine[1] : '\0';
    if (mode == 's' || mode == 'S') return RunSaver();
    if (mode != 'p') RunSetupMode(Host().ProgramFolder());
    Host().ReleaseInstanceLock();
    Shell.InstanceLocked = false;
    return 0;
}

} // namespace vunt
