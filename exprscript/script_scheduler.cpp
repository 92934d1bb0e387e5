/*
 * Runs scripts and tasks in turn within a time budget. Entries wait in one lane per kind; Simulate
 * gathers them into a work list, sorts it by waiting time and runs each through RunEntry until the
 * budget is spent. Running code may change the lanes, so an entry is found by index and then
 * confirmed by its identity pointer. Finished entries stay as slots with a null identity until the
 * next Gather, which keeps the indexes of a running round valid.
 */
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
  // Avoids a division by zero; time then stands still at 0.
  if (frequency <= 0) return 0.0;
  return static_cast<double>(ReadPerformanceCounter()) / static_cast<double>(frequency);
}

ScriptScheduler::ScriptScheduler(const ScriptClock* clock)
    : clock_(clock != nullptr ? *clock : PerformanceClock()) {}

ScriptScheduler::~ScriptScheduler() {
  Clear();
}

void ScriptScheduler::Clear() {
  // Moved out first: a script released here may end in code that asks the
  // scheduler about its entries.
  for (std::vector<Entry>& lane : lanes_) {
    std::vector<Entry> released = std::move(lane);
    lane.clear();
  }
}

int ScriptScheduler::Count() const {
  const std::vector<Entry>& lane = Lane(Kind::kScheduledScript);
  return static_cast<int>(std::count_if(lane.begin(), lane.end(),
                                        [](const Entry& entry) { return entry.identity != nullptr; }));
}

ScriptVM* ScriptScheduler::At(int index) const {
  return Lane(Kind::kScheduledScript)[index].script.Get();
}

void ScriptScheduler::Add(Ref<ScriptVM> script, bool runNow) {
  if (script.IsNull()) return;
  if (runNow) script->Prepare();
  Entry entry;
  // Must be taken before the move below empties the reference.
  entry.identity = script.Get();
  entry.script = std::move(script);
  AppendAndRun(Kind::kScheduledScript, std::move(entry), runNow, kRunNowSlice);
}

void ScriptScheduler::AddTask(Kind kind, std::unique_ptr<ScheduledTask> task, bool runNow) {
  // The script lane is refused because RunEntry would use the script reference there, which a task
  // entry leaves null.
  if (task == nullptr || kind == Kind::kScheduledScript) return;
  Entry entry;
  entry.identity = task.get();
  entry.task = std::move(task);
  AppendAndRun(kind, std::move(entry), runNow, kRunNowSlice);
}

void ScriptScheduler::AppendAndRun(Kind kind, Entry entry, bool runNow, float slice) {
  std::vector<Entry>& lane = Lane(kind);
  const void* const identity = entry.identity;
  lane.push_back(std::move(entry));
  const int index = static_cast<int>(lane.size()) - 1;
  if (!runNow || !RunEntry(kind, index, identity, slice)) return;
  std::vector<Entry>& after = Lane(kind);
  // The entry was appended last, so erasing it can shift only entries that were added during its
  // own run.
  if (after[index].identity == nullptr) after.erase(after.begin() + index);
}

// Returns false when the slot no longer holds the expected entry, either before the run or after
// it; true says only that the slot is still valid, not that the work is finished.
bool ScriptScheduler::RunEntry(Kind kind, int index, const void* identity, float slice) {
  std::vector<Entry>* lane = &Lane(kind);
  if (index >= static_cast<int>(lane->size()) || (*lane)[index].identity != identity) return false;
  bool done = false;
  // The script runs on a reference or an ownership of its own: what it does
  // to the arrays (adding scripts, emptying them) cannot pull it away from
  // under itself.
  std::unique_ptr<ScheduledTask> running;
  if (kind == Kind::kScheduledScript) {
    const Ref<ScriptVM> script = (*lane)[index].script;
    done = script->Simulate(slice);
  } else {
    running = std::move((*lane)[index].task);
    done = running->Run();
  }
  // Looked up again because the run may have grown or emptied the lane, which leaves old
  // references to its entries dangling. If the entry is gone, a task held in running is destroyed
  // on return.
  lane = &Lane(kind);
  if (index >= static_cast<int>(lane->size()) || (*lane)[index].identity != identity) return false;
  Entry& entry = (*lane)[index];
  entry.waiting = 0.0f;
  if (done) {
    entry.script = nullptr;
    // Marks the slot as finished instead of erasing it, since later work items still refer to
    // their entries by index.
    entry.identity = nullptr;
  } else if (running != nullptr) {
    entry.task = std::move(running);
  }
  return true;
}

void ScriptScheduler::Gather(float frameTime) {
  work_.clear();
  for (int k = 0; k < kKinds; ++k) {
    std::vector<Entry>& lane = lanes_[k];
    // Removal must come before the loop, so that the indexes stored in the work items match the
    // compacted lane.
    std::erase_if(lane, [](const Entry& entry) { return entry.identity == nullptr; });
    for (int i = 0; i < static_cast<int>(lane.size()); ++i) {
      lane[i].waiting += frameTime;
      work_.push_back(WorkItem{static_cast<Kind>(k), i, lane[i].waiting, lane[i].identity});
    }
  }
}

void ScriptScheduler::Simulate(float frameTime, float budgetSeconds) {
  const ProfilerScope profile("siScr", "World::SimulateScripts");
  const double start = clock_.Now();
  Gather(frameTime);
  if (work_.empty()) return;
  // Longest waiting first; equal waits keep the order of the arrays.
  std::stable_sort(work_.begin(), work_.end(),
                   [](const WorkItem& a, const WorkItem& b) { return a.waiting > b.waiting; });
  const double left = budgetSeconds - (clock_.Now() - start);
  // Each entry gets the same slice, the budget left after gathering and sorting: with 3 ms given
  // and 1 ms used, 2 ms, but never less than kMinSlice.
  const float slice = std::max(static_cast<float>(left), kMinSlice);
  // A script may add scripts while the round runs, so the round works from
  // its own copy of the list.
  std::vector<WorkItem> work = std::move(work_);
  for (const WorkItem& item : work) {
    // A changed slot means the stored indexes may no longer fit, so the round ends. Entries not
    // reached keep their waiting time and move forward in the next round.
    if (!RunEntry(item.kind, item.index, item.identity, slice)) break;
    // Tested after the run, so at least one entry is tried even when the budget is zero.
    if (clock_.Now() - start >= budgetSeconds) break;
  }
  // Hands the buffer back so that the next Gather can reuse its capacity.
  work_ = std::move(work);
  work_.clear();
}
