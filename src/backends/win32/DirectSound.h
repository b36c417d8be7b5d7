// The touch sound through DirectSound: one static buffer for the whole click.
#pragma once

#include "platform/Platform.h"

#include "backends/win32/Windows.h"

#include <cstdint>
#include <vector>

struct IDirectSound8;
struct IDirectSoundBuffer;

namespace vunt {

// The DirectSound object of the default device, its primary buffer (PCM, 2 channels, 22050
// samples a second, 8 bits) and the one static secondary buffer the click is loaded into.
class DirectSoundPlayer {
  public:
    DirectSoundPlayer() = default;
    ~DirectSoundPlayer() { Close(); }
    DirectSoundPlayer(const DirectSoundPlayer&) = delete;
    DirectSoundPlayer& operator=(const DirectSoundPlayer&) = delete;

    // Creates the device object at the priority level for window; false without a device.
    bool Open(HWND window);
    // Replaces the static buffer with one holding data in format.
    bool Load(const PcmFormat& format, const std::vector<std::uint8_t>& data);
    // Plays the buffer once from where it stands; a buffer still sounding is left alone, as a
    // static buffer's play does. True when this call started it.
    bool Play();
    void Close();

  private:
    IDirectSound8* device_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
    IDirectSoundBuffer* touch_ = nullptr;
};

} // namespace vunt
