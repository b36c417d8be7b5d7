// DirectSound set-up, the static click buffer and its play, as the saver's touch sound uses them.
#include "backends/win32/DirectSound.h"

// The wave format records come from mmsystem.h, which dsound.h needs first.
#include <mmsystem.h>

#include <dsound.h>

#include <cstring>

namespace vunt {

namespace {

// The primary buffer's output format: PCM, 2 channels, 22050 samples a second, 8 bits.
WAVEFORMATEX PrimaryFormat() {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = 22050;
    // Bytes per second are frames per second times nBlockAlign: 22050 * 2 = 44100, where a frame
    // is two channels of one byte.
    f.nAvgBytesPerSec = 44100;
    f.nBlockAlign = 2;
    f.wBitsPerSample = 8;
    return f;
}

// Takes the pointer by reference and nulls it, so a second release of the same member does nothing
// and the null tests in Open, Load and Play stay true to what is held.
template <typename T> void ReleaseCom(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

} // namespace

// A repeated call keeps the existing device and ignores the new window. A failure after the device
// exists goes through Close, so device_ is null again and a later Open starts afresh.
bool DirectSoundPlayer::Open(HWND window) {
    if (device_ != nullptr) return true;
    if (FAILED(DirectSoundCreate8(nullptr, &device_, nullptr))) {
        device_ = nullptr;
        return false;
    }
    // This comes before SetFormat because DirectSound lets the primary buffer's format be set only
    // from the priority level up.
    if (FAILED(device_->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        Close();
        return false;
    }
    // Size and format stay zero, as DirectSound demands for a primary buffer; the format is set
    // afterwards.
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (FAILED(device_->CreateSoundBuffer(&description, &primary_, nullptr))) {
        Close();
        return false;
    }
    WAVEFORMATEX format = PrimaryFormat();
    primary_->SetFormat(&format); // its result is not looked at: the device may keep its own
    return true;
}

// The old buffer goes first, so after a failed load Play finds none and returns false.
bool DirectSoundPlayer::Load(const PcmFormat& format, const std::vector<std::uint8_t>& data) {
    ReleaseCom(touch_);
    if (device_ == nullptr || data.empty() || format.channels <= 0 || format.bitsPerSample <= 0)
        return false;
    WAVEFORMATEX wave{};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<WORD>(format.channels);
    wave.nSamplesPerSec = static_cast<DWORD>(format.samplesPerSecond);
    wave.wBitsPerSample = static_cast<WORD>(format.bitsPerSample);
    // Bytes per frame: 2 channels of 16 bits give 2 * 16 / 8 = 4. The next line needs this value,
    // at 22050 frames giving 88200 bytes a second.
    wave.nBlockAlign = static_cast<WORD>(format.channels * format.bitsPerSample / 8);
    wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags =
        DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME; // 0xE2
    description.dwBufferBytes = static_cast<DWORD>(data.size());
    description.lpwfxFormat = &wave;
    if (FAILED(device_->CreateSoundBuffer(&description, &touch_, nullptr))) {
        touch_ = nullptr;
        return false;
    }
    void* part = nullptr;
    void* second = nullptr;
    DWORD partBytes = 0, secondBytes = 0;
    // Locking the entire buffer from offset 0 leaves nothing to wrap round, so the first part
    // covers it all and only that part is filled.
    if (FAILED(
            touch_->Lock(0, 0, &part, &partBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER))) {
        ReleaseCom(touch_);
        return false;
    }
    std::memcpy(part, data.data(), partBytes < data.size() ? partBytes : data.size());
    touch_->Unlock(part, partBytes, second, secondBytes);
    return true;
}

bool DirectSoundPlayer::Play() {
    if (touch_ == nullptr) return false;
    DWORD status = 0;
    // If GetStatus fails, status keeps its 0 and the code goes on to an ordinary play.
    if (SUCCEEDED(touch_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0) {
        touch_->Play(0, 0, 0); // what the described saver calls; it changes nothing
        return false;
    }
    if (status & DSBSTATUS_BUFFERLOST) touch_->Restore();
    return SUCCEEDED(touch_->Play(0, 0, 0));
}

// Releases the buffers before the device that created them. Open's failure paths and the
// destructor also come here, with some or all pointers possibly null.
void DirectSoundPlayer::Close() {
    ReleaseCom(touch_);
    ReleaseCom(primary_);
    ReleaseCom(device_);
}

} // namespace vunt
