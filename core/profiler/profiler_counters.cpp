/*
 * Keeps a forest of float counters and writes it depth first for the viewer. Setting a known
 * counter under an unchanged parent needs only the shared lock and an atomic store; creating or
 * moving one takes the exclusive lock. Counters are not freed before the whole object, so the raw
 * pointers between them stay valid.
 */
#include "core/profiler/profiler_counters.h"

#include <algorithm>

#include "core/profiler/wire_writer.h"

struct ProfilerCounters::Counter {
  Counter(const char* name, float value) : name(name), value(value) {}

  const char* const name;
  // Atomic because several threads may store it at once under the shared lock.
  std::atomic<float> value;
  bool sent = false;
  Counter* parent = nullptr;
  std::vector<Counter*> children;
};

ProfilerCounters::ProfilerCounters() = default;
ProfilerCounters::~ProfilerCounters() = default;

ProfilerCounters::Counter* ProfilerCounters::Find(const char* name) const {
  for (const auto& counter : all_) {
    if (counter->name == name) return counter.get();
  }
  return nullptr;
}

ProfilerCounters::Counter* ProfilerCounters::FindOrCreate(const char* name, float value) {
  if (Counter* found = Find(name)) return found;
  all_.push_back(std::make_unique<Counter>(name, value));
  topLevel_.push_back(all_.back().get());
  return all_.back().get();
}

void ProfilerCounters::Detach(Counter& counter) {
  if (counter.parent == nullptr) return;
  auto& siblings = counter.parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), &counter));
  counter.parent = nullptr;
  // The name goes out again, since the counter now appears at another place in the tree.
  counter.sent = false;
  topLevel_.push_back(&counter);
}

void ProfilerCounters::Attach(Counter& counter, Counter& parent) {
  // The counter must be at top level here, or the erase would be given end(). Set ensures this by
  // calling Detach first.
  topLevel_.erase(std::find(topLevel_.begin(), topLevel_.end(), &counter));
  counter.parent = &parent;
  counter.sent = false;
  parent.children.push_back(&counter);
}

void ProfilerCounters::Set(const char* name, float value, const char* parentName) {
  {
    SharedSpinGuard shared(lock_);
    if (Counter* counter = Find(name)) {
      counter->value.store(value, std::memory_order_relaxed);
      const bool sameParent = counter->parent != nullptr ? counter->parent->name == parentName : parentName == nullptr;
      if (sameParent) return;
    }
  }
  // Another thread may have created or moved the counter between the two locks, so everything is
  // looked up again.
  ExclusiveSpinGuard exclusive(lock_);
  Counter& counter = *FindOrCreate(name, value);
  counter.value.store(value, std::memory_order_relaxed);
  if (parentName == nullptr) {
    Detach(counter);
    return;
  }
  Counter& parent = *FindOrCreate(parentName, 0.0f);
  if (counter.parent == &parent) return;
  // A counter cannot go under itself or under one of its own children: the
  // tree would loop.
  for (const Counter* ancestor = &parent; ancestor != nullptr; ancestor = ancestor->parent) {
    // With B under A, setting A with parent B walks from B to A and stops: A keeps its place but
    // has its new value.
    if (ancestor == &counter) return;
  }
  Detach(counter);
  Attach(counter, parent);
}

void ProfilerCounters::WriteCounter(WireWriter& writer, Counter& counter) {
  if (!counter.sent) {
    writer.Text(counter.name);
    counter.sent = true;
  }
  writer.F32(counter.value.load(std::memory_order_relaxed));
  writer.U32(static_cast<uint32_t>(counter.children.size()));
  for (Counter* child : counter.children) WriteCounter(writer, *child);
}

void ProfilerCounters::Write(WireWriter& writer) {
  // Exclusive although it mostly reads, because WriteCounter changes the sent flags.
  ExclusiveSpinGuard exclusive(lock_);
  writer.U32(static_cast<uint32_t>(all_.size()));
  for (Counter* counter : topLevel_) WriteCounter(writer, *counter);
}

void ProfilerCounters::ClearSent() {
  ExclusiveSpinGuard exclusive(lock_);
  for (const auto& counter : all_) counter->sent = false;
}
