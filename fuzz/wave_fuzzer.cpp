// libFuzzer target for the RIFF/WAVE reader and its converter: any bytes as a whole file.
#include "sound/WaveDecode.h"
#include "sound/WaveReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vunt::WaveFile wave;
    if (vunt::ReadWave({data, size}, wave) == vunt::WaveFault::None) {
        const std::uint8_t* first = wave.Data.data();
        if (wave.Data.size() > size ||
            (wave.Data.size() > 0 && (first < data || first + wave.Data.size() > data + size))) {
            __builtin_trap();
        }
        // A small cap, so that the fuzzer meets the end of the converted sound often.
        constexpr std::size_t kCap = 1u << 16;
        vunt::BufferSound sound;
        if (vunt::ConvertWave(wave, kCap, sound).empty() &&
            (sound.pcm.empty() || sound.pcm.size() > kCap)) {
            __builtin_trap();
        }
    }
    return 0;
}
