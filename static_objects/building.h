#pragma once
// The entity of a house: almost every building of the map, made from the
// world file, and buildings placed later. It never moves; what it carries
// beyond an AI-capable entity so far is its house-number text.

#include <string>

#include "entities/entity_ai.h"

class BuildingType;

class Building : public EntityAI {
 public:
  // The creation flag is the caller's; the record carries the object id.
  Building(BuildingType* type, const CreationRecord& record, bool flag);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Building || EntityAI::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Building); }

  // The landscape's house index: the text becomes index + 1 when the
  // type's house-number plates have a plate name; otherwise nothing.
  void SetHouseNumber(int32_t index);
  const std::string& HouseNumberText() const { return houseNumberText_; }

 private:
  std::string houseNumberText_;
};
