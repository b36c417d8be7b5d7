// The desktop's millisecond clock and the short wait that paces frames without a busy loop.
#pragma once

#include <cstdint>

namespace vunt {

// Monotonic time in microseconds since an arbitrary start.
std::uint64_t MonotonicMicros();
// The millisecond clock: monotonic milliseconds truncated to 32 bits.
std::uint32_t MonotonicMs();
// Sleeps until just before the next millisecond tick, then waits out the rest of it on the
// clock (at most kTickSpinMicros), so the clock has moved on by one when it returns.
void WaitNextTick();
constexpr std::uint64_t kTickSpinMicros = 10;
// Sleeps once until just before the millisecond clock reads ms, then waits out the rest on the
// clock; returns at once when ms is not ahead (by at most a second, which no frame waits).
void WaitUntilMs(std::uint32_t ms);

// Asks the kernel for fine-grained timer wake-ups for this thread.
void UsePreciseTimers();

} // namespace vunt
