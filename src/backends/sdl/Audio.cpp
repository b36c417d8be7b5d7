// SDL2_mixer device, a converted PCM chunk replayed on channel 0, and music with an end notice.
#include "backends/sdl/Audio.h"

#include "backends/posix/SafeFiles.h"
#include "backends/sdl/AlsaQuiet.h"

#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vunt {

namespace {

Uint32 EndEventType = 0;

// Runs on the audio thread when the music halts (its end, or a stop).
void SDLCALL OnMusicFinished() {
    SDL_Event event{};
    event.type = EndEventType;
    SDL_PushEvent(&event);
}

SDL_AudioFormat PcmAudioFormat(const PcmFormat& format) {
    return format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
}

// The type the library's own file loader guesses from the name's extension; MUS_NONE lets it
// tell the type by the file's first bytes.
Mix_MusicType MusicTypeOf(const std::string& path) {
    static const struct {
        const char* extension;
        Mix_MusicType type;
    } kTypes[] = {
        {"wav", MUS_WAV},  {"mid", MUS_MID},   {"midi", MUS_MID},  {"kar", MUS_MID},
        {"ogg", MUS_OGG},  {"opus", MUS_OPUS}, {"flac", MUS_FLAC}, {"mpg", MUS_MP3},
        {"mpeg", MUS_MP3}, {"mp3", MUS_MP3},   {"mad", MUS_MP3},   {"669", MUS_MOD},
        {"amf", MUS_MOD},  {"ams", MUS_MOD},   {"dbm", MUS_MOD},   {"dsm", MUS_MOD},
        {"far", MUS_MOD},  {"gdm", MUS_MOD},   {"it", MUS_MOD},    {"med", MUS_MOD},
        {"mdl", MUS_MOD},  {"mod", MUS_MOD},   {"mol", MUS_MOD},   {"mtm", MUS_MOD},
        {"nst", MUS_MOD},  {"okt", MUS_MOD},   {"ptm", MUS_MOD},   {"s3m", MUS_MOD},
        {"stm", MUS_MOD},  {"ult", MUS_MOD},   {"umx", MUS_MOD},   {"wow", MUS_MOD},
        {"xm", MUS_MOD},
    };
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return MUS_NONE;
    const char* extension = path.c_str() + dot + 1;
    for (const auto& t : kTypes)
        if (SDL_strcasecmp(extension, t.extension) == 0) return t.type;
    return MUS_NONE;
}

bool PcmFormatSupported(const PcmFormat& format) {
    return (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.channels >= 1 &&
           format.channels <= 2 && format.samplesPerSecond >= 1000 &&
           format.samplesPerSecond <= 192000;
}

} // namespace

MusicFile StatMusicFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return {true, path, static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)};
}

Uint32 MusicEndEventType() {
    return EndEventType;
}

std::string MidiSoundFont() {
    const char* candidates[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                "/usr/share/sounds/sf2/default-GM.sf2",
                                "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
    for (const char* path : candidates)
        if (access(path, R_OK) == 0) return path;
    return {};
}

bool DesktopAudio::Open() {
    if (open_) {
        SDL_PauseAudio(0);
        return true;
    }
    QuietAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) return false;
    if (EndEventType == 0) EndEventType = SDL_RegisterEvents(1);
    // 22050 Hz stereo, the rate the saver's own sound is made for: the MIDI synthesizer renders
    // half the samples it would at 44.1 kHz. Buffers of 1024 sample frames (46 ms): the audio
    // thread wakes 22 times a second, not 86 as with 256. Closing the device waits for two of
    // them to drain, so the show's end only silences it (Silence) and the process's end leaves
    // it to the system (Abandon): the end after a SIGTERM (xss-lock's unlock) stays well under
    // 100 ms.
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
        return false;
    }
    Mix_Init(MIX_INIT_MID | MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC | MIX_INIT_MOD |
             MIX_INIT_OPUS);
    if (std::getenv("SDL_SOUNDFONTS") == nullptr) {
        const std::string font = MidiSoundFont();
        if (!font.empty()) Mix_SetSoundFonts(font.c_str());
    }
    Mix_AllocateChannels(1);
    Mix_QuerySpec(&rate_, &format_, &channels_);
    Mix_HookMusicFinished(OnMusicFinished);
    open_ = true;
    if (!pcm_.empty()) ConvertSound();
    return true;
}

