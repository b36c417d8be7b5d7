// ClosingStep's squeeze of the last picture and Shutdown's release order.
#include "shell/Closing.h"

#include "common/ProgramFolder.h"
#include "common/RunPhase.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Gamma.h"
#include "display/Zoom.h"
#include "effects/Model.h"
#include "effects/TypewriterText.h"
#include "pictures/BackgroundChange.h"
#include "pictures/FolderScan.h"
#include "pictures/StartPictures.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "shell/RunMarker.h"
#include "shell/Shell.h"
#include "sound/Music.h"
#include "sound/Playlist.h"
#include "sound/Sound.h"

namespace vunt {

// Ends a run in two stages. Each ClosingStep call moves the two scales held here one step down and
// draws a noise picture at that size; when the scales are used up, it either enters the blank
// phase or writes the clean-exit marker and posts Close. Shutdown then gives back what the run
// holds, in an order that matters. The scales keep their last values, so they must be reset before
// another closing sequence can run at full length.
ClosingState ClosingZoom;

void ResetClosing() {
    ClosingZoom = ClosingState{};
}

void RestoreClosingScales() {
    ClosingZoom.ClosingZoomX = ClosingZoom.ClosingZoomY = 800;
}

namespace {

// Moves the scales on; false at the end of the sequence.
bool ClosingScaleUpdate() {
    // The height goes first, at twice the width's speed. From 800 it takes 20 calls to reach 0,
    // which is raised to 5, while the width falls to 400. The width then needs 14 calls in steps
    // of 30: 13 bring it to 10, and the last gives -20, raised to 3. The 35th call returns false.
    if (ClosingZoom.ClosingZoomY > 5) {
        ClosingZoom.ClosingZoomX = static_cast<std::int16_t>(ClosingZoom.ClosingZoomX - 20);
        ClosingZoom.ClosingZoomY = static_cast<std::int16_t>(ClosingZoom.ClosingZoomY - 40);
        if (ClosingZoom.ClosingZoomY < 5) ClosingZoom.ClosingZoomY = 5;
        return true;
    }
    if (ClosingZoom.ClosingZoomX > 3) {
        ClosingZoom.ClosingZoomY = 5;
        ClosingZoom.ClosingZoomX = static_cast<std::int16_t>(ClosingZoom.ClosingZoomX - 30);
        if (ClosingZoom.ClosingZoomX < 3) ClosingZoom.ClosingZoomX = 3;
        return true;
    }
    return false;
}

void DrawClosingFrame() {
    const PixelLayout& l = Display.Layout;
    // Runs on each closing frame, along with fresh noise, so both go on while the picture shrinks.
    GammaDarken(1500);
    FillSurface(Display.BackBuffer.get(),
                PackColor(l.RedMax >> 1, l.GreenMax >> 1, l.BlueMax >> 1));
    NoiseMosaic(Display.WorkSurface.get(), 1023, PackColor(l.RedMax, l.GreenMax, l.BlueMax));
    ZoomBlit(Display.BackBuffer.get(), 0, 0, 320, 240, Display.WorkSurface.get(), 0, 0, 160, 120,
             static_cast<std::uint32_t>(ClosingZoom.ClosingZoomX),
             static_cast<std::uint32_t>(ClosingZoom.ClosingZoomY), CopyAll);
}

void CloseStreams() {
    CloseTypewriterText();
    ClosePlaylist();
}

void ReleaseWindow() {
    if (!Shell.WindowOpen) return;
    Host().CloseWindow();
    Shell.WindowOpen = false;
}

} // namespace

void ClosingStep() {
    if (!ClosingScaleUpdate()) {
        // The blank state returns without drawing. The clean exit writes its marker before posting
        // Close, then still draws one last frame at the smallest scales, because posting does not
        // end this call.
        if (Saver.BlankByTime) {
            EnterPhase(RunPhase::Blank);
            Host().MonitorLowPower();
            return;
        }
        WriteCleanExit();
        PostMessage(MessageType::Close);
    }
    DrawClosingFrame();
}

void WriteCleanExit() {
    WriteCleanExitMarker(Program.Folder, Music.PlaylistPosition);
}

void ReleaseSnapshot() {
    Shell.Snapshot = SnapshotDib{};
}

void Shutdown() {
    MusicRelease();
    // The pictures being decoded ahead read the display's pixel layout: they end first, at once
    // (a plug-in call under way is ended with its helper, never waited for).
    ResetBackgroundChange();
    CancelStartPictures();
    ReleaseDisplay();
    ReleaseWindow();
    SoundRelease();
    ReleaseSnapshot();
    CloseStreams();
    ReleaseWireModel();
    if (Shell.SettingsFile.open) CloseSettingsFile(Shell.SettingsFile);
    CloseFolderScan(SharedFolderScan);
    if (Shell.InstanceLocked) {
        Host().ReleaseInstanceLock();
        Shell.InstanceLocked = false;
    }
    PostQuitMessage(0);
}

} // namespace vunt
