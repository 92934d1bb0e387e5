#pragma once
// The stand-ins behind the world's seams say once in the report log that a
// step has nothing behind it. The frame calls them every turn, so the first
// call is noted in a flag of the step's own and later calls cost one load.

#include <atomic>

class MissingStepNotice {
 public:
  explicit constexpr MissingStepNotice(const char* step) : step_(step) {}
  // Writes "<step>: nothing behind this step yet" on the first call.
  void Report();

 private:
  const char* step_;
  std::atomic<bool> reported_{false};
};
