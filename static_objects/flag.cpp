/*
 * Steps a cloth at the transform its caller passes in and draws it by moving the model's fabric to
 * the cloth's nodes. SimulateOnProxy makes the cloth when needed and advances it; Animate only
 * reads what the last step left.
 */
#include "static_objects/flag.h"

#include "entities/entity_creation.h"

namespace flag_entity {
namespace {

EntityType* MakeFlagType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) { return new FlagType(entry); }

}  // namespace
}  // namespace flag_entity

void FlagType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  ClothEntityType::Load(entry, shapeNameOverride);
  LoadCloth("flag");
}

Object* FlagType::CreateObject(bool, const CreationRecord&) {
  // A type of another kind makes nothing, so the caller has to expect null.
  if (VariantCode() != kKind) return nullptr;
  return new Flag(this);
}

Flag::Flag(FlagType* type) : ProxyFlagEntity(nullptr, type, CreationRecord{}), flagType_(type) {
  SetSimulationPrecision(kSimulationPeriod);
  RandomizeSimulationTime();
  SetSecondaryPrecisions(0.0f);
}

Flag::~Flag() {
  cloth_.Release();
  texture_.Free();
}

bool Flag::EnsureCloth(const Matrix4& transform) {
  return flagType_ != nullptr && cloth_.Ensure(*flagType_, transform);
}

void Flag::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  if (flagType_ != nullptr) {
    if (const ClothObject* const cloth = cloth_.Get()) {
      // The nodes stand where the cloth was last stepped on its proxy.
      Matrix4 toModel;
      toModel.SetInvertRotation(cloth->LastTransform());
      cloth_.AnimateFabric(*flagType_, context, level, toModel, false, true);
    }
    // Set outside the cloth test, so a flag without a cloth yet still shows its texture.
    flagType_->SetFabricTexture(context, level, texture_.Get());
  }
  ProxyFlagEntity::Animate(context, level, shadowPass, parent);
}

void Flag::SimulateOnProxy(const Matrix4& transform, float deltaT, int32_t listIndex) {
  Entity::Simulate(deltaT, listIndex);
  // When no cloth can be had the step ends here, and the next step tries again.
  if (flagType_ == nullptr || !EnsureCloth(transform)) return;
  cloth_.Simulate(*flagType_, transform, CurrentState().Speed(), deltaT, listIndex);
}

void RegisterFlagTypes() { NonAIVehicleTypeClasses().Register("flag", flag_entity::MakeFlagType); }
