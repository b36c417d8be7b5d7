// Touch sound and music on the desktop through SDL audio and SDL2_mixer.
#pragma once

#include "backends/sdl/VorbisMusic.h"
#include "platform/Platform.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace vunt {

// The SDL event type that carries the music's end notice to the main thread (0 until set up).
Uint32 MusicEndEventType();

// A music file as found on disk: reopening it is taking the same music again while it is
// unchanged.
struct MusicFile {
    bool exists = false;
    std::string path;
    long long size = 0, modifiedSeconds = 0, modifiedNanos = 0;
    bool operator==(const MusicFile&) const = default;
};
MusicFile StatMusicFile(const std::string& path);

// The one audio device with its sound buffer and its music. The device (and SDL's audio thread
// with it) opens on the first need and closes with Close; every call without a device does
// nothing.
class DesktopAudio {
  public:
    ~DesktopAudio() { Close(); }
    bool Open();
    bool IsOpen() const { return open_; }
    // Keeps the PCM as the sound buffer, converted to the device's format now or when the device
    // opens; false for PCM the buffer does not take.
    bool LoadSound(const PcmFormat& format, const std::vector<std::uint8_t>& data);
    // Starts the sound unless it is still playing; true when it started it.
    bool PlaySound();
    void FreeSound();
    bool OpenMusic(const std::string& path);
    bool PlayMusic();
    void PauseMusic();
    void ResumeMusic();
    void StopMusic();
    void CloseMusic();
    // Stops the sound and the music and pauses the device at once, without the drain of a
    // close; the next Open resumes it.
    void Silence();
    // Silences the device and leaves it to the end of the process, which closes it.
    void Abandon();
    void Close();

  private:
    bool ConvertSound();
    void FreeKeptMusic();

    bool open_ = false;
    int rate_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    Mix_Chunk* chunk_ = nullptr;
    PcmFormat pcmFormat_;
    std::vector<std::uint8_t> pcm_;     // the sound buffer as loaded
    std::vector<std::uint8_t> samples_; // and in the device's format
    Mix_Music* music_ = nullptr;
    VorbisMusic vorbis_; // Ogg Vorbis music, played by our own player instead of music_
    MusicFile musicFile_;
    Mix_Music* kept_ = nullptr; // the music closed last, with its file
    MusicFile keptFile_;
};

// The General MIDI soundfont the music uses for MIDI files (empty when none is installed).
std::string MidiSoundFont();

} // namespace vunt
