#include "exprscript/script_scheduler.h"

#include <algorithm>

#include "core/clock.h"
#include "core/profiler/profiler.h"
#include "exprscript/script_vm.h"

namespace {

const ScriptClock& PerformanceClock() {
  static const ScriptClock clock;
  return clock;
}

}  // namespace

double ScriptClock::Now() const {
  const int64_t frequency = PerformanceFrequency();
  if (frequency <= 0) return 0.0;
  return static_cast<double>(ReadPerformanceCounter()) / static_cast<double>(frequency);
}

ScriptScheduler::ScriptScheduler(const ScriptClock* clock)
    : clock_(clock != nullptr ? *clock : PerformanceClock()) {}

ScriptScheduler::~ScriptScheduler() {
  Clear();
}

void ScriptScheduler::Clear() {
  entries_.Clear();
}

ScriptVM* ScriptScheduler::At(int index) const {
  return entries_[index].script.Get();
}

float ScriptScheduler::WaitingTime(int index) const {
  return entries_[index].waiting;
}

void ScriptScheduler::Add(Ref<ScriptVM> script, bool runNow) {
  if (script.IsNull()) return;
  if (runNow) {
    script->Prepare();
    if (script->Simulate(kRunNowSlice)) return;
  }
  entries_.Add(Entry{std::move(script), 0.0f});
}

void ScriptScheduler::Compact() {
  int kept = 0;
  for (int i = 0; i < entries_.Size(); ++i) {
    if (entries_[i].script.IsNull()) continue;
    if (kept != i) entries_[kept] = std::move(entries_[i]);
    ++kept;
  }
  entries_.Resize(kept);
}

void ScriptScheduler::Simulate(float frameTime, float budgetSeconds) {
  const ProfilerScope profile("siScr", "World::SimulateScripts");
  const double start = clock_.Now();
  Compact();
  if (entries_.Empty()) return;
  for (Entry& entry : entries_) entry.waiting += frameTime;
  // Longest waiting first; equal waits keep the order they were added in.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.waiting > b.waiting; });
  const double left = budgetSeconds - (clock_.Now() - start);
  const float slice = std::max(static_cast<float>(left), kMinSlice);
  // Scripts added while the round runs (a script spawning another) wait
  // for the next round; the list may grow, so entries go by index.
  const int count = entries_.Size();
  for (int i = 0; i < count; ++i) {
    const Ref<ScriptVM> script = entries_[i].script;
    entries_[i].waiting = 0.0f;
    if (script->Simulate(slice)) entries_[i].script = nullptr;
    if (clock_.Now() - start >= budgetSeconds) break;
  }
  Compact();
}
