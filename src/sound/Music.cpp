// Background music through the platform's music service: the built-in MIDI repeated, or the
// entries of an m3u playlist in turn, with the keys N, P and V.
#include "sound/Music.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"
#include "platform/Platform.h"

#include <algorithm>

namespace vunt {

MusicState Music;

void ResetMusic() {
    Music = MusicState{};
}

namespace {

constexpr std::size_t kMaxPlaylistEntries = 65536;
constexpr std::size_t kMaxPlaylistBytes = std::size_t{1} << 24;
constexpr std::size_t kMaxLine = 255;

std::string PlaylistFolder(const std::string& path) {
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

bool PlayCurrentEntry() {
    if (Music.PlaylistEntries.empty()) return false;
    Music.MusicEntry = Music.PlaylistEntries[Music.PlaylistPosition];
    Host().MusicClose();
    MusicOpenPlay(Music.MusicEntry);
    return true;
}

} // namespace

void SetPlaylistPosition(std::uint16_t position) {
    Music.PlaylistPosition = position;
}

void PrepareBackMusic(const std::string& name) {
    Music.MusicEntry = name;
    if (NamesUserFile(name) && OpenPlaylist(ProgramPath(name))) return;
    WriteMissingAsset("VuntScreenSaver.mid", "sound", 115);
    Music.MusicEntry = "default";
}

bool StartBackgroundMusic(bool play) {
    Music.PlayBackMusic = play;
    if (!Music.PlayBackMusic) return false;
    if (Music.MusicEntry == "default") {
        MusicOpenPlay(ProgramPath("VuntScreenSaver.mid"));
        return false;
    }
    if (Music.PlaylistEntries.empty()) return false;
    MusicOpenPlay(Music.MusicEntry);
    return true;
}

int MusicOpenPlay(const std::string& path) {
    Host().MusicOpen(path);
    Host().MusicPlay();
    Music.Opened = true;
    return 1;
}

bool OpenPlaylist(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFilePrefix(path, kMaxPlaylistBytes, bytes)) return false;
    const std::string text(bytes.begin(), bytes.end());
    const std::string folder = PlaylistFolder(path);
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

bool NextMusicEntry() {
    if (Music.MusicEntry == "default") {
        Host().MusicClose();
        MusicOpenPlay(ProgramPath("VuntScreenSaver.mid"));
        return false;
    }
    if (Music.PlaylistEntries.empty()) return false;
    Music.PlaylistPosition = static_cast<std::uint16_t>(Music.PlaylistPosition + 1);
    if (Music.PlaylistRewound || Music.PlaylistPosition >= Music.PlaylistEntries.size()) {
        Music.PlaylistPosition = 0;
    }
    Music.PlaylistRewound = false;
    return PlayCurrentEntry();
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
    ClosePlaylist();
}

void ClosePlaylist() {
    Music.PlaylistEntries.clear();
    Music.PlaylistOpen = false;
}

} // namespace vunt
