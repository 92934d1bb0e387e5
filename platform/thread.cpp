#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>

#include "platform/signals.h"

namespace platform {
namespace {

constexpr size_t kKernelNameLimit = 15;

class ThreadNameRegistry {
 public:
  void Set(ThreadId id, const std::string& name) {
    std::lock_guard lock(mutex_);
    names_[id] = name;
  }
  void Remove(ThreadId id) {
    std::lock_guard lock(mutex_);
    names_.erase(id);
  }
  std::optional<std::string> Name(ThreadId id) const {
    std::lock_guard lock(mutex_);
    const auto found = names_.find(id);
    if (found == names_.end()) return std::nullopt;
    return found->second;
  }
  std::optional<ThreadId> Find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, registered] : names_) {
      if (registered == name) return id;
    }
    return std::nullopt;
  }

 private:
  mutable std::mutex mutex_;
  std::map<ThreadId, std::string> names_;
};

ThreadNameRegistry& Registry() {
  // Never destroyed: threads may still unregister during process exit.
  static auto* registry = new ThreadNameRegistry;
  return *registry;
}

// The kernel id is cached per thread; a forked child's only thread is new to
// the kernel, so the cache is dropped in the child.
thread_local ThreadId tCachedThreadId = 0;

void ForgetCachedThreadIdInChild() { tCachedThreadId = 0; }

const bool gForkHandlerInstalled = (pthread_atfork(nullptr, nullptr, &ForgetCachedThreadIdInChild), true);

}  // namespace

ThreadId CurrentThreadId() {
  if (tCachedThreadId == 0) tCachedThreadId = static_cast<ThreadId>(syscall(SYS_gettid));
  return tCachedThreadId;
}

void SetCurrentThreadName(const std::string& name) {
  pthread_setname_np(pthread_self(), name.substr(0, kKernelNameLimit).c_str());
  Registry().Set(CurrentThreadId(), name);
}

std::optional<std::string> ThreadName(ThreadId id) { return Registry().Name(id); }

std::optional<ThreadId> FindThreadByName(const std::string& name) {
  return Registry().Find(name);
}

void SleepMs(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void YieldThread() {
  sched_yield();
}

Thread::Thread(std::string name, std::function<void()> body) : name_(std::move(name)) {
  thread_ = std::thread([name = name_, body = std::move(body)] {
    SetCurrentThreadName(name);
    // A thread of ours that overflows its stack can still be reported.
    EnsureAlternateSignalStack();
    body();
    Registry().Remove(CurrentThreadId());
  });
}

Thread::~Thread() { Join(); }

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    Join();
    name_ = std::move(other.name_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

void Thread::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
