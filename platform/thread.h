#pragma once
// Threads with names. Linux keeps at most 15 characters of a thread name, so
// the full name of every named thread is kept in our own registry as well.

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace platform {

using ThreadId = uint32_t;

// The kernel id of the calling thread (never 0).
ThreadId CurrentThreadId();

// Names the calling thread, both for the kernel (truncated) and in the registry.
void SetCurrentThreadName(const std::string& name);
// The full name of a live named thread, if it has one.
std::optional<std::string> ThreadName(ThreadId id);
// The id of a live thread registered under exactly this name.
std::optional<ThreadId> FindThreadByName(const std::string& name);

void SleepMs(uint32_t milliseconds);
void SleepMicroseconds(uint64_t microseconds);
// Offers the rest of the calling thread's time slice to another thread.
void YieldThread();

// A joinable thread that runs its body under a name and leaves the registry
// when the body returns. The destructor joins.
class Thread {
 public:
  Thread() = default;
  // stackBytes is what the body may use of its stack; 0 takes the system's
  // default. The stack made is larger by what the system keeps there itself
  // (thread-local data), and larger again in sanitizer builds, whose frames
  // are bigger. Throws std::system_error when no thread can be started.
  Thread(std::string name, std::function<void()> body, size_t stackBytes = 0);
  ~Thread();
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  bool Joinable() const { return joinable_; }
  // Waits for the thread to end. Called on the thread itself, it cannot
  // wait: the thread is detached instead and frees itself when it ends.
  void Join();
  // Lets the thread run on unjoined; it frees itself when it ends.
  void Detach();
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  pthread_t thread_{};
  bool joinable_ = false;
};

// The size of the calling thread's stack, in bytes.
size_t CurrentThreadStackSize();

// The calling thread's stack: it grows down from `high` to `low`, the lowest
// address it may use. Asked of the system once per thread; {0, 0} when the
// system cannot tell.
struct StackBounds {
  uintptr_t low = 0;
  uintptr_t high = 0;
};
StackBounds CurrentThreadStackBounds();

// The bytes of stack left below the caller's frame, for code that recurses
// on outside input and must stop before the stack ends. SIZE_MAX where the
// caller runs on a stack whose bounds are unknown (another stack than the
// thread's own).
size_t StackBytesLeft();

}  // namespace platform
