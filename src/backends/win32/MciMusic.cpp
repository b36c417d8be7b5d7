// MCI music with mciSendCommandW and parameter records: open, play with notify, pause, resume,
// stop, close.
#include "backends/win32/MciMusic.h"

#include "backends/win32/WidePaths.h"

#include <mmsystem.h>

#include <cwctype>

namespace vunt {

namespace {

// Whether the file's extension names a MIDI file, which the sequencer plays.
bool IsMidi(const std::wstring& path) {
    const std::wstring::size_type dot = path.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    std::wstring ext = path.substr(dot + 1);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    return ext == L"mid" || ext == L"midi" || ext == L"rmi";
}

// Removes the notices waiting in this thread's queue.
void DropNotices() {
    MSG stale;
    while (PeekMessageW(&stale, nullptr, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) {
    }
}

} // namespace

// A path from an m3u8 playlist (or a file URI) is UTF-8, one from the settings or an m3u playlist
// is in the ANSI code page: UTF-8 when it is valid UTF-8, the code page's otherwise, opened by its
// wide name either way.
bool MciMusic::Open(const std::string& path) {
    Close();
    const std::wstring wide = WideFromCoreText(path);
    if (wide.empty()) return false;
    MCI_OPEN_PARMSW open{};
    open.lpstrElementName = wide.c_str();
    DWORD flags = MCI_OPEN_ELEMENT | MCI_WAIT;
    if (IsMidi(wide)) {
        open.lpstrDeviceType = L"sequencer";
        flags |= MCI_OPEN_TYPE;
    }
    if (mciSendCommandW(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open)) != 0) return false;
    device_ = open.wDeviceID;
    return true;
}

bool MciMusic::Play(HWND window) {
    if (device_ == 0) return false;
    mciSendCommandW(device_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, 0);
    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(window);
    playing_ =
        mciSendCommandW(device_, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)) == 0;
    return playing_;
}

// A device that reports the pause as an aborted play has not ended the piece: that notice goes.
void MciMusic::Pause() {
    if (device_ == 0) return;
    mciSendCommandW(device_, MCI_PAUSE, MCI_WAIT, 0);
    playing_ = false;
    DropNotices();
}

// Resumes where the pause left off; a device without MCI_RESUME (the sequencer) plays on from
// its position, again with the end notice.
void MciMusic::Resume(HWND window) {
    if (device_ == 0) return;
    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(window);
    if (mciSendCommandW(device_, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)) == 0)
        playing_ = true;
}

void MciMusic::Stop() {
    if (device_ != 0) mciSendCommandW(device_, MCI_STOP, MCI_WAIT, 0);
}

void MciMusic::Close() {
    if (device_ == 0) return;
    mciSendCommandW(device_, MCI_CLOSE, MCI_WAIT, 0);
    device_ = 0;
    playing_ = false;
    DropNotices(); // the aborted play's notice is not the end of the next piece
}

bool MciMusic::IsEndNotice(WPARAM w, LPARAM l) {
    if (device_ == 0 || static_cast<unsigned>(l) != device_ || !playing_) return false;
    if (w != MCI_NOTIFY_SUCCESSFUL && w != MCI_NOTIFY_ABORTED && w != MCI_NOTIFY_FAILURE)
        return false;
    playing_ = false;
    return true;
}

} // namespace vunt
