/*
 * Loads the marked targets from their config class and finds the one a type falls under. Find
 * relies on the order Load leaves, walking from the end so that its first hit is the most
 * important. An index from Find holds only until the next Load, which replaces and sorts the whole
 * list.
 */
#include "world/marked_targets.h"

#include <algorithm>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_type.h"
#include "world/vehicle_categories.h"

void MarkedTargets::Load(VehicleTypeBank& bank, const ParamEntry* targetClasses) {
  targets_.clear();
  if (targetClasses == nullptr) return;
  for (int i = 0; i < targetClasses->GetEntryCount(); ++i) {
    const ParamEntryPtr member = targetClasses->GetEntryByIndex(i);
    if (!member) continue;
    MarkedTarget target;
    target.name = member->GetName();
    target.typeName = member->GetEntry("type")->GetValueString();
    target.type = GetEntityAIType(bank, target.typeName.CStr());
    target.importance = member->GetEntry("importance")->GetFloat();
    target.battleRadius = member->GetEntry("battleRadius")->GetFloat();
    target.farRadius = member->GetEntry("farRadius")->GetFloat();
    const ParamEntryPtr transport = member->FindEntry("transportSoldiers");
    // The entry is optional, and its absence means false.
    target.transportSoldiers = transport ? transport->GetBool() : false;
    targets_.push_back(std::move(target));
  }
  // Targets of equal importance may end up in any order among themselves.
  std::sort(targets_.begin(), targets_.end(),
            [](const MarkedTarget& a, const MarkedTarget& b) { return a.importance < b.importance; });
}

int MarkedTargets::Find(const ObjectType* type) const {
  for (int i = static_cast<int>(targets_.size()) - 1; i >= 0; --i) {
    const EntityType* const target = targets_[static_cast<size_t>(i)].type.Get();
    // A target whose type is null stays in the list but never matches.
    if (target != nullptr && TypeDerivesFrom(type, target)) return i;
  }
  return -1;
}

float MarkedTargets::Importance(const ObjectType* type) const {
  const int index = Find(type);
  return index >= 0 ? targets_[static_cast<size_t>(index)].importance : 1.0f;
}
