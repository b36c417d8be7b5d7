// The playlist: the entry lines of an m3u file and the order in which they play.
//
// The file is text: LF or CR LF line ends, lines read in pieces of at most 255 bytes (a longer
// line gives several pieces), a piece that starts with '#' is a comment (so #EXTM3U and #EXTINF
// lines are skipped; an m3u8 file is read the same way, and a UTF-8 byte-order mark before the
// first line is no part of it), and every other one is an entry, an empty one too: a music
// file's path, resolved against the playlist's folder when it does not start with the path
// separator (Windows: or a drive, "C:\\"). A file URI (file:///path, file://localhost/path) is
// the path it names, percent-decoded; on Linux a '\\' in a path is a separator, as Windows
// players write them. Otherwise an entry is its bytes. Entries are numbered 0, 1, ... in file
// order however many there are; the last line needs no line end.
//
// Only the text is kept: an entry is found by walking its pieces from a known one, a piece at a
// time and never further than 255 bytes ahead, so every walk is linear in what it passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vunt {

// An entry of the playlist: its number and where its piece starts in the text.
struct PlaylistCursor {
    std::size_t Index = 0;
    std::size_t At = 0;
    bool operator==(const PlaylistCursor&) const = default;
};

// Lifetime: filled by the loading pass (LoadPlaylist), emptied by Shutdown (ClosePlaylist).
struct PlaylistState {
    bool PlaylistOpen = false;
    std::string PlaylistText;   // the file's first kMaxPlaylistBytes
    std::string PlaylistFolder; // relative entries resolve against it
    std::size_t EntryCount = 0;
    PlaylistCursor Playing; // the entry playing (or to play first)
    // The entry the next end of a piece starts: normally the one after the entry playing; the
    // back key sets it to the entry before (or, on the first entry, to the first one again).
    PlaylistCursor Next;
};
extern PlaylistState Playlist;
void ResetPlaylist();

inline constexpr std::size_t kPlaylistPiece = 255;
inline constexpr std::size_t kMaxPlaylistBytes = std::size_t{1} << 24;

// Makes text (of a playlist in folder) the playlist, its first entry playing.
void SetPlaylistText(std::string text, std::string folder);
// Every entry's path of a playlist text whose file lies in folder, in order ("" for an empty one).
std::vector<std::string> ReadPlaylistEntries(std::string_view text, const std::string& folder);
// The path of the entry at cursor; "" for an empty entry.
std::string PlaylistEntryPath(const PlaylistCursor& cursor);

// Reads the playlist file at path (its first kMaxPlaylistBytes) into Playlist; false when the
// file cannot be read.
bool LoadPlaylist(const std::string& path);
void ClosePlaylist();

// Playlist positioning: the entry numbered stored by the last run plays first (the first entry
// when the playlist is shorter). Call only when there are entries.
void PositionPlaylist(std::uint16_t stored);
// The end of the piece playing: Next plays now, and the one after it (wrapping to the first after
// the last) is next.
void AdvancePlaylist();
// The back key: true when there is an entry before the one playing, which is then next; false on
// the first entry, which is then next itself.
bool BackPlaylistEntry();

} // namespace vunt
