/*
 * Keeps the calls in queue order beside a sorted key list that carries the unique marks. Each
 * action is taken off the queue before it runs, so it may use the queue itself. Nothing locks
 * here.
 */
#include "src/base_world/call_queue.h"

#include <algorithm>

namespace zrn {

std::vector<CallQueue::Key>::iterator CallQueue::FindKey(uint64_t key) {
  return std::lower_bound(keys_.begin(), keys_.end(), key,
                          [](const Key& record, uint64_t wanted) { return record.key < wanted; });
}

ActionBase* CallQueue::Add(std::unique_ptr<ActionBase> action, uint64_t key, bool unique) {
  if (action == nullptr) return nullptr;
  const auto at = FindKey(key);
  if (at != keys_.end() && at->key == key) {
    if (at->unique) return nullptr;
    // Earlier calls stay: adding a plain, b unique, then c under one key queues a and b and drops
    // c.
    at->unique = unique;
  } else {
    keys_.insert(at, Key{key, unique});
  }
  ActionBase* const queued = action.get();
  calls_.push_back(Call{key, std::move(action)});
  return queued;
}

void CallQueue::RunAll() {
  while (!calls_.empty()) {
    const std::unique_ptr<ActionBase> action = std::move(calls_.front().action);
    calls_.pop_front();
    action->Run();
  }
  // Marks last until the queue is empty, so an action that queues its own unique key again is
  // dropped.
  keys_.clear();
}

void CallQueue::RunFor(uint64_t key) {
  const auto found = FindKey(key);
  if (found == keys_.end() || found->key != key) return;
  for (size_t i = calls_.size(); i-- > 0;) {
    // An action may run or queue others: the walk goes on below what it left.
    if (i >= calls_.size()) {
      // The loop's decrement then lands on the last call: with two left, i becomes 2, then 1.
      i = calls_.size();
      continue;
    }
    if (calls_[i].key != key) continue;
    const std::unique_ptr<ActionBase> action = std::move(calls_[i].action);
    calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(i));
    action->Run();
  }
  // Searched again because the actions may have changed keys_, which invalidates found.
  const auto at = FindKey(key);
  if (at != keys_.end() && at->key == key) keys_.erase(at);
}

void CallQueue::RemoveFor(uint64_t key) {
  // Moved out first: an action's destructor may queue or remove others.
  std::vector<std::unique_ptr<ActionBase>> removed;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (it->key == key) {
      removed.push_back(std::move(it->action));
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  const auto at = FindKey(key);
  if (at != keys_.end() && at->key == key) keys_.erase(at);
}

}  // namespace zrn
