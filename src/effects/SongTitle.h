// The song title: the name of the music entry that has just started slides in from the right,
// blinks, and leaves in one of two stretching zooms.
#pragma once

#include <cstdint>
#include <string>

namespace vunt {

// Lifetime: the whole process. A showing is asked for by the loading pass, the music's next
// entry and the window procedure's re-show request; SongTitleStep runs it to its end.
struct SongTitleState {
    bool TitlePending = false;       // a title is to be shown or is being shown
    std::uint16_t TitleFrame = 0;    // frames of the current showing; 0 before its first
    std::uint16_t TitleWidth = 0;    // pixels of the title in TitleStripSurface
    std::uint8_t TitleExitStyle = 0; // 1: stretches sideways and flattens; 0: narrows and drops
    std::uint32_t TitleScaleX = 0, TitleScaleY = 0; // the exit zoom's scales in 1/512
};
extern SongTitleState SongTitle;
void ResetSongTitle();

// A new showing from the next frame on, for the entry that has just started.
void StartSongTitle();

// The first frame of a showing: entry (a path, or a bare name) becomes its file name, which is
// drawn into TitleStripSurface without a three-letter extension, with a new exit style and
// scales. False, with the showing given up, when a byte of the name is below 32 as a signed byte.
bool TitleFirstFrame(std::string& entry);
// One frame of the showing over the BackBuffer: entering, blinking or leaving.
void TitleShowingFrame();

} // namespace vunt
