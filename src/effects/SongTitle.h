// The song title: the name of the music entry that has just started slides in from the right,
// blinks, and leaves in one of two stretching zooms.
#pragma once

#include <cstdint>

namespace vunt {

// Lifetime: the whole process. A showing is asked for by the loading pass, the music's next
// entry and the window procedure's re-show request; SongTitleStep runs it to its end.
struct SongTitleState {
    bool TitlePending = false;       // a title is to be shown or is being shown
    std::uint16_t TitleFrame = 0;    // frames of the current showing; 0 before its first
    std::uint16_t TitleWidth = 0;    // pixels of the title in TitleStripSurface
    std::uint8_t TitleExitStyle = 0; // 1: stretches sideways and flattens; 0: narrows and drops
    std::uint32_t TitleScaleX = 0, TitleScaleY = 0; // the exit zoom's scales in 1/512
    bool TitleShownAgain = false; // the A key's showing: a bare name keeps the last strip
};
extern SongTitleState SongTitle;
void ResetSongTitle();

// A playlist entry has started: its title shows from the next frame on.
void RequestSongTitle();
// The A key: the current title once more, with a random exit style, from full scale.
void ShowSongTitleAgain();

// One frame of the title of MusicEntry over the BackBuffer (FadeIn and Running frames).
void SongTitleStep();

} // namespace vunt
