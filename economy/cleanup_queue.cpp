#include "economy/cleanup_queue.h"

#include "world/missing_step.h"

namespace {
MissingStepNotice processNotice("Clean up the economy's objects");
}  // namespace

bool CleanupQueue::ProcessOnce() {
  if (requests_.empty()) return false;
  processNotice.Report();
  requests_.pop_front();
  return true;
}
