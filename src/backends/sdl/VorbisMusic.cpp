// The Vorbis player: packets read until a mixing call is filled, the end after the drain.
#include "backends/sdl/VorbisMusic.h"

#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace vunt {

struct VorbisMusic::Decoder {
    OggVorbis_File file{};
    bool fileOpen = false;
    SDL_AudioStream* stream = nullptr;
    int section = -1;
    int rate = 0, channels = 0; // of the section being decoded
    int deviceRate = 0, deviceChannels = 0;
    Uint16 deviceFormat = 0;
    bool decoded = false; // the decoder's end: the stream is flushed and drains
    char packet[8192];

    ~Decoder() {
        if (stream != nullptr) SDL_FreeAudioStream(stream);
        if (fileOpen) ov_clear(&file);
    }
    // A stream from the section's format to the device's; false when SDL cannot convert it.
    bool MakeStream(int sectionIndex) {
        const vorbis_info* info = ov_info(&file, sectionIndex);
        if (info == nullptr || info->channels < 1 || info->channels > 8 || info->rate < 1)
            return false;
        if (stream != nullptr && info->rate == rate && info->channels == channels) return true;
        if (stream != nullptr) SDL_FreeAudioStream(stream);
        rate = static_cast<int>(info->rate);
        channels = info->channels;
        stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), rate, deviceFormat,
                                    static_cast<Uint8>(deviceChannels), deviceRate);
        return stream != nullptr;
    }
};

VorbisMusic::VorbisMusic() = default;

VorbisMusic::~VorbisMusic() {
    Close();
}

bool VorbisMusic::IsOgg(std::FILE* file) {
    char magic[4] = {};
    const bool ogg = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "OggS", 4) == 0;
    std::rewind(file);
    return ogg;
}

bool VorbisMusic::Open(std::FILE* file, int rate, Uint16 format, int channels) {
    Close();
    auto decoder = std::make_unique<Decoder>();
    decoder->deviceRate = rate;
    decoder->deviceFormat = format;
    decoder->deviceChannels = channels;
    // The default callbacks close the file in ov_clear, and on a failed open the caller does.
    if (ov_open_callbacks(file, &decoder->file, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        std::fclose(file);
        return false;
    }
    decoder->fileOpen = true;
    if (!decoder->MakeStream(-1)) return false;
    decoder_ = std::move(decoder);
    return true;
}

bool VorbisMusic::IsOpen() const {
    return decoder_ != nullptr;
}

bool VorbisMusic::Play(EndNotice onEnd) {
    if (decoder_ == nullptr) return false;
    Stop();
    Decoder& d = *decoder_;
    if (ov_raw_seek(&d.file, 0) != 0) return false;
    SDL_AudioStreamClear(d.stream);
    d.decoded = false;
    d.section = -1;
    ended_ = false;
    paused_ = false;
    onEnd_ = onEnd;
    Mix_HookMusic(Mix, this);
    hooked_ = true;
    return true;
}

bool VorbisMusic::Stop() {
    if (!hooked_) return false;
    Mix_HookMusic(nullptr, nullptr);
    hooked_ = false;
    return !ended_;
}

void VorbisMusic::Close() {
    Stop();
    decoder_.reset();
}

void SDLCALL VorbisMusic::Mix(void* self, Uint8* stream, int len) {
    static_cast<VorbisMusic*>(self)->Fill(stream, len);
}

// The mixer hands the music a buffer of silence; what is written stays in it.
void VorbisMusic::Fill(Uint8* stream, int len) {
    if (ended_ || paused_) return;
    Decoder& d = *decoder_;
    int filled = 0;
    while (filled < len) {
        const int got = SDL_AudioStreamGet(d.stream, stream + filled, len - filled);
        if (got < 0) break;
        filled += got;
        if (got == 0 && !Refill()) {
            ended_ = true;
            if (onEnd_ != nullptr) onEnd_();
            return;
        }
    }
}

// Decodes one more packet into the stream; at the decoder's end (or a fault) flushes the
// stream once. False when nothing more will come.
bool VorbisMusic::Refill() {
    Decoder& d = *decoder_;
    if (d.decoded) return SDL_AudioStreamAvailable(d.stream) > 0;
    for (int holes = 0; holes < 64; ++holes) {
        int section = d.section;
        const long read = ov_read(&d.file, d.packet, sizeof d.packet,
                                  SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (read == OV_HOLE) continue; // a gap in the pages: the decoder goes on after it
        if (read > 0 && section != d.section) {
            d.section = section;
            // A chained stream in another format starts a new stream; a little of the old
            // one's tail is lost with it.
            if (!d.MakeStream(section)) break;
        }
        if (read <= 0) break;
        return SDL_AudioStreamPut(d.stream, d.packet, static_cast<int>(read)) == 0;
    }
    d.decoded = true;
    SDL_AudioStreamFlush(d.stream);
    return SDL_AudioStreamAvailable(d.stream) > 0;
}

} // namespace vunt
