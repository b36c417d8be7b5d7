// Walking a playlist's pieces: the entries, positioning, the next entry and the one before.
#include "sound/Playlist.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"

#include <algorithm>
#include <cstring>

namespace vunt {

PlaylistState Playlist;

void ResetPlaylist() {
    Playlist = PlaylistState{};
}

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The end of the piece that starts at at: after its LF, or 255 bytes on, or the end of the text.
std::size_t PieceEnd(std::string_view text, std::size_t at) {
    const std::size_t limit = std::min(text.size() - at, kPlaylistPiece);
    const void* lf = std::memchr(text.data() + at, '\n', limit);
    return lf == nullptr ? at + limit : static_cast<const char*>(lf) - text.data() + 1;
}

// The first entry piece at or after at; kNone when only comments follow.
std::size_t EntryFrom(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == '#') at = PieceEnd(text, at);
    return at < text.size() ? at : kNone;
}

// The start of the piece that ends at at (at > 0): a piece that does not start a line follows a
// whole piece of 255 bytes; otherwise the pieces of the line before are counted from its start.
std::size_t PieceBefore(std::string_view text, std::size_t at) {
    if (text[at - 1] != '\n') return at - kPlaylistPiece;
    const std::size_t lf = at >= 2 ? text.rfind('\n', at - 2) : kNone;
    const std::size_t line = lf == kNone ? 0 : lf + 1;
    return line + (at - 1 - line) / kPlaylistPiece * kPlaylistPiece;
}

// A piece without its LF or CR LF, cut at a NUL as the C string of a read line would be.
std::string_view CutLineEnd(std::string_view piece) {
    piece = piece.substr(0, piece.find('\0'));
    if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    return piece;
}

std::string EntryPath(std::string_view text, std::size_t at, const std::string& folder) {
    const std::string_view line = CutLineEnd(text.substr(at, PieceEnd(text, at) - at));
    if (line.empty() || IsAbsolutePath(line)) return std::string(line);
    return JoinPath(folder, std::string(line));
}

PlaylistCursor FirstEntry() {
    const std::size_t at = EntryFrom(Playlist.PlaylistText, 0);
    return {0, at == kNone ? 0 : at};
}

// The entry after cursor, the first one after the last.
PlaylistCursor Following(const PlaylistCursor& cursor) {
    const std::string_view text = Playlist.PlaylistText;
    const std::size_t at = EntryFrom(text, PieceEnd(text, cursor.At));
    return at == kNone ? FirstEntry() : PlaylistCursor{cursor.Index + 1, at};
}

// The entry before cursor, which is not the first.
PlaylistCursor Preceding(const PlaylistCursor& cursor) {
    const std::string_view text = Playlist.PlaylistText;
    std::size_t at = cursor.At;
    do {
        at = PieceBefore(text, at);
    } while (text[at] == '#');
    return {cursor.Index - 1, at};
}

} // namespace

void SetPlaylistText(std::string text, std::string folder) {
    Playlist.PlaylistText = std::move(text);
    Playlist.PlaylistFolder = std::move(folder);
    Playlist.PlaylistOpen = true;
    const std::string_view all = Playlist.PlaylistText;
    Playlist.EntryCount = 0;
    for (std::size_t at = EntryFrom(all, 0); at != kNone; at = EntryFrom(all, PieceEnd(all, at)))
        ++Playlist.EntryCount;
    Playlist.Playing = FirstEntry();
    Playlist.Next = Following(Playlist.Playing);
}

std::vector<std::string> ReadPlaylistEntries(std::string_view text, const std::string& folder) {
    std::vector<std::string> entries;
    for (std::size_t at = EntryFrom(text, 0); at != kNone; at = EntryFrom(text, PieceEnd(text, at)))
        entries.push_back(EntryPath(text, at, folder));
    return entries;
}

std::string PlaylistEntryPath(const PlaylistCursor& cursor) {
    if (Playlist.EntryCount == 0 || cursor.At >= Playlist.PlaylistText.size()) return {};
    return EntryPath(Playlist.PlaylistText, cursor.At, Playlist.PlaylistFolder);
}

bool LoadPlaylist(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFilePrefix(path, kMaxPlaylistBytes, bytes)) return false;
    SetPlaylistText(std::string(bytes.begin(), bytes.end()), FolderOf(path));
    return true;
}

void ClosePlaylist() {
    ResetPlaylist();
}

void PositionPlaylist(std::uint16_t stored) {
    PlaylistCursor cursor = FirstEntry();
    if (stored < Playlist.EntryCount) {
        while (cursor.Index < stored) cursor = Following(cursor);
    }
    Playlist.Playing = cursor;
    Playlist.Next = Following(cursor);
}

void AdvancePlaylist() {
    Playlist.Playing = Playlist.Next;
    Playlist.Next = Following(Playlist.Playing);
}

bool BackPlaylistEntry() {
    if (Playlist.Playing.Index == 0) {
        Playlist.Next = Playlist.Playing;
        return false;
    }
    Playlist.Next = Preceding(Playlist.Playing);
    return true;
}

} // namespace vunt
