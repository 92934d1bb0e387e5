#pragma once
// The running scripts of the world and their time slices: line scripts,
// scheduled scripts and state machines, each kind in an array of its own in
// the order added. The world owns one and calls it once per frame with the
// frame time and its script budget: every entry's waiting time grows by the
// frame time, and the entries run longest-waiting first, the scheduled
// scripts each with the same slice, until the budget is spent; the others
// keep waiting. Finished entries are released and leave their array at the
// next frame's gathering.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ref_count.h"

class ScriptVM;

// The time the scheduler measures its budget with.
class ScriptClock {
 public:
  virtual ~ScriptClock() = default;
  // Seconds from some fixed start.
  virtual double Now() const;
};

// A line script or a state machine as the scheduler runs it: the layer that
// knows the script's language wraps it.
class ScheduledTask {
 public:
  virtual ~ScheduledTask() = default;
  // One turn; true when the script has finished.
  virtual bool Run() = 0;
};

class ScriptScheduler {
 public:
  enum class Kind : int32_t { kLineScript = 0, kScheduledScript = 1, kStateMachine = 2 };
  static constexpr int kKinds = 3;

  // The shortest slice a script is given, even when the budget is spent.
  static constexpr float kMinSlice = 0.0005f;
  // The slice a script added to run at once gets.
  static constexpr float kRunNowSlice = 0.01f;

  // The clock must outlive the scheduler; null: the performance counter.
  explicit ScriptScheduler(const ScriptClock* clock = nullptr);
  ~ScriptScheduler();
  ScriptScheduler(const ScriptScheduler&) = delete;
  ScriptScheduler& operator=(const ScriptScheduler&) = delete;

  // Appends a scheduled script with no waiting time. With runNow it is
  // prepared and runs one slice at once, and leaves again when that
  // finished it.
  void Add(Ref<ScriptVM> script, bool runNow);
  // The same for a line script or a state machine (kind kScheduledScript
  // is refused), which runs one turn at once with runNow.
  void AddTask(Kind kind, std::unique_ptr<ScheduledTask> task, bool runNow);
  // One frame's round. Entries added while it runs wait for the next one;
  // when a running script empties the arrays, the round ends there.
  void Simulate(float frameTime, float budgetSeconds);
  // Releases every entry of every kind.
  void Clear();

  // The entries of a kind, empty ones (finished since the last gathering)
  // included; their script is null.
  int Count(Kind kind) const { return static_cast<int>(Lane(kind).size()); }
  float WaitingTime(Kind kind, int index) const { return Lane(kind)[index].waiting; }
  ScheduledTask* TaskAt(Kind kind, int index) const { return Lane(kind)[index].task.get(); }
  // The scheduled scripts still running.
  int Count() const;
  ScriptVM* At(int index) const;
  float WaitingTime(int index) const { return WaitingTime(Kind::kScheduledScript, index); }

 private:
  struct Entry {
    Ref<ScriptVM> script;
    std::unique_ptr<ScheduledTask> task;
    // What the entry holds, kept while its task is out running; null once
    // the entry is empty.
    const void* identity = nullptr;
    float waiting = 0.0f;
  };
  struct WorkItem {
    Kind kind;
    int index;
    float waiting;
    const void* identity;
  };

  std::vector<Entry>& Lane(Kind kind) { return lanes_[static_cast<int>(kind)]; }
  const std::vector<Entry>& Lane(Kind kind) const { return lanes_[static_cast<int>(kind)]; }
  // Runs the entry at the index once (a scheduled script for the slice);
  // false when the entry is no longer there (the arrays were emptied).
  // A finished entry is left empty.
  bool RunEntry(Kind kind, int index, const void* identity, float slice);
  // Appends the entry and runs it once; it leaves again when that finished
  // it.
  void AppendAndRun(Kind kind, Entry entry, bool runNow, float slice);
  // Removes the empty entries of every kind, keeping the order, grows the
  // others' waiting times and lists them as the round's work.
  void Gather(float frameTime);

  const ScriptClock& clock_;
  std::vector<Entry> lanes_[kKinds];
  std::vector<WorkItem> work_;
};
