// libFuzzer target for the playlist reader: any bytes as a playlist; every entry must be a
// non-empty path of at most one piece below the folder, and the order of entries must stay in
// range.
#include "sound/Playlist.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vunt::ResetPlaylist();
    vunt::Playlist.PlaylistEntries = vunt::ReadPlaylistEntries(text, "/pl");
    for (const std::string& entry : vunt::Playlist.PlaylistEntries) {
        if (entry.empty() || entry.front() != '/' || entry.size() > 4 + vunt::kPlaylistPiece ||
            entry.find('\0') != std::string::npos || entry.back() == '\n')
            __builtin_trap();
    }
    const std::size_t count = vunt::Playlist.PlaylistEntries.size();
    if (count == 0) return 0;
    std::uint16_t position = vunt::PositionPlaylist(size > 0 ? data[0] : 0);
    for (std::size_t i = 1; i < size && i < 64; ++i) {
        if ((data[i] & 1) == 0 || vunt::BackPlaylistEntry(position))
            position = vunt::AdvancePlaylist();
        if (position >= count) __builtin_trap();
    }
    return 0;
}
