// The background music as the shell starts, advances and stops it: the built-in MIDI file
// repeated, or a playlist positioned at the stored entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vunt {

// Lifetime: the whole process; PlaylistPosition comes from the run marker, the rest from the
// loading pass; Shutdown closes the playlist.
struct MusicState {
    std::string MusicEntry = "default"; // the entry playing, or "default" for the built-in MIDI
    std::uint16_t PlaylistPosition = 0;
    bool PlaylistOpen = false;
    std::vector<std::string> PlaylistEntries; // entry lines, line ends cut, full paths
    bool PlayBackMusic = false;
    bool MusicPaused = false;
    bool PlaylistRewound = false; // V on the first entry: the next entry is the first again
    bool Opened = false;
};
extern MusicState Music;
void ResetMusic();

// Opens path and plays it from its start; its end arrives as a MusicEnd message.
int MusicOpenPlay(const std::string& path);
// Opens the playlist at path and sets MusicEntry to its entry number PlaylistPosition.
bool OpenPlaylist(const std::string& path);
// The music end notice: the built-in MIDI again, or the playlist's next entry.
void NextMusicEntry();
// Keys N (next), P (pause and resume), V (previous) while a playlist is in use.
void MusicKey(std::uint32_t key);
// Stops and closes the music (when it plays) and the playlist.
void MusicRelease();

} // namespace vunt
