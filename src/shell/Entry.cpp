// Mode selection from the command line and the saver's start-up steps, in their binding order.
#include "shell/Entry.h"

#include "common/FileFault.h"
#include "common/FileIo.h"
#include "common/Hosting.h"
#include "common/ProgramFolder.h"
#include "common/Random.h"
#include "common/RunPhase.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Stretch.h"
#include "pictures/PictureLoad.h"
#include "pictures/StartPictures.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "shell/Closing.h"
#include "shell/MessageBox.h"
#include "shell/Opening.h"
#include "shell/RunLoop.h"
#include "shell/RunMarker.h"
#include "shell/RunSettings.h"
#include "shell/SetupMode.h"
#include "shell/Shell.h"
#include "shell/WindowProc.h"
#include "sound/Music.h"
#include "sound/Sound.h"

#include <cstdio>

namespace vunt {

namespace {

// The part of the desktop the show covers stretched into the 320 x 240 snapshot; black where
// there is none.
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
    Settings& f = Shell.Fields;
    ReadSettingsFields(Shell.SettingsFile, 1, 8, f);
    PluginFolder = f.SusiePlugIn;
    // Made on the worker: the built-in title stands in until the first zoom frame takes it.
    StartPictureField("VuntPicture", f.VuntPicture, Display.VuntPictureSurface, 105);
    TakeStartPictures();
    Shell.Password = Hosting.Hosted ? std::string() : f.Password; // the host does the locking
    Shell.PassTime = static_cast<std::uint32_t>(f.PassTime);
    Shell.BasicColorR = static_cast<std::uint8_t>(f.BasicColorR);
    Shell.BasicColorG = static_cast<std::uint8_t>(f.BasicColorG);
    Shell.BasicColorB = static_cast<std::uint8_t>(f.BasicColorB);
    if (f.OpeningCut != 0) OpeningZoom.OpeningCounter = 0;
}

// The settings file, or the notice of a missing one and the default record in its place; the
// run's own settings over it.
void OpenSettings() {
    if (!ReadSettingsFile(Program.Folder, Shell.SettingsFile)) {
        // A host's window takes no answers: the defaults are written without a word.
        if (!Hosting.Hosted) ShowMessageBox(MissingSettingsNotice());
        CreateDefaultSettings(Program.Folder, Shell.SettingsFile);
    }
    ApplyRunSettings(Program.Folder, Shell.SettingsFile);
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
    return ExitCodeWithFileFaults(code);
}

// The running mark, made only once the saver shows; hosted copies make it as one saver.
void MarkRunStart() {
    if (Hosting.Hosted) {
        SetPlaylistPosition(JoinCopiesMarker(Program.Folder));
    } else {
        MarkSaverRunning(Program.Folder);
    }
}

int RunSaver() {
    if (!Hosting.Hosted) SetPlaylistPosition(CheckStartMarker(Program.Folder));
    OpenSettings();
    WindowCreated();
    TakeDesktopSnapshot();
    if (!DisplayReady()) {
        Shutdown();
        return EndSaver(1);
    }
    Host().ShowWindow();
    MarkRunStart();
    if (!Hosting.Hosted || Hosting.Sound) OpenSoundService();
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
    Program.Folder = Host().ProgramFolder();
    // Hosted copies (one per monitor) share the lock; every other start holds it alone.
    // A lock another copy holds ends this start (code 0); one that cannot be had at all, code 1.
    if (!(Hosting.Hosted ? Host().AcquireSharedInstanceLock() : Host().AcquireInstanceLock()))
        return Host().InstanceLockUnusable() ? 1 : 0;
    Shell.InstanceLocked = true;
    RemoveStaleTemporaries(Program.Folder);
    const char mode = commandLine.size() >= 2 ? commandLine[1] : '\0';
    if (mode == 's' || mode == 'S') return RunSaver();
    if (mode != 'p') RunSetupMode(Program.Folder);
    Host().ReleaseInstanceLock();
    Shell.InstanceLocked = false;
    return 0;
}

} // namespace vunt
