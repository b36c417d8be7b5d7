// The Windows clock: timeGetTime at 1 ms resolution, frame waits on a waitable timer, local time.
#include "backends/win32/Win32Platform.h"

#include "backends/win32/Windows.h"

#include <mmsystem.h>

// Windows 10 1803 and later; older systems (and Wine) refuse it and get a plain timer.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace vunt {

Win32Platform::Win32Platform() {
    timeBeginPeriod(1);
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    if (timer_ == nullptr) timer_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    startTicks_ = GetTickCount64();
}

Win32Platform::~Win32Platform() {
    ReleaseInstanceLock();
    if (timer_ != nullptr) CloseHandle(timer_);
    timeEndPeriod(1);
}

std::uint32_t Win32Platform::ClockMs() {
    return timeGetTime();
}

void Win32Platform::WaitTick() {
    Sleep(1);
}

// One wait a frame: the timer is set for the time left, and a short spin of ticks covers a timer
// that fires a little early.
void Win32Platform::SleepUntilMs(std::uint32_t ms) {
    std::int32_t left = static_cast<std::int32_t>(ms - ClockMs());
    if (left <= 0) return;
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(left) * 10000; // relative, in 100 ns units
    if (timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(timer_, static_cast<DWORD>(left) + 50);
    } else {
        Sleep(static_cast<DWORD>(left));
    }
    while (static_cast<std::int32_t>(ms - ClockMs()) > 0) Sleep(0);
}

std::uint32_t Win32Platform::RunTimeMs() {
    return static_cast<std::uint32_t>(GetTickCount64() - startTicks_);
}

LocalTime Win32Platform::Now() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wDayOfWeek};
}

} // namespace vunt
