// The playlist: the entry lines of an m3u file and the order in which they play.
//
// The file is text: LF or CR LF line ends, lines read in pieces of at most 255 bytes (a longer
// line gives several pieces), a piece that starts with '#' is a comment (so #EXTM3U and #EXTINF
// lines are skipped; an m3u8 file is read the same way), an empty one is skipped, and every other
// one is an entry: a music file's path, resolved against the playlist's folder when it does not
// start with the path separator (Windows: or a drive, "C:\\"). The last line needs no line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vunt {

// Lifetime: filled by the loading pass (LoadPlaylist), emptied by Shutdown (ClosePlaylist).
struct PlaylistState {
    bool PlaylistOpen = false;
    std::vector<std::string> PlaylistEntries; // at most kMaxPlaylistEntries
    // The entry the next end of a piece starts: normally the one after the entry playing; the
    // back key sets it to the entry before (or, on the first entry, to the first one again).
    std::uint16_t PlaylistNext = 0;
};
extern PlaylistState Playlist;
void ResetPlaylist();

inline constexpr std::size_t kPlaylistPiece = 255;
inline constexpr std::size_t kMaxPlaylistBytes = std::size_t{1} << 24;
inline constexpr std::size_t kMaxPlaylistEntries = 65536;

// The entries of a playlist text whose file lies in folder.
std::vector<std::string> ReadPlaylistEntries(std::string_view text, const std::string& folder);

// Reads the playlist file at path (its first kMaxPlaylistBytes) into Playlist; false when the
// file cannot be read.
bool LoadPlaylist(const std::string& path);
void ClosePlaylist();

// Playlist positioning: the entry to start with for the position stored by the last run (the
// first entry when the playlist is shorter). Call only when there are entries.
std::uint16_t PositionPlaylist(std::uint16_t stored);
// The entry that the end of the piece now playing starts; the one after it (wrapping to the
// first after the last) is then next.
std::uint16_t AdvancePlaylist();
// The back key while the entry at position plays: true when there is an entry before it, which
// is then next; false on the first entry, which is then next itself.
bool BackPlaylistEntry(std::uint16_t position);

} // namespace vunt
