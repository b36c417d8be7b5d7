// The sound service as the saver opens and releases it, and the touch sound's file.
#pragma once

#include <string>

namespace vunt {

// Lifetime: the whole process, written only here; SoundOpen from start-up to SoundRelease, the
// rest from the loading pass.
struct SoundState {
    bool SoundOpen = false;     // the sound service was opened at start-up
    bool PlaySound = false;     // the PlaySound setting
    std::string TouchSoundPath; // the key click's WAVE file
};
extern SoundState Sound;
void ResetSound();

// Opens the platform's sound service at start-up.
void OpenSoundService();
// The TouchSound and PlaySound settings: a readable file of the user's, or the built-in WAVE
// file, written to the program folder when missing.
void PrepareTouchSound(const std::string& name, bool play);
// Closes the sound service when it was opened.
void SoundRelease();

} // namespace vunt
