#include "economy/loot_manager.h"

#include "world/missing_step.h"

namespace {
MissingStepNotice groupNotice("Find the loot group at a position");
}  // namespace

WRLootGroup* WRLoot::FindGroupAt(const Vector3&) {
  groupNotice.Report();
  return nullptr;
}

void WRLoot::OccupyPointAt(WRLootGroup&, const Vector3&) {}

void WRLoot::ReleasePointAt(WRLootGroup&, const Vector3&) {}
