// Reading a playlist's entry lines and keeping their order: positioning, the next entry, back.
#include "sound/Playlist.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"

#include <algorithm>

namespace vunt {

PlaylistState Playlist;

void ResetPlaylist() {
    Playlist = PlaylistState{};
}

namespace {

// A piece without its LF or CR LF, cut at a NUL as the C string of a read line would be.
std::string_view CutLineEnd(std::string_view piece) {
    piece = piece.substr(0, piece.find('\0'));
    if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    return piece;
}

std::string EntryPath(std::string_view line, const std::string& folder) {
    if (IsAbsolutePath(line)) return std::string(line);
    return JoinPath(folder, std::string(line));
}

std::uint16_t Following(std::uint16_t position) {
    const std::size_t next = std::size_t{position} + 1;
    return next < Playlist.PlaylistEntries.size() ? static_cast<std::uint16_t>(next) : 0;
}

} // namespace

std::vector<std::string> ReadPlaylistEntries(std::string_view text, const std::string& folder) {
    std::vector<std::string> entries;
    while (!text.empty() && entries.size() < kMaxPlaylistEntries) {
        const std::size_t lineEnd = text.find('\n');
        const std::size_t length =
            std::min(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1, kPlaylistPiece);
        const std::string_view piece = text.substr(0, length);
        text.remove_prefix(length);
        if (piece.front() == '#') continue;
        const std::string_view line = CutLineEnd(piece);
        if (!line.empty()) entries.push_back(EntryPath(line, folder));
    }
    return entries;
}

bool LoadPlaylist(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFilePrefix(path, kMaxPlaylistBytes, bytes)) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Playlist.PlaylistEntries = ReadPlaylistEntries(text, FolderOf(path));
    Playlist.PlaylistOpen = true;
    Playlist.PlaylistNext = 0;
    return true;
}

void ClosePlaylist() {
    ResetPlaylist();
}

std::uint16_t PositionPlaylist(std::uint16_t stored) {
    const std::uint16_t position = stored < Playlist.PlaylistEntries.size() ? stored : 0;
    Playlist.PlaylistNext = Following(position);
    return position;
}

std::uint16_t AdvancePlaylist() {
    const std::uint16_t position =
        Playlist.PlaylistNext < Playlist.PlaylistEntries.size() ? Playlist.PlaylistNext : 0;
    Playlist.PlaylistNext = Following(position);
    return position;
}

bool BackPlaylistEntry(std::uint16_t position) {
    Playlist.PlaylistNext = position > 0 ? static_cast<std::uint16_t>(position - 1) : 0;
    return position > 0;
}

} // namespace vunt
