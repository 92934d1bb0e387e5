#include "economy/economy_tracker.h"

#include "world/missing_step.h"

namespace {
MissingStepNotice trackerTickNotice("Track the players for the economy");
}  // namespace

void EconomyTracker::Tick(float) {
  trackerTickNotice.Report();
}

void EconomyTracker::ResetForEstimate() {}

void EconomyTracker::FinishEstimate() {}
