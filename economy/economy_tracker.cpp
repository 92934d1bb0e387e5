#include "economy/economy_tracker.h"

#include "world/missing_step.h"

namespace {
MissingStepNotice trackerTickNotice("Track the players for the economy");
MissingStepNotice tallyNotice("Tally an object for the economy's tracker");
}  // namespace

void EconomyTracker::Tick(float) {
  trackerTickNotice.Report();
}

void EconomyTracker::ResetForEstimate() {}

void EconomyTracker::FinishEstimate() {}

void EconomyTracker::TallyObject(Entity&, float) {
  tallyNotice.Report();
}
