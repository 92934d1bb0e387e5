/*
 * Registers a factory for the simulation name "invisible"; the type it makes creates persons that
 * log an error and return false when asked to act or to crew.
 */
#include "static_objects/invisible_vehicle.h"

#include "core/diagnostics.h"
#include "entities/entity_creation.h"

namespace invisible_vehicle {
namespace {

EntityType* MakeInvisibleVehicleType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new InvisibleVehicleType(entry);
}

}  // namespace
}  // namespace invisible_vehicle

Object* InvisibleVehicleType::CreateObject(bool flag, const CreationRecord&) { return new InvisibleVehicle(this, flag); }

void InvisibleVehicleType::InitShape() {
  if (GetShape() != nullptr) EntityAIType::InitShape();
}

// The shape is read from the type only when there is one; otherwise Person is built with a null
// shape, just as for a type without a model.
InvisibleVehicle::InvisibleVehicle(InvisibleVehicleType* type, bool)
    : Person(type != nullptr ? type->GetShape() : nullptr, type, CreationRecord{}) {}

bool InvisibleVehicle::PerformAction(const char*) {
  ErrF("%s", "InvisibleVehicle cannot perform actions");
  return false;
}

bool InvisibleVehicle::UseAsCrew() {
  ErrF("%s", "InvisibleVehicle cannot be used as a vehicle crew");
  return false;
}

void RegisterInvisibleVehicleType() {
  VehicleTypeClasses().Register("invisible", invisible_vehicle::MakeInvisibleVehicleType);
}
