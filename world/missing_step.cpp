/*
 * Sets the flag before reporting, so later calls return after one load.
 */
#include "world/missing_step.h"

#include "app/app_links.h"

void MissingStepNotice::Report() {
  if (reported_.load(std::memory_order_relaxed)) return;
  reported_.store(true, std::memory_order_relaxed);
  ReportMissingStep(step_);
}
