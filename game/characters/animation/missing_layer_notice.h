#pragma once
// A hook into a layer that is not built yet says so once in the report
// log. The frame calls such hooks for every character, so after the first
// call a notice costs one flag load and takes no lock.

#include <atomic>

#include "app/app_links.h"

class MissingLayerNotice {
 public:
  explicit constexpr MissingLayerNotice(const char* step) : step_(step) {}
  // Writes "<step>: nothing behind this step yet" on the first call.
  void Report() {
    if (reported_.load(std::memory_order_relaxed)) return;
    if (!reported_.exchange(true)) ReportMissingStep(step_);
  }

 private:
  const char* step_;
  std::atomic<bool> reported_{false};
};