bool DesktopAudio::LoadSound(const PcmFormat& format, const std::vector<std::uint8_t>& data) {
    FreeSound();
    const std::size_t frameBytes = static_cast<std::size_t>(format.channels) *
                                   static_cast<std::size_t>(format.bitsPerSample / 8);
    if (!PcmFormatSupported(format) || data.size() < frameBytes) return false;
    pcmFormat_ = format;
    pcm_.assign(data.begin(), data.end() - static_cast<std::ptrdiff_t>(data.size() % frameBytes));
    return !open_ || ConvertSound();
}

// The kept PCM in the device's format, as the chunk that plays.
bool DesktopAudio::ConvertSound() {
    const PcmFormat& format = pcmFormat_;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, PcmAudioFormat(format), static_cast<Uint8>(format.channels),
                          format.samplesPerSecond, format_, static_cast<Uint8>(channels_),
                          rate_) < 0)
        return false;
    const std::size_t length = pcm_.size();
    samples_.assign(length * static_cast<std::size_t>(cvt.len_mult), 0);
    std::memcpy(samples_.data(), pcm_.data(), length);
    cvt.buf = samples_.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
    samples_.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    chunk_ = Mix_QuickLoad_RAW(samples_.data(), static_cast<Uint32>(samples_.size()));
    return chunk_ != nullptr;
}

bool DesktopAudio::PlaySound() {
    if (chunk_ == nullptr || Mix_Playing(0) != 0) return false;
    return Mix_PlayChannel(0, chunk_, 0) == 0;
}

void DesktopAudio::FreeSound() {
    pcm_.clear();
    if (chunk_ == nullptr) return;
    Mix_HaltChannel(0);
    Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
    samples_.clear();
}

// Loading a MIDI file starts a synthesizer and reads the whole soundfont (tens of milliseconds),
// so the music closed last is kept and taken again when the same unchanged file is reopened, as
// the built-in music is at the end of every pass.
bool DesktopAudio::OpenMusic(const std::string& path) {
    CloseMusic();
    if (!Open()) return false;
    const MusicFile file = StatMusicFile(path);
    if (kept_ != nullptr && file.exists && file == keptFile_) {
        music_ = kept_;
        kept_ = nullptr;
        return true;
    }
    FreeKeptMusic();
    // Only a regular file is music, and the library reads it through the saver's own open, which
    // never waits: it would wait for ever on a FIFO, or on a regular file whose read waits.
    std::FILE* regular = OpenRegularStream(path);
    if (regular == nullptr) return false;
    if (VorbisMusic::IsOgg(regular)) {
        if (vorbis_.Open(regular, rate_, format_, channels_)) return true;
        regular = OpenRegularStream(path); // Opus or FLAC in Ogg: the library's own players
        if (regular == nullptr) return false;
    }
    SDL_RWops* source = SDL_RWFromFP(regular, SDL_TRUE);
    if (source == nullptr) {
        std::fclose(regular);
        return false;
    }
    music_ = Mix_LoadMUSType_RW(source, MusicTypeOf(path), SDL_TRUE);
    if (music_ != nullptr) musicFile_ = file;
    return music_ != nullptr;
}

bool DesktopAudio::PlayMusic() {
    if (vorbis_.IsOpen()) return vorbis_.Play(OnMusicFinished);
    return music_ != nullptr && Mix_PlayMusic(music_, 0) == 0;
}

void DesktopAudio::PauseMusic() {
    vorbis_.Pause();
    if (music_ != nullptr) Mix_PauseMusic();
}

void DesktopAudio::ResumeMusic() {
    vorbis_.Resume();
    if (music_ != nullptr) Mix_ResumeMusic();
}

// A stop ends the piece with the end notice, as the library's halt does.
void DesktopAudio::StopMusic() {
    if (vorbis_.Stop()) OnMusicFinished();
    if (music_ != nullptr) Mix_HaltMusic();
}

void DesktopAudio::CloseMusic() {
    vorbis_.Close();
    if (music_ == nullptr) return;
    Mix_HookMusicFinished(nullptr);
    Mix_HaltMusic();
    Mix_HookMusicFinished(OnMusicFinished);
    FreeKeptMusic();
    kept_ = music_;
    keptFile_ = musicFile_;
    music_ = nullptr;
}

void DesktopAudio::FreeKeptMusic() {
    if (kept_ != nullptr) Mix_FreeMusic(kept_);
    kept_ = nullptr;
}

void DesktopAudio::Silence() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    CloseMusic();
    SDL_PauseAudio(1);
}

void DesktopAudio::Abandon() {
    Silence();
    open_ = false;
}

void DesktopAudio::Close() {
    if (!open_) return;
    CloseMusic();
    FreeKeptMusic();
    FreeSound();
    Mix_HookMusicFinished(nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
    open_ = false;
}

} // namespace vunt
