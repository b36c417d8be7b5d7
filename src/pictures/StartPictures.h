// The pictures of the settings loaded at start (title, background, glyph strip), decoded on the
// worker so that no frame waits for a plug-in: the built-in picture stands in until its own is
// made.
#pragma once

#include "display/Surface.h"

#include <string>

namespace vunt {

// How many frames the frame that first shows a start picture waits for it (about 2 s) before
// the show goes on with the built-in picture in its place.
inline constexpr int kStartPictureWaitFrames = 120;

// Fills slot with built-in bitmap builtInId at once and, when path names a file of the user's,
// starts making the setting's picture (LoadPictureField) on the worker; TakeStartPictures puts it
// in the slot. name (the setting's) goes into the trace events.
void StartPictureField(const std::string& name, const std::string& path, SurfaceSlot& slot,
                       int builtInId);
// Puts every picture made since into its slot, its plug-in events into this frame's trace. In a
// headless run each is waited for (the virtual clock stands still), so it is always taken on the
// frame that asks first.
void TakeStartPictures();
// Whether the picture started for slot is still being made.
bool StartPicturePending(const SurfaceSlot& slot);
// A frame that waits for slot's picture: true while it is still being made and fewer than
// kStartPictureWaitFrames frames have waited for it (traced "picture=wait:NAME" on the first);
// false once the show goes on, after "picture=standin:NAME" when the built-in one stays in for
// now. A picture that comes later takes the built-in one's place ("picture=late:NAME").
bool WaitForStartPicture(const SurfaceSlot& slot);
// The slot's content is no longer the built-in picture (the slideshow has drawn over the
// background): a picture that comes later is dropped.
void KeepStartPictureSlot(const SurfaceSlot& slot);
// Ends the pictures being made at once (a plug-in call under way ends with its helper) and
// forgets them: the slots keep what they hold.
void CancelStartPictures();

} // namespace vunt
