#include "platform/thread.h"

#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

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

void ForgetCachedThreadIdInChild() {
  tCachedThreadId = 0;
}

const bool gForkHandlerInstalled =
    (pthread_atfork(nullptr, nullptr, &ForgetCachedThreadIdInChild), true);

}  // namespace

ThreadId CurrentThreadId() {
  if (tCachedThreadId == 0) tCachedThreadId = static_cast<ThreadId>(syscall(SYS_gettid));
  return tCachedThreadId;
}

void SetCurrentThreadName(const std::string& name) {
  pthread_setname_np(pthread_self(), name.substr(0, kKernelNameLimit).c_str());
  Registry().Set(CurrentThreadId(), name);
}

std::optional<std::string> ThreadName(ThreadId id) {
  return Registry().Name(id);
}

std::optional<ThreadId> FindThreadByName(const std::string& name) {
  return Registry().Find(name);
}

void SleepMs(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SleepMicroseconds(uint64_t microseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void YieldThread() {
  sched_yield();
}

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kSanitizerStackFactor = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr size_t kSanitizerStackFactor = 4;
#else
constexpr size_t kSanitizerStackFactor = 1;
#endif
#else
constexpr size_t kSanitizerStackFactor = 1;
#endif

// The thread-local data of every loaded module: the C library places it at
// the top of each thread's stack.
size_t StaticTlsBytes() {
  size_t total = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type == PT_TLS)
            *static_cast<size_t*>(data) += info->dlpi_phdr[i].p_memsz + info->dlpi_phdr[i].p_align;
        }
        return 0;
      },
      &total);
  return total;
}

size_t StackBytesToMake(size_t usable) {
  static const size_t tls = StaticTlsBytes();
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Room for the thread's control block and the signal frames besides.
  constexpr size_t kSystemReserve = 16384;
  size_t bytes = usable * kSanitizerStackFactor + tls + kSystemReserve;
  if (bytes < static_cast<size_t>(PTHREAD_STACK_MIN)) bytes = PTHREAD_STACK_MIN;
  return (bytes + page - 1) / page * page;
}

struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

void* RunThread(void* argument) {
  const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  SetCurrentThreadName(start->name);
  // A thread of ours that overflows its stack can still be reported.
  EnsureAlternateSignalStack();
  start->body();
  Registry().Remove(CurrentThreadId());
  return nullptr;
}

}  // namespace

Thread::Thread(std::string name, std::function<void()> body, size_t stackBytes)
    : name_(std::move(name)) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = 0;
  if (stackBytes != 0) error = pthread_attr_setstacksize(&attributes, StackBytesToMake(stackBytes));
  auto start = std::make_unique<ThreadStart>(ThreadStart{name_, std::move(body)});
  if (error == 0) error = pthread_create(&thread_, &attributes, &RunThread, start.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) throw std::system_error(error, std::generic_category(), "thread " + name_);
  start.release();  // the thread owns it now
  joinable_ = true;
}

Thread::~Thread() {
  Join();
}

Thread::Thread(Thread&& other) noexcept
    : name_(std::move(other.name_)),
      thread_(other.thread_),
      joinable_(std::exchange(other.joinable_, false)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    Join();
    name_ = std::move(other.name_);
    thread_ = other.thread_;
    joinable_ = std::exchange(other.joinable_, false);
  }
  return *this;
}

void Thread::Join() {
  if (!joinable_) return;
  joinable_ = false;
  if (pthread_equal(thread_, pthread_self()) != 0) {
    pthread_detach(thread_);
    return;
  }
  pthread_join(thread_, nullptr);
}

void Thread::Detach() {
  if (!joinable_) return;
  joinable_ = false;
  pthread_detach(thread_);
}

size_t CurrentThreadStackSize() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  size_t size = 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return size;
}

namespace {

StackBounds AskStackBounds() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return {};
  void* low = nullptr;
  size_t size = 0;
  const int error = pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  if (error != 0 || low == nullptr) return {};
  const auto begin = reinterpret_cast<uintptr_t>(low);
  return {begin, begin + size};
}

// A forked child's thread runs on the stack its parent's thread had, so the
// cache stays right across fork.
thread_local StackBounds tStackBounds;
thread_local bool tStackBoundsAsked = false;

}  // namespace

StackBounds CurrentThreadStackBounds() {
  if (!tStackBoundsAsked) {
    tStackBounds = AskStackBounds();
    tStackBoundsAsked = true;
  }
  return tStackBounds;
}

[[gnu::noinline]] size_t StackBytesLeft() {
  // The frame's own address, not a local's: under the address sanitizer
  // locals may live on a stack of its own on the heap.
  const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const StackBounds bounds = CurrentThreadStackBounds();
  if (frame <= bounds.low || frame >= bounds.high) return SIZE_MAX;
  return frame - bounds.low;
}

}  // namespace platform
