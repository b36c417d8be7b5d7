// Ogg Vorbis music decoded by libvorbisfile and mixed in through SDL2_mixer's music hook.
//
// SDL2_mixer's own Vorbis player reads one packet a call into a resampling stream and takes ten
// calls in a row that give no sound for the end of the piece. A file of short blocks (128
// frames a packet, as short sounds and sharp attacks are encoded) fills the resampler's lead-in
// with more than ten packets, so the piece "ends" before its first sound, or at any later
// moment the stream runs dry. Here a mixing call reads packets until it has what it was asked
// for, and the end is the decoder's own end once the resampler is drained.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace vunt {

class VorbisMusic {
  public:
    using EndNotice = void (*)();
    VorbisMusic();
    ~VorbisMusic();
    VorbisMusic(const VorbisMusic&) = delete;
    VorbisMusic& operator=(const VorbisMusic&) = delete;

    // True when file begins with an Ogg page (its position is put back to the start).
    static bool IsOgg(std::FILE* file);
    // Takes file (closed here whatever the outcome) when it holds Vorbis that converts to the
    // device's rate, format and channels; false otherwise.
    bool Open(std::FILE* file, int rate, Uint16 format, int channels);
    bool IsOpen() const;
    // Plays from the start through the mixer's music hook; onEnd runs on the audio thread when
    // the piece has sounded whole.
    bool Play(EndNotice onEnd);
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }
    // Takes the music off the mixer (the hook is released under the audio lock, so no mixing
    // call is running when it returns). True when it was playing.
    bool Stop();
    void Close();

  private:
    static void SDLCALL Mix(void* self, Uint8* stream, int len);
    void Fill(Uint8* stream, int len);
    bool Refill();

    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
    std::atomic<bool> paused_{false};
    bool hooked_ = false;
    bool ended_ = false; // audio thread only, while hooked
    EndNotice onEnd_ = nullptr;
};

} // namespace vunt
