#pragma once
// A per-thread stack of stopwatches on the monotonic performance counter,
// and the current system time as a Windows file time.

#include <cstdint>

namespace zrn {

// Deeper pushes are ignored.
inline constexpr int kStopwatchDepth = 32;

void PushTimer();
// Elapsed ticks of the innermost stopwatch, 0 at depth 0. With excludeFromParent
// the enclosing stopwatch leaves this measurement out.
int64_t PopTimerTicks(bool excludeFromParent);
// The same in seconds times the multiplier.
double PopTimerSeconds(double multiplier, bool excludeFromParent);
int StopwatchDepth();

// Where stopwatches read their ticks; null restores the performance counter.
using TickSource = int64_t (*)();
void SetStopwatchTickSource(TickSource source);

// 100-ns intervals since 1601-01-01 UTC.
uint64_t GetFileTimeNow();

}  // namespace zrn
