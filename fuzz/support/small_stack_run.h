#pragma once
// Runs one fuzz input on a thread of a small, exact stack (the size of a
// worker's), so that a recursion a limit misses shows as a stack overflow
// instead of passing on the main thread's large stack.

#include <pthread.h>

#include <cstddef>
#include <cstdlib>
#include <functional>

namespace vorn::fuzz {

inline constexpr size_t kFuzzStackBytes = 256 * 1024;

inline void RunOnSmallStack(const std::function<void()>& step) {
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, kFuzzStackBytes) != 0 ||
      pthread_create(
          &thread, &attributes,
          [](void* argument) -> void* {
            (*static_cast<const std::function<void()>*>(argument))();
            return nullptr;
          },
          const_cast<std::function<void()>*>(&step)) != 0) {
    std::abort();
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace vorn::fuzz
