// The Windows clock: timeGetTime at 1 ms resolution, one wait a frame, local time.
#include "backends/win32/Win32Platform.h"

#include "backends/win32/Windows.h"

#include <mmsystem.h>

// Windows 10 1803 and later; older systems refuse it and wait with Sleep.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// Wine accepts the high-resolution flag and makes an ordinary timer of the Wine server.
bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace

namespace vunt {

Win32Platform::Win32Platform() {
    timeBeginPeriod(1);
    if (!UnderWine())
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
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

// One wait a frame. Sleep at the 1 ms timer resolution wakes on the tick the time runs out in (and
// under Wine it is a plain wait of the process's own, no call to the Wine server, where a waitable
// timer costs two calls and a wake-up of the server a frame); the high-resolution timer of
// Windows 10 1803 and later is as exact and is used where it exists. A wait that ends early goes
// on a tick at a time: the old spin of Sleep(0) woke the thread hundreds of times a second.
void Win32Platform::SleepUntilMs(std::uint32_t ms) {
    const std::int32_t left = static_cast<std::int32_t>(ms - ClockMs());
    if (left <= 0) return;
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(left) * 10000; // relative, in 100 ns units
    if (timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(timer_, static_cast<DWORD>(left) + 50);
    } else {
        Sleep(static_cast<DWORD>(left));
    }
    while (static_cast<std::int32_t>(ms - ClockMs()) > 0) Sleep(1);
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
