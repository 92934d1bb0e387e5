#pragma once
// The marked-target classes of "CfgMarkedTargets": the types the AI treats
// as targets of their own importance, kept sorted by ascending importance
// so that the last match of a type is its most important one.

#include <vector>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/entity_type.h"

class ObjectType;
class ParamEntry;
class VehicleTypeBank;

struct MarkedTarget {
  // Null when "type" names no vehicle type.
  Ref<EntityType> type;
  RString name;
  RString typeName;
  float importance = 0.0f;
  float battleRadius = 0.0f;
  float farRadius = 0.0f;
  bool transportSoldiers = false;
};

class MarkedTargets {
 public:
  // Rebuilt from the members of the class (null: none).
  void Load(VehicleTypeBank& bank, const ParamEntry* targetClasses);
  // The last marked target whose type is the type or one of its ancestors;
  // -1 when none.
  int Find(const ObjectType* type) const;
  // That target's importance; 1 without one.
  float Importance(const ObjectType* type) const;
  const std::vector<MarkedTarget>& Targets() const { return targets_; }

 private:
  std::vector<MarkedTarget> targets_;
};
