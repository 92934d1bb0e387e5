#pragma once
// Named float counters, optionally grouped under a parent counter. Names are
// matched by address. Any thread may set a counter; the service writes them.

#include <atomic>
#include <memory>
#include <vector>

#include "core/spin_lock.h"

class WireWriter;

class ProfilerCounters {
 public:
  ProfilerCounters();
  ~ProfilerCounters();
  ProfilerCounters(const ProfilerCounters&) = delete;
  ProfilerCounters& operator=(const ProfilerCounters&) = delete;

  // Sets the counter (created on first use) and places it under the parent
  // (created with value 0 when absent) or at top level when there is none.
  void Set(const char* name, float value, const char* parentName);
  // The number of counters, then each top-level counter with its children
  // depth first; names go out once until ClearSent.
  void Write(WireWriter& writer);
  void ClearSent();

 private:
  struct Counter;

  Counter* Find(const char* name) const;
  Counter* FindOrCreate(const char* name, float value);
  void Detach(Counter& counter);
  void Attach(Counter& counter, Counter& parent);
  void WriteCounter(WireWriter& writer, Counter& counter);

  SharedSpinLock lock_;
  std::vector<std::unique_ptr<Counter>> all_;  // creation order
  std::vector<Counter*> topLevel_;
};
