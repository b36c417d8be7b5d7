// The Opening phase: the title zoom over the desktop, then the loading pass that reads settings
// fields 9 to 52, writes the missing asset files and starts the show.
#pragma once

#include <cstdint>

namespace vunt {

// The zoom. Lifetime: the whole process; never reset, so the zoom runs once per run.
struct OpeningState {
    std::uint8_t OpeningCounter = 255; // 0 when OpeningCut is set
    std::int32_t OpeningScale = 65536; // 16.16 fixed point
    bool LoadingPictures = false;      // the loading pass is done but for its pictures
};
extern OpeningState OpeningZoom;
void ResetOpening();

// One Opening frame: the desktop, then a zoom frame or the loading pass. The first zoom frame
// waits for the title picture and the end of the loading pass for the background and the glyph
// strip while they are made on the worker (at most kStartPictureWaitFrames frames each, messages
// handled between them as ever); then the built-in picture stands in until its own is made.
void OpeningStep();
// The loading pass (one frame): reads fields 9 to 52 into Shell.Fields, then applies them in the
// file's order to their owners and loads what they name; ends in FadeIn, or in the frames that
// wait for its pictures.
void LoadSettingsRest();

} // namespace vunt
