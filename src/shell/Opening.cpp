// OpeningStep's title zoom and the loading pass LoadSettingsRest, in their fixed order.
#include "shell/Opening.h"

#include "common/Hosting.h"
#include "common/RunPhase.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Gamma.h"
#include "display/Zoom.h"
#include "effects/Compose.h"
#include "effects/EffectChoice.h"
#include "effects/Model.h"
#include "effects/SongTitle.h"
#include "effects/StatusOverlay.h"
#include "effects/TypewriterText.h"
#include "pictures/BackgroundChange.h"
#include "pictures/PictureLoad.h"
#include "pictures/StartPictures.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "shell/MessageBox.h"
#include "shell/Shell.h"
#include "sound/Music.h"
#include "sound/Sound.h"
#include "sound/TouchSound.h"

namespace vunt {

// Runs the opening one step at a time, then loads what the run still needs. While OpeningCounter
// is not zero, OpeningStep draws a zoom frame over the work surface's picture; at zero it calls
// LoadSettingsRest, whose last act is to enter the FadeIn phase. A nonzero OpeningCut setting
// zeroes the counter beforehand, so the first step already loads.
OpeningState OpeningZoom;

void ResetOpening() {
    OpeningZoom = OpeningState{};
}

namespace {

void OpeningZoomFrame() {
    // Grows by a thirty-second each frame, so 3200 becomes 3300. The zoom gets only the part above
    // the low 16 bits, which carry the fraction between frames.
    OpeningZoom.OpeningScale += OpeningZoom.OpeningScale >> 5;
    // Lowered before the mosaic uses it: a counter of 1 draws its last frame with 0, and the next
    // step loads.
    --OpeningZoom.OpeningCounter;
    GammaGreenBoost(30);
    const auto scale = static_cast<std::uint32_t>(OpeningZoom.OpeningScale >> 16);
    ZoomBlit(Display.BackBuffer.get(), 0, 0, 320, 240, Display.VuntPictureSurface.get(), 0, 0, 160,
             120, scale, scale, CopyKeyed);
    NoiseMosaic(Display.BackBuffer.get(), OpeningZoom.OpeningCounter, BasicColorPixel());
}

void CreateLoadingSurfaces() {
    CreateOffscreenSurface(Display.TextSurface, 320, 240);
    CreateOffscreenSurface(Display.NextPictureSurface, 320, 240);
    CreateOffscreenSurface(Display.TitleStripSurface, 320, 16);
    FillSurface(Display.TextSurface.get(), Display.ColorKey);
    FillSurface(Display.BackBuffer.get(), BasicColorPixel());
    FillSurface(Display.PrimarySurface.get(), BasicColorPixel());
}

void FinishLoading() {
    OpeningZoom.LoadingPictures = false;
    StartChangeClock();
    CloseSettingsFile(Shell.SettingsFile);
    const Rgb green = ReduceColor(0, Shell.BasicColorG, 0);
    CreateLinePen(PackColor(0, green.g, 0));
    GammaGreenBoost(60000);
    EnterPhase(RunPhase::FadeIn);
}

// Both pictures of the loading pass are asked, so that each counts this frame.
bool WaitForLoadingPictures() {
    const bool back = WaitForStartPicture(Display.BackPictureSurface);
    const bool font = WaitForStartPicture(Display.FontSurface);
    return back || font;
}

// A frame after the loading pass while its pictures are made: the basic colour, as it showed.
void LoadingPicturesFrame() {
    FillSurface(Display.BackBuffer.get(), BasicColorPixel());
    if (!WaitForLoadingPictures()) FinishLoading();
}

} // namespace

void OpeningStep() {
    BlitFast(Display.BackBuffer.get(), 0, 0, 320, 240, Display.WorkSurface.get(), 0, 0, CopyAll);
    if (OpeningZoom.LoadingPictures) {
        LoadingPicturesFrame();
    } else if (OpeningZoom.OpeningCounter != 0) {
        // Until the title picture is made, the desktop alone, as before the zoom.
        if (OpeningZoom.OpeningCounter == 255 && WaitForStartPicture(Display.VuntPictureSurface))
            return;
        OpeningZoomFrame();
    } else {
        LoadSettingsRest();
    }
}

namespace {

// A host owns the screen's power and the room's quiet: no countdown blank, and the touch sound
// and the music only with --sound.
void LeaveToHost(Settings& f) {
    f.toBlankScrTime = 0;
    // With sound allowed, the file's own PlaySound and PlayBackMusic values stand; they are not
    // forced on.
    if (Hosting.Sound) return;
    f.PlaySound = 0;
    f.PlayBackMusic = 0;
}

} // namespace

void LoadSettingsRest() {
    CreateLoadingSurfaces();
    Settings& f = Shell.Fields;
    ReadSettingsFields(Shell.SettingsFile, 9, kSettingsFieldCount, f);
    if (Hosting.Hosted) LeaveToHost(f);
    if (f.Resume == 0) SetPlaylistPosition(0);
    StartPictureField("BackPicture", f.BackPicture, Display.BackPictureSurface, 107);
    StartPictureField("FontPicture", f.FontPicture, Display.FontSurface, 106);
    TakeStartPictures();
    ApplyModelSettings(f);
    OpenTypewriterText(f.TEXT);
    ApplyTypewriterSettings(f);
    PrepareTouchSound(f.TouchSound, f.PlaySound != 0);
    if (const auto message = LoadWave(Sound.TouchSoundPath)) {
        ShowMessageBox(message->text, message->caption);
    }
    PrepareBackMusic(f.BackMusic);
    ApplyComposeSettings(f, TypewriterText.TextStream != nullptr);
    ApplyEffectChoice();
    if (StartBackgroundMusic(f.PlayBackMusic != 0)) RequestSongTitle();
    ApplyOverlaySettings(f);
    PrepareBackgroundChange(f);
    TakeStartPictures();
    OpeningZoom.LoadingPictures = WaitForLoadingPictures();
    if (!OpeningZoom.LoadingPictures) FinishLoading();
}

} // namespace vunt
