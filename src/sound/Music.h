// The background music: the built-in MIDI file repeated, or a playlist positioned at the stored
// entry, started, advanced and stopped on the shell's requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vunt {

// Lifetime: the whole process, written only here; PlaylistPosition comes from the run marker, the
// rest from the loading pass; Shutdown closes the playlist.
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

// The playlist entry to start from (the run marker's, or 0 when the run does not resume).
void SetPlaylistPosition(std::uint16_t position);
// The BackMusic setting: a readable playlist is opened; anything else (or "default") means the
// built-in MIDI file, written to the program folder when missing.
void PrepareBackMusic(const std::string& name);
// The PlayBackMusic setting: when set, the music starts; true when a playlist entry started
// (its title is to show).
bool StartBackgroundMusic(bool play);
// Opens path and plays it from its start; its end arrives as a MusicEnd message.
int MusicOpenPlay(const std::string& path);
// Opens the playlist at path and sets MusicEntry to its entry number PlaylistPosition.
bool OpenPlaylist(const std::string& path);
// The music end notice: the built-in MIDI again, or the playlist's next entry; true when a
// playlist entry started (its title is to show).
bool NextMusicEntry();
// Keys N (next), P (pause and resume), V (previous) while a playlist is in use.
void MusicKey(std::uint32_t key);
// Stops and closes the music (when it plays) and the playlist.
void MusicRelease();
// Drops the playlist's entries.
void ClosePlaylist();

} // namespace vunt
