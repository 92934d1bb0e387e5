#pragma once
// A recursive lock for the widget tree: the thread holding it takes it again
// with a counter, without touching the underlying mutex.
//
// Tree operations nest deeply (an append takes the lock in the list, the
// child link, the layout and the event), so the nested takes are the common
// case. Only the holder writes its own id into owner_, and clears it before
// it lets go of the mutex: another thread never reads its own id there, so
// the relaxed read tells the holder from everyone else. The id is the
// thread pointer where the compiler reads it directly, the address of a
// thread-local byte elsewhere: both unique among live threads, never 0.

#include <atomic>
#include <cstdint>
#include <mutex>

#if defined(__has_builtin)
#if __has_builtin(__builtin_thread_pointer)
#define VORN_TREE_MUTEX_THREAD_POINTER 1
#endif
#endif

namespace zrn {

class TreeMutex {
 public:
  TreeMutex() = default;
  TreeMutex(const TreeMutex&) = delete;
  TreeMutex& operator=(const TreeMutex&) = delete;

  void lock() {
    const uintptr_t self = ThreadId();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    mutex_.lock();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }

  bool try_lock() {
    const uintptr_t self = ThreadId();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return true;
    }
    if (!mutex_.try_lock()) return false;
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
  }

  // Only by the holder.
  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(0, std::memory_order_relaxed);
    mutex_.unlock();
  }

 private:
  static uintptr_t ThreadId() {
#ifdef VORN_TREE_MUTEX_THREAD_POINTER
    return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#else
    static thread_local const char tag = 0;
    return reinterpret_cast<uintptr_t>(&tag);
#endif
  }

  std::mutex mutex_;
  std::atomic<uintptr_t> owner_{0};
  uint32_t depth_ = 0;
};

}  // namespace zrn
