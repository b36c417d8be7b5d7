// The touch sound: LoadWave with its four messages, and PlayTouchSound.
#include "sound/TouchSound.h"

#include "common/Translate.h"

#include "common/FileIo.h"
#include "platform/Platform.h"
#include "sound/Sound.h"
#include "sound/WaveDecode.h"

#include <vector>

namespace vunt {

TouchSoundState TouchSound;

void ResetTouchSound() {
    TouchSound = TouchSoundState{};
}

namespace {

// A click is a fraction of a second; a longer file is read no further than this (six minutes of
// CD sound), and its sound is what these bytes hold, as for a file cut short here.
constexpr std::size_t kMaxWaveFileBytes = 64u << 20;
constexpr const char* kCaption = N_("DirectSound");

} // namespace

SoundMessage WaveFaultMessage(WaveFault fault) {
    switch (fault) {
    case WaveFault::NotRiffWave:
        return {N_("WAVE形式のRIFFファイルではなかとです！"), kCaption};
    case WaveFault::NoFmtChunk:
        return {N_("fmtのチャンクはなかとです！"), kCaption};
    case WaveFault::NoDataChunk:
        return {N_("dataのチャンクはなかとです！"), kCaption};
    case WaveFault::None:
        break;
    }
    return {N_("失敗！！"), kCaption};
}

std::optional<SoundMessage> LoadWave(const std::string& path) {
    TouchSound.TouchBuffer = false;
    if (!Sound.SoundOpen) return std::nullopt;
    std::vector<std::uint8_t> file;
    const PrefixRead read = ReadFilePrefixOf(path, kMaxWaveFileBytes, file);
    if (read == PrefixRead::NotOpened) return WaveFaultMessage(WaveFault::None);
    if (read == PrefixRead::ReadFailed) return std::nullopt; // a read error shows no message
    WaveFile wave;
    const WaveFault fault = ReadWave(file, wave);
    if (fault != WaveFault::None) return WaveFaultMessage(fault);
    BufferSound sound;
    const std::string refused = ConvertWave(wave, kMaxWaveFileBytes, sound);
    if (!refused.empty()) {
        Host().Trace("sound", "refused:" + refused);
        return std::nullopt;
    }
    TouchSound.TouchBuffer = Host().SoundLoad(sound.format, sound.pcm);
    return std::nullopt;
}

void PlayTouchSound() {
    if (!TouchSound.TouchBuffer) return;
    if (Host().SoundPlay()) Host().Trace("sound", "click");
}

} // namespace vunt
