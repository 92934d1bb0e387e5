/*
 * Runs a two-stage wait, first getting the class made into a type and then its model preloaded,
 * with the type held between steps so that the first stage succeeds only once.
 */
#include "static_objects/damaged_building_preload.h"

#include "core/diagnostics.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "models/lod_shape.h"

DamagedBuildingPreload::~DamagedBuildingPreload() = default;

DamagedBuildingPreload::State DamagedBuildingPreload::Step(VehicleTypeBank& bank) {
  // Ready and failed are final, so a failure is logged once however often the step is repeated.
  if (state_ != State::kWaiting) return state_;
  if (type_ == nullptr) {
    if (!bank.Request(className_.c_str())) return state_;
    type_ = Ref<EntityType>(bank.New(className_.c_str()));
    if (type_ == nullptr) {
      LstF("Cannot create the destructible building of type %s", className_.c_str());
      state_ = State::kFailed;
      return state_;
    }
  }
  Ref<LODShape> model;
  if (type_->PreloadShape(kModelPriority, model)) state_ = State::kReady;
  return state_;
}
