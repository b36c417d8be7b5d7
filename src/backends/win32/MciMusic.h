// Background music through MCI's command interface: the path handed over in a parameter
// record, never inside a command string, and the end of a piece posted to the saver's window.
#pragma once

#include "backends/win32/Windows.h"

#include <string>

namespace vunt {

class MciMusic {
  public:
    MciMusic() = default;
    ~MciMusic() { Close(); }
    MciMusic(const MciMusic&) = delete;
    MciMusic& operator=(const MciMusic&) = delete;

    // Opens path (ANSI code page): a MIDI file on the sequencer, anything else on the device
    // MCI picks by its extension. False when no device opens it.
    bool Open(const std::string& path);
    // Plays from the start; MCI posts MM_MCINOTIFY to window when the piece ends or is stopped.
    bool Play(HWND window);
    void Pause();
    void Resume(HWND window);
    void Stop();
    void Close();
    // Whether an MM_MCINOTIFY with these parameters is the end of the piece now playing; a
    // notice of a device closed since, or a superseded play, is not.
    bool IsEndNotice(WPARAM w, LPARAM l);

  private:
    unsigned device_ = 0; // MCIDEVICEID, 0 when none is open
    bool playing_ = false;
};

} // namespace vunt
