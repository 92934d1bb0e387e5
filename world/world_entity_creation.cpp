// Entities made at run time through the World: each successful creation
// takes the next object id of the Landscape, 64-bit, so that ids are never
// reused and never reach the static map objects' negative range.

#include "entities/entity_type.h"
#include "entities/type_creation.h"
#include "landscape/landscape.h"
#include "world/world.h"

Object* World::TakeNextId(Object* created) {
  if (created == nullptr) return nullptr;
  if (landscape_ != nullptr) created->SetId(landscape_->NewObjectId());
  return created;
}

Object* World::NewVehicle(const char* className, const char* shapeName, bool flag) {
  return TakeNextId(::NewVehicle(className, shapeName, flag));
}

Object* World::NewVehicleOfType(EntityType& type, bool flag) { return TakeNextId(::NewEntity(type, flag)); }

Object* World::NewNonAIVehicle(const char* className, const char* shapeName, bool flag) {
  return TakeNextId(::NewNonAIVehicle(className, shapeName, flag));
}

Object* World::NewNonAIVehicleOfType(EntityType& type, bool flag) {
  return TakeNextId(::NewNonAIVehicle(type, flag));
}

Object* World::NewNonAIVehicleWrap(const char* className, const char* shapeName, bool flag) {
  return ::NewNonAIVehicle(className, shapeName, flag);
}
