// The background music: the built-in MIDI file repeated without end, or a playlist's entries in
// turn, with the keys N, P and V; started, advanced and stopped on the shell's requests.
#pragma once

#include <cstdint>
#include <string>

namespace vunt {

// Lifetime: the whole process, written only here (and MusicEntry by the song title, which puts
// the bare file name there); PlaylistPosition comes from the run marker and goes back to it on a
// clean exit, the rest from the loading pass; Shutdown stops and closes the music.
struct MusicState {
    // "default" for the built-in MIDI; otherwise the path of the playlist entry playing.
    std::string MusicEntry = "default";
    std::uint16_t PlaylistPosition = 0; // the 0-based index of the entry playing
    bool PlayBackMusic = false;
    bool MusicPaused = false;  // toggled by P, never reset otherwise
    bool MusicPlaying = false; // a piece was opened and started, and its end is not yet reported
    bool MusicStopped = false; // N or V stopped the piece: its end notice is on its way
    bool Opened = false;       // the music service has been given a piece
};
extern MusicState Music;
void ResetMusic();

// The playlist entry to start from (the run marker's, or 0 when the run does not resume).
void SetPlaylistPosition(std::uint16_t position);
// The BackMusic setting: a readable playlist is read and positioned at the stored entry; anything
// else (or "default") means the built-in MIDI file, written to the program folder when missing.
void PrepareBackMusic(const std::string& name);
// Whether a playlist is in use: N, P, V and A are music keys and each end starts the next entry.
bool PlaylistInUse();
// The PlayBackMusic setting: when set, the music starts (a playlist from its positioned entry,
// passing over entries that cannot be played); true when a playlist entry started (its title is
// to show).
bool StartBackgroundMusic(bool play);
// Opens path and plays it from its start; its end arrives as a MusicEnd message. Always 1.
int MusicOpenPlay(const std::string& path);
// The music end notice: the built-in MIDI again, or the playlist's next entry (passing over
// entries that cannot be played, at most once round the list); true when a playlist entry
// started (its title is to show).
bool NextMusicEntry();
// Keys N (next), P (pause and resume), V (back one entry) while a playlist is in use. A piece
// that plays is stopped and its end notice starts the entry; when nothing plays (a list with
// nothing playable) the entry is tried at once, and true says one started (its title is to show).
bool MusicKey(std::uint32_t key);
// Stops and closes the music (when it was started) and drops the playlist.
void MusicRelease();

} // namespace vunt
