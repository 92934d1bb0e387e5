#pragma once
// How many times longer than in the dev build a test's waits on real time
// may take in this build: the factor its preset gives the tests' environment
// as VORN_TEST_TIME_SCALE (the thread sanitizer's build runs its processes
// several times slower), 1 without one.

#include <chrono>
#include <cstdlib>

namespace vorn::test {

inline int TimeScale() {
  static const int scale = [] {
    const char* const text = std::getenv("VORN_TEST_TIME_SCALE");
    const int value = text != nullptr ? std::atoi(text) : 1;
    return value > 0 ? value : 1;
  }();
  return scale;
}

inline std::chrono::milliseconds Scaled(std::chrono::milliseconds limit) { return limit * TimeScale(); }

}  // namespace vorn::test
