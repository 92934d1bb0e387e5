#include "economy/cleanup_queue.h"

#include "economy/economy_variables.h"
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

void CleanupQueue::ReadGlobals(const EconomyVariables& globals) {
  avoidance_ = globals.GetInt("CleanupAvoidance", static_cast<int32_t>(kAvoidance));
  lifetimeLimit_ = globals.GetInt("CleanupLifetimeLimit", kLifetimeLimit);
  lifetimeDefault_ =
      globals.GetInt("CleanupLifetimeDefault", static_cast<int32_t>(kDefaultLifetime));
}
