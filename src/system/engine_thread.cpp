/*
 * Starts worker threads and keeps a process-wide table from thread id to name. Create launches a
 * platform thread that registers its name, publishes its id, raises the running flag and wakes the
 * creator; RunBody then dispatches on the body kind. HasThreadEnded and the destructor judge by
 * that same flag. The body must be set before Create, because the new thread reads those fields
 * without a lock.
 */
#include "src/system/engine_thread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/profiler/profiler.h"
#include "platform/sync.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zrn {
namespace {

struct ThreadNameEntry {
  uint32_t threadId;
  int32_t number;
  std::string name;
};

// Threads register their names as they start, concurrently: the table has
// its own lock.
class ThreadNameTable {
 public:
  void Register(uint32_t threadId, int32_t number, std::string name) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = Find(threadId);
    if (at != entries_.end() && at->threadId == threadId) {
      at->number = number;
      at->name = std::move(name);
      return;
    }
    entries_.insert(at, ThreadNameEntry{threadId, number, std::move(name)});
  }

  std::string Name(uint32_t threadId) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = Find(threadId);
    if (at == entries_.end() || at->threadId != threadId) return "UnknownThread";
    return at->name;
  }

 private:
  // Gives the first entry whose id is not below threadId, so callers must still compare the ids.
  // With ids 10 and 30 stored, a search for 20 lands on 30: Name answers unknown, and Register
  // inserts before it, which keeps the order. The caller must hold the mutex.
  std::vector<ThreadNameEntry>::iterator Find(uint32_t threadId) {
    return std::lower_bound(
        entries_.begin(), entries_.end(), threadId,
        [](const ThreadNameEntry& entry, uint32_t id) { return entry.threadId < id; });
  }

  std::mutex mutex_;
  std::vector<ThreadNameEntry> entries_;  // sorted by thread id
};

ThreadNameTable& Names() {
  // Never destroyed: threads may still register during process exit.
  static auto* table = new ThreadNameTable;
  return *table;
}

std::atomic<uint32_t> mainThreadId{platform::CurrentThreadId()};

}  // namespace

void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  platform::YieldThread();
#endif
}

void GetThreadIdOut(uint32_t& out) {
  out = platform::CurrentThreadId();
}

void RegisterThreadName(uint32_t threadId, int32_t number, const char* name) {
  if (threadId == 0) threadId = platform::CurrentThreadId();
  char text[256];
  if (name == nullptr || name[0] == '\0') {
    std::snprintf(text, sizeof text, "ID %u", threadId);
  } else if (number != -1) {
    std::snprintf(text, sizeof text, "%s (%d)", name, number);
  } else {
    std::snprintf(text, sizeof text, "%s", name);
  }
  std::string full(text);
  // The cut comes after the number was added, so a long name loses its number first: 62 characters
  // with number 7 make 66, and only the space before the bracket survives.
  if (full.size() > kThreadNameLength) full.resize(kThreadNameLength);
  Names().Register(threadId, number, std::move(full));
}

std::string GetThreadName(uint32_t threadId) {
  return Names().Name(threadId);
}

void SetMainThreadId() {
  mainThreadId.store(platform::CurrentThreadId(), std::memory_order_release);
}

bool IsMainThread() {
  return platform::CurrentThreadId() == mainThreadId.load(std::memory_order_acquire);
}

CThread::~CThread() {
  while (running_.load(std::memory_order_acquire) != 0) CpuPause();
  // The flag drops to 0 inside the thread's own function, so the thread may still be on its way
  // out here; Join waits for that last part.
  thread_.Join();
}

// Only the pointer is kept, so what it points to must stay alive until the body has finished with
// it.
void CThread::SetBody(BodyFunction function, void* argument) {
  bodyKind_ = kCallWithPointer;
  function_ = function;
  argument_ = argument;
}

bool CThread::SetBodyWithData(BodyFunction function, const void* data, size_t size) {
  // Tested before any field changes, so a refusal leaves the earlier body in place.
  if (size > kInlineDataSize) return false;
  bodyKind_ = kCallWithData;
  function_ = function;
  // A raw byte copy: the data must be trivially copyable, and the caller's original may go away
  // afterwards.
  std::memcpy(inlineData_, data, size);
  return true;
}

void CThread::RunBody() {
  switch (bodyKind_) {
    case kRunVirtual:
      Run();
      break;
    case kCallWithPointer:
      if (function_ != nullptr) function_(argument_);
      break;
    case kCallWithData:
      if (function_ != nullptr) function_(inlineData_);
      break;
  }
}

bool CThread::Create(int32_t number, const char* name, uint32_t stackSize,
                     int32_t /*priorityHint*/) {
  if (thread_.Joinable()) return false;
  // A std::string cannot be built from null; the empty name makes the registration fall back to
  // its "ID" form.
  const std::string threadName = name != nullptr ? name : "";
  // Shared with the new thread: it may still be leaving Set when the
  // creator has already woken and returned.
  const auto started = std::make_shared<platform::Event>(platform::EventReset::Auto);
  try {
    // The running flag is set before the creator continues, so that the
    // destructor of an object whose thread has begun always waits for it.
    thread_ = platform::Thread(
        threadName,
        [this, started, number, threadName] {
          RegisterThreadName(0, number, threadName.c_str());
          threadId_.store(platform::CurrentThreadId(), std::memory_order_release);
          running_.store(1, std::memory_order_release);
          // Set comes after the name, id and flag are stored, so ThreadId and GetThreadName
          // already answer for this thread when Create returns.
          started->Set();
          RunBody();
          ProfilerThreadExit(TheProfiler());
          running_.store(0, std::memory_order_release);
        },
        stackSize);
  } catch (const std::system_error&) {
    return false;
  }
  started->Wait();
  return true;
}

void CThread::Join() {
  thread_.Join();
}

bool CThread::HasThreadEnded() const {
  return running_.load(std::memory_order_acquire) == 0;
}

}  // namespace zrn
