// Millisecond clock and tick wait on CLOCK_MONOTONIC with absolute-deadline sleeps.
#include "backends/sdl/Clock.h"

#include <sys/prctl.h>
#include <time.h>

namespace vunt {

namespace {

// Derives the clocks and tick waits from one monotonic nanosecond count, so a wait ends on the
// same boundary at which MonotonicMs changes. Each wait sleeps to shortly before its tick, then
// polls the clock.
std::uint64_t MonotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

void SleepUntilNanos(std::uint64_t when) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(when / 1000000000u);
    ts.tv_nsec = static_cast<long>(when % 1000000000u);
    // A signal can end the sleep early; the deadline is absolute, so the same call simply repeats.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
        if (MonotonicNanos() >= when) break;
    }
}

} // namespace

std::uint64_t MonotonicMicros() {
    return MonotonicNanos() / 1000u;
}

std::uint32_t MonotonicMs() {
    return static_cast<std::uint32_t>(MonotonicNanos() / 1000000u);
}

void WaitNextTick() {
    const std::uint64_t now = MonotonicNanos();
    // At 5.3 ms, and also at exactly 5 ms, the tick is 6 ms.
    const std::uint64_t tick = (now / 1000000u + 1) * 1000000u;
    const std::uint64_t spin = kTickSpinMicros * 1000u;
    if (tick - now > spin) SleepUntilNanos(tick - spin);
    while (MonotonicNanos() < tick) {
    }
}

void WaitUntilMs(std::uint32_t ms) {
    const std::uint64_t now = MonotonicNanos();
    // The signed difference survives the 32-bit wrap: ms 5 with the clock at 4294967290 is 11
    // ahead.
    const auto ahead = static_cast<std::int32_t>(ms - static_cast<std::uint32_t>(now / 1000000u));
    if (ahead <= 0 || ahead > 1000) return;
    const std::uint64_t tick = (now / 1000000u + static_cast<std::uint64_t>(ahead)) * 1000000u;
    const std::uint64_t spin = kTickSpinMicros * 1000u;
    if (tick - now > spin) SleepUntilNanos(tick - spin);
    while (MonotonicNanos() < tick) {
    }
}

void UsePreciseTimers() {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
}

} // namespace vunt
