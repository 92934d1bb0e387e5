#pragma once
// The widget tree's recursive lock, in the standard lockable form that
// std::lock_guard and std::unique_lock take.
//
// Tree operations nest deeply (an append takes the lock in the list, the
// child link, the layout and the event), so nested takes are the common
// case: the script context's lock already makes them a compare and a count.

#include "src/script/vm/context_lock.h"

namespace zrn {

class TreeMutex {
 public:
  TreeMutex() = default;
  TreeMutex(const TreeMutex&) = delete;
  TreeMutex& operator=(const TreeMutex&) = delete;

  void lock() { lock_.Enter(); }
  bool try_lock() { return lock_.TryEnter(); }
  // Only by the holder.
  void unlock() { lock_.Leave(); }

 private:
  ContextLock lock_;
};

}  // namespace zrn
