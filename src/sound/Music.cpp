// Background music through the platform's music service: the built-in MIDI repeated, or the
// entries of a playlist in turn, with the keys N, P and V.
#include "sound/Music.h"

#include "common/ProgramFolder.h"
#include "platform/Platform.h"
#include "sound/Playlist.h"

namespace vunt {

MusicState Music;

void ResetMusic() {
    Music = MusicState{};
}

namespace {

constexpr const char* kBuiltInMusic = "VuntScreenSaver.mid";

// The entry playing into MusicEntry and PlaylistPosition (its number modulo 65536).
void TakePlayingEntry() {
    Music.PlaylistPosition = static_cast<std::uint16_t>(Playlist.Playing.Index);
    Music.MusicEntry = PlaylistEntryPath(Playlist.Playing);
}

// Plays the playlist's entry playing; one that cannot be played (empty, missing, a folder, not
// music) is passed over to the next, at most once round the list. False when none plays: the
// music is silent and the entry the round began with is the one playing.
bool PlayPlaylistEntry() {
    for (std::size_t tried = 0; tried < Playlist.EntryCount; ++tried) {
        TakePlayingEntry();
        if (!Music.MusicEntry.empty()) {
            MusicOpenPlay(Music.MusicEntry);
            if (Music.MusicPlaying) return true;
        }
        AdvancePlaylist();
    }
    TakePlayingEntry();
    return false;
}

// N and V: the piece playing is stopped, and its end notice starts the next entry; with nothing
// playing (and no notice on its way from an earlier stop) there is no notice to wait for.
bool StopForNextEntry() {
    if (!Music.PlayBackMusic || Music.MusicStopped) return false;
    if (!Music.MusicPlaying) return NextMusicEntry();
    Music.MusicPlaying = false;
    Music.MusicStopped = true;
    Host().MusicStop();
    return false;
}

void PauseOrResume() {
    Music.MusicPaused = !Music.MusicPaused;
    if (Music.MusicPaused) {
        Host().MusicPause();
    } else {
        Host().MusicResume();
    }
}

} // namespace

void SetPlaylistPosition(std::uint16_t position) {
    Music.PlaylistPosition = position;
}

void PrepareBackMusic(const std::string& name) {
    if (NamesUserFile(name) && LoadPlaylist(ProgramPath(name))) {
        if (Playlist.EntryCount == 0) {
            Music.MusicEntry.clear();
            return;
        }
        PositionPlaylist(Music.PlaylistPosition);
        TakePlayingEntry();
        return;
    }
    WriteMissingAsset(kBuiltInMusic, "sound", 115);
    Music.MusicEntry = "default";
}

bool PlaylistInUse() {
    return Playlist.PlaylistOpen;
}

bool StartBackgroundMusic(bool play) {
    Music.PlayBackMusic = play;
    if (!Music.PlayBackMusic) return false;
    if (!PlaylistInUse()) {
        MusicOpenPlay(ProgramPath(kBuiltInMusic));
        return false;
    }
    return Playlist.EntryCount > 0 && PlayPlaylistEntry();
}

int MusicOpenPlay(const std::string& path) {
    const bool opened = Host().MusicOpen(path);
    const bool playing = Host().MusicPlay();
    Music.MusicPlaying = opened && playing;
    Music.Opened = true;
    return 1;
}

bool NextMusicEntry() {
    Music.MusicPlaying = Music.MusicStopped = false;
    if (!PlaylistInUse()) {
        Host().MusicClose();
        MusicOpenPlay(ProgramPath(kBuiltInMusic));
        return false;
    }
    if (Playlist.EntryCount == 0) return false;
    Host().MusicClose();
    AdvancePlaylist();
    return PlayPlaylistEntry();
}

bool MusicKey(std::uint32_t key) {
    switch (key) {
    case 'N':
        return StopForNextEntry();
    case 'P':
        PauseOrResume();
        return false;
    case 'V':
        return BackPlaylistEntry() && StopForNextEntry();
    default:
        return false;
    }
}

void MusicRelease() {
    if (Music.PlayBackMusic && Music.Opened) {
        Host().MusicStop();
        Host().MusicClose();
        Music.Opened = false;
        Music.MusicPlaying = Music.MusicStopped = false;
    }
    ClosePlaylist();
}

} // namespace vunt
