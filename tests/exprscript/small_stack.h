#pragma once
// Runs a step on a thread with a small stack (the size of a worker's, or a
// given size), so that a test shows the step needs no more than that.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace vorn::test {

inline constexpr size_t kSmallStackBytes = 256 * 1024;

// The stack is exactly `stackBytes` (no allowance for sanitizer frames).
inline void RunOnStackOf(size_t stackBytes, const std::function<void()>& step) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* argument) -> void* {
                  (*static_cast<const std::function<void()>*>(argument))();
                  return nullptr;
                },
                const_cast<std::function<void()>*>(&step)),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

inline void RunOnSmallStack(const std::function<void()>& step) {
  RunOnStackOf(kSmallStackBytes, step);
}

}  // namespace vorn::test
