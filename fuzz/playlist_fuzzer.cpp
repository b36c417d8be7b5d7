// libFuzzer target for the playlist reader: any bytes as a playlist, up to the reader's own cap
// (run-fuzzer.sh allows inputs that large, so a walk that is not linear shows as a timeout).
// Every entry must be empty or a path of at most one piece below the folder, and every walk
// (positioning, ends, the back key) must meet the entries the listing finds, under their numbers.
#include "sound/Playlist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > vunt::kMaxPlaylistBytes) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> entries = vunt::ReadPlaylistEntries(text, "/pl");
    for (const std::string& entry : entries) {
        Check(entry.empty() || (entry.front() == '/' && entry.size() <= 4 + vunt::kPlaylistPiece &&
                                entry.find('\0') == std::string::npos && entry.back() != '\n'));
    }
    vunt::ResetPlaylist();
    vunt::SetPlaylistText(std::string(text), "/pl");
    Check(vunt::Playlist.EntryCount == entries.size());
    if (entries.empty()) return 0;
    const auto& playing = vunt::Playlist.Playing;
    vunt::PositionPlaylist(static_cast<std::uint16_t>(size > 1 ? data[0] | data[1] << 8 : 0));
    for (std::size_t i = 2; i < size && i < 4096; ++i) {
        if ((data[i] & 1) == 0 || vunt::BackPlaylistEntry()) vunt::AdvancePlaylist();
        Check(playing.Index < entries.size() &&
              vunt::PlaylistEntryPath(playing) == entries[playing.Index]);
    }
    return 0;
}
