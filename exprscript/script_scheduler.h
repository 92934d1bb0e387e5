#pragma once
// The running scheduled scripts and their time slices. The world owns one
// and calls it once per frame with the frame time and its script budget:
// scripts run longest-waiting first, each with the same slice, until the
// budget is spent; the others keep waiting. Finished scripts are released.

#include "core/containers/auto_array.h"
#include "core/ref_count.h"

class ScriptVM;

// The time the scheduler measures its budget with.
class ScriptClock {
 public:
  virtual ~ScriptClock() = default;
  // Seconds from some fixed start.
  virtual double Now() const;
};

class ScriptScheduler {
 public:
  // The shortest slice a script is given, even when the budget is spent.
  static constexpr float kMinSlice = 0.0005f;
  // The slice a script added to run at once gets.
  static constexpr float kRunNowSlice = 0.01f;

  // The clock must outlive the scheduler; null: the performance counter.
  explicit ScriptScheduler(const ScriptClock* clock = nullptr);
  ~ScriptScheduler();
  ScriptScheduler(const ScriptScheduler&) = delete;
  ScriptScheduler& operator=(const ScriptScheduler&) = delete;

  // Adds a script with no waiting time. With runNow it is prepared and runs
  // one slice at once, and is not kept when that finished it.
  void Add(Ref<ScriptVM> script, bool runNow);
  // One frame's round.
  void Simulate(float frameTime, float budgetSeconds);
  // Releases every script.
  void Clear();

  int Count() const { return entries_.Size(); }
  ScriptVM* At(int index) const;
  float WaitingTime(int index) const;

 private:
  struct Entry {
    Ref<ScriptVM> script;
    float waiting = 0.0f;
  };
  // Drops the entries released during the last round.
  void Compact();

  const ScriptClock& clock_;
  AutoArray<Entry> entries_;
};
