#include "static_objects/building.h"

#include "static_objects/building_type.h"

Building::Building(BuildingType* type, const CreationRecord& record, bool) : EntityAI(nullptr, type, record) {
  // A house given the default destruction collapses as a building.
  if (GetDestructType() == DestructType::Default) SetDestructType(DestructType::Building);
}

void Building::SetHouseNumber(int32_t index) {
  const auto* const type = dynamic_cast<const BuildingType*>(GetEntityType());
  if (type == nullptr || type->HouseNumberPlateName().empty()) return;
  houseNumberText_ = std::to_string(index + 1);
}
