// Background music through the platform's music service: the built-in MIDI repeated, or the
// entries of an m3u playlist in turn, with the keys N, P and V.
#include "sound/Music.h"

#include "effects/StatusOverlay.h"
#include "platform/Platform.h"
#include "shell/Shell.h"

#include <algorithm>
#include <fstream>

namespace vunt {

MusicState Music;

void ResetMusic() {
    Music = MusicState{};
}

namespace {

constexpr std::size_t kMaxPlaylistEntries = 65536;
constexpr std::size_t kMaxPlaylistBytes = std::size_t{1} << 24;
constexpr std::size_t kMaxLine = 255;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A line without its LF or CR LF; a relative entry resolved against the playlist's folder.
std::string EntryPath(std::string line, const std::string& folder) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '/') return line;
    return folder + "/" + line;
}

void PlayCurrentEntry() {
    if (Music.PlaylistEntries.empty()) return;
    Music.MusicEntry = Music.PlaylistEntries[Music.PlaylistPosition];
    SongTitle.TitlePending = true;
    SongTitle.TitleFrame = 0;
    Host().MusicClose();
    MusicOpenPlay(Music.MusicEntry);
}

} // namespace

int MusicOpenPlay(const std::string& path) {
    Host().MusicOpen(path);
    Host().MusicPlay();
    Music.Opened = true;
    return 1;
}

bool OpenPlaylist(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text;
    char chunk[65536];
    while (text.size() < kMaxPlaylistBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    const std::string folder = FolderOf(path);
    std::size_t start = 0;
    while (start < text.size() && Music.PlaylistEntries.size() < kMaxPlaylistEntries) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, std::min(end - start, kMaxLine));
        start = end;
        if (line.empty() || line.front() == '#') continue;
        const std::string entry = EntryPath(line, folder);
        if (!entry.empty()) Music.PlaylistEntries.push_back(entry);
    }
    Music.PlaylistOpen = true;
    if (Music.PlaylistPosition >= Music.PlaylistEntries.size()) Music.PlaylistPosition = 0;
    if (!Music.PlaylistEntries.empty()) {
        Music.MusicEntry = Music.PlaylistEntries[Music.PlaylistPosition];
    }
    return true;
}

void NextMusicEntry() {
    if (Music.MusicEntry == "default") {
        Host().MusicClose();
        MusicOpenPlay(ProgramPath("VuntScreenSaver.mid"));
        return;
    }
    if (Music.PlaylistEntries.empty()) return;
    Music.PlaylistPosition = static_cast<std::uint16_t>(Music.PlaylistPosition + 1);
    if (Music.PlaylistRewound || Music.PlaylistPosition >= Music.PlaylistEntries.size()) {
        Music.PlaylistPosition = 0;
    }
    Music.PlaylistRewound = false;
    PlayCurrentEntry();
}

void MusicKey(std::uint32_t key) {
    if (key == 'N') {
        Host().MusicStop();
    } else if (key == 'P') {
        Music.MusicPaused = !Music.MusicPaused;
        if (Music.MusicPaused) {
            Host().MusicPause();
        } else {
            Host().MusicResume();
        }
    } else if (key == 'V' && Music.PlaylistPosition > 0) {
        Music.PlaylistPosition = static_cast<std::uint16_t>(Music.PlaylistPosition - 2);
        Host().MusicStop();
    } else if (key == 'V') {
        // No entry before the first: the piece plays on, and the first entry follows it again.
        Music.PlaylistRewound = true;
    }
}

void MusicRelease() {
    if (Music.PlayBackMusic && Music.Opened) {
        Host().MusicStop();
        Host().MusicClose();
        Music.Opened = false;
    }
    Music.PlaylistEntries.clear();
    Music.PlaylistOpen = false;
}

} // namespace vunt
