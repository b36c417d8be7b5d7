// The touch sound: SoundInit, LoadWave with its four messages, PlayTouchSound and SoundRelease.
#include "sound/TouchSound.h"

#include "platform/Platform.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace vunt {

TouchSoundState TouchSound;

void ResetTouchSound() {
    TouchSound = TouchSoundState{};
}

namespace {

// A click is a fraction of a second; a longer file is read no further than this.
constexpr std::size_t kMaxWaveFileBytes = 32u << 20;
constexpr const char* kCaption = "DirectSound";

bool ReadWaveFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.resize(size < kMaxWaveFileBytes ? static_cast<std::size_t>(size) : kMaxWaveFileBytes);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

// PCM of 8 or 16 bits, mono or stereo, at a rate a sound buffer takes.
bool BufferTakes(const WaveFormat& f) {
    return f.FormatTag == 1 && (f.Channels == 1 || f.Channels == 2) &&
           (f.BitsPerSample == 8 || f.BitsPerSample == 16) && f.SamplesPerSec >= 100 &&
           f.SamplesPerSec <= 200000;
}

} // namespace

SoundMessage WaveFaultMessage(WaveFault fault) {
    switch (fault) {
    case WaveFault::NotRiffWave:
        return {"WAVE形式のRIFFファイルではなかとです！", kCaption};
    case WaveFault::NoFmtChunk:
        return {"fmtのチャンクはなかとです！", kCaption};
    case WaveFault::NoDataChunk:
        return {"dataのチャンクはなかとです！", kCaption};
    case WaveFault::None:
        break;
    }
    return {"失敗！！", kCaption};
}

int SoundInit() {
    TouchSound.SoundReady = Host().SoundOpen();
    return TouchSound.SoundReady ? 0 : 1;
}

std::optional<SoundMessage> LoadWave(const std::string& path) {
    TouchSound.TouchBuffer = false;
    if (!TouchSound.SoundReady) return std::nullopt;
    std::vector<std::uint8_t> file;
    if (!ReadWaveFile(path, file)) return WaveFaultMessage(WaveFault::None);
    WaveFile wave;
    const WaveFault fault = ReadWave(file, wave);
    if (fault != WaveFault::None) return WaveFaultMessage(fault);
    if (!BufferTakes(wave.Format) || wave.Data.empty()) return std::nullopt;
    const PcmFormat format{wave.Format.Channels, static_cast<int>(wave.Format.SamplesPerSec),
                           wave.Format.BitsPerSample};
    TouchSound.TouchBuffer =
        Host().SoundLoad(format, std::vector<std::uint8_t>(wave.Data.begin(), wave.Data.end()));
    return std::nullopt;
}

void PlayTouchSound() {
    if (!TouchSound.TouchBuffer) return;
    if (Host().SoundPlay()) Host().Trace("sound", "click");
}

void SoundRelease() {
    if (!TouchSound.SoundReady) return;
    Host().SoundClose();
    TouchSound = TouchSoundState{};
}

} // namespace vunt
