// The sound service's opening and release, and the choice of the touch sound's file.
#include "sound/Sound.h"

#include "common/ProgramFolder.h"
#include "platform/Platform.h"
#include "sound/TouchSound.h"

namespace vunt {

SoundState Sound;

void ResetSound() {
    Sound = SoundState{};
}

void OpenSoundService() {
    Sound.SoundOpen = Host().SoundOpen();
}

void PrepareTouchSound(const std::string& name, bool play) {
    Sound.PlaySound = play;
    if (NamesUserFile(name)) {
        Sound.TouchSoundPath = ProgramPath(name);
        return;
    }
    WriteMissingAsset("VuntScreenSaver.wav", "wave", 118);
    Sound.TouchSoundPath = ProgramPath("VuntScreenSaver.wav");
}

void SoundRelease() {
    if (!Sound.SoundOpen) return;
    Host().SoundClose();
    Sound.SoundOpen = false;
    TouchSound.TouchBuffer = false;
}

} // namespace vunt
