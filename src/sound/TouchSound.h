// The touch sound: the typewriter's click, loaded from a WAVE file and played on demand.
#pragma once

#include "sound/WaveReader.h"

#include <optional>
#include <string>

namespace vunt {

// Lifetime: loaded by the loading pass, emptied by SoundRelease in Shutdown.
struct TouchSoundState {
    bool TouchBuffer = false; // a click is loaded into the sound buffer
};
extern TouchSoundState TouchSound;
void ResetTouchSound();

// A message the loader asks the shell to show: its text and caption.
struct SoundMessage {
    std::string text;
    std::string caption;
    bool operator==(const SoundMessage&) const = default;
};

// The message for a fault of the reader; WaveFault::None gives the one for a file that cannot be
// read at all.
SoundMessage WaveFaultMessage(WaveFault fault);

// Reads the WAVE file at path, converts its sound once into what the sound buffer plays
// (ConvertWave) and loads it. A file that cannot be read, is not a RIFF WAVE file or lacks its
// "fmt " or "data" chunk gives the message to show; a kind of sound the converter does not read,
// no whole sample or no sound service give none (the first two trace sound=refused:WHY). Either
// way the run goes on, with the click only when it loaded.
std::optional<SoundMessage> LoadWave(const std::string& path);
// Plays the click once; a click still sounding goes on undisturbed. Nothing without a click.
void PlayTouchSound();

} // namespace vunt
