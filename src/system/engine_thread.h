#pragma once
// The engine's worker-thread wrapper, the process-wide table of thread
// names and the main-thread test.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/thread.h"

namespace zrn {

// Processor pause hint for spin loops.
void CpuPause();
void GetThreadIdOut(uint32_t& out);

// Names in the table keep up to this many characters (the kernel's own name
// of a thread keeps 15).
inline constexpr size_t kThreadNameLength = 63;

// Id 0 names the calling thread. An empty name becomes "ID <id>"; a number
// other than -1 is shown after the name as "name (number)". A second
// registration of an id replaces the first.
void RegisterThreadName(uint32_t threadId, int32_t number, const char* name);
// "UnknownThread" for an id never registered.
std::string GetThreadName(uint32_t threadId);

// Records the calling thread as the main thread (the thread that loaded the
// program counts until then).
void SetMainThreadId();
bool IsMainThread();

class CThread {
 public:
  // What the thread runs: the virtual Run, a function with a pointer, or a
  // function with the address of a copy of up to 32 bytes of data.
  enum BodyKind : int32_t { kRunVirtual = 0, kCallWithPointer = 1, kCallWithData = 2 };
  using BodyFunction = void (*)(void* argument);
  static constexpr size_t kInlineDataSize = 32;

  CThread() = default;
  // Blocks until the body has returned: a thread object is never freed while
  // its body runs. A class that overrides Run must Join in its own
  // destructor, before its members go.
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  void SetBody(BodyFunction function, void* argument);
  // False when the data does not fit.
  bool SetBodyWithData(BodyFunction function, const void* data, size_t size);

  // Starts the thread under the name (and number, -1 for none) and returns
  // once it has begun. The body gets a stack of stackSize bytes (0: the
  // system's default); the fifth value is accepted and not used: every
  // thread runs at normal priority. False when no thread could start.
  bool Create(int32_t number, const char* name, uint32_t stackSize, int32_t priorityHint);
  // Waits for the thread to end.
  virtual void Join();
  // True when no thread was started or its body has returned.
  bool HasThreadEnded() const;
  uint32_t ThreadId() const { return threadId_.load(std::memory_order_acquire); }

 protected:
  virtual void Run() {}

 private:
  void RunBody();

  std::atomic<int32_t> running_{0};
  BodyKind bodyKind_ = kRunVirtual;
  BodyFunction function_ = nullptr;
  void* argument_ = nullptr;
  alignas(std::max_align_t) unsigned char inlineData_[kInlineDataSize] = {};
  platform::Thread thread_;
  std::atomic<uint32_t> threadId_{0};
};

}  // namespace zrn
