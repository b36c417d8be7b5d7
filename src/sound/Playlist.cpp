// Walking a playlist's pieces: the entries, positioning, the next entry and the one before.
#include "sound/Playlist.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"

#include <algorithm>
#include <cctype>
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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text without the UTF-8 byte-order mark an editor may write before the first line.
std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each %XX as its byte; a '%' without two hex digits after it stays as it is. False for %00:
// no path holds a NUL.
bool PercentDecode(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const int high = i + 2 < in.size() && in[i] == '%' ? HexDigit(in[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(in[i + 2]) : -1;
        if (low < 0) {
            out += in[i];
            continue;
        }
        if (high == 0 && low == 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// The local path a file URI names, percent-decoded: file:///path or file://localhost/path (on
// Windows file:///C:/path is C:\path and file://server/share/path the share's path). False for
// any other line, which is then a path as written.
bool FileUriPath(std::string_view line, std::string& path) {
    constexpr std::string_view kScheme = "file://";
    if (line.size() <= kScheme.size() || !EqualsNoCase(line.substr(0, kScheme.size()), kScheme))
        return false;
    const std::string_view rest = line.substr(kScheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host = rest.substr(0, slash);
    const bool local = host.empty() || EqualsNoCase(host, "localhost");
    std::string decoded;
    if (!PercentDecode(rest.substr(slash), decoded)) return false;
#ifdef _WIN32
    if (!local) {
        decoded = "//" + std::string(host) + decoded;
    } else if (decoded.size() >= 3 && std::isalpha(static_cast<unsigned char>(decoded[1])) &&
               (decoded[2] == ':' || decoded[2] == '|')) {
        decoded.erase(0, 1);
        decoded[1] = ':';
    }
    std::replace(decoded.begin(), decoded.end(), '/', kPathSeparator);
#else
    if (!local) return false;
#endif
    path = std::move(decoded);
    return true;
}

// An entry line as a path: a file URI decoded; otherwise the line itself, where on Linux a '\'
// is a separator, as players on Windows write it; a relative path resolves against folder.
std::string EntryPath(std::string_view text, std::size_t at, const std::string& folder) {
    const std::string_view line = CutLineEnd(text.substr(at, PieceEnd(text, at) - at));
    std::string path;
    if (FileUriPath(line, path)) return path;
    path = line;
#ifndef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    if (path.empty() || IsAbsolutePath(path)) return path;
    return JoinPath(folder, path);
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
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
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
    text = WithoutByteOrderMark(text);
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
