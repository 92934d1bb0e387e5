/*
 * Turns a parachute's configuration entry and model into the data its entities share, and creates
 * those entities and their visual states. Once the base has set up the shape, InitShape takes the
 * pilot's point and then the two canopy animations from it; DeinitShape lets the animations go
 * before the base gives up the shape. Each animation held counts as one full-load user, so the two
 * members are filled and emptied through the read and release methods, which keep that count
 * balanced.
 */
#include "vehicles/aircraft/parachute_type.h"

#include <cmath>

#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/type_config_reads.h"
#include "models/lod_shape.h"
#include "modelanim/skeletal/animation_rt.h"
#include "modelanim/skeletal/skeleton.h"
#include "vehicles/aircraft/parachute.h"
#include "vehicles/aircraft/parachute_visual_state.h"

namespace parachute_type {
namespace {

// Pilot points this close to the model's origin count as missing.
constexpr float kNearOrigin = 0.1f;
constexpr uint8_t kSkeletalAnimation = 2;

RString OptionalText(const ParamEntryPtr& entry, const char* key) {
  RString text;
  if (entry) TryReadText(entry, key, text);
  return text;
}

// The named animation for the skeleton, resident; null (with the report
// line) when it has no phases.
Ref<AnimationRT> LoadCanopyAnimation(const Ref<Skeleton>& skeleton, const RString& name) {
  if (name.IsEmpty()) return Ref<AnimationRT>();
  Ref<AnimationRT> animation(new AnimationRT(skeleton, name, false));
  animation->LoadFile();
  // A rejected animation has no full-load user yet, so dropping the reference is enough.
  if (animation->PhaseCount() <= 0) {
    LstF("Bad animation %s used for parachute drop", name.CStr());
    return Ref<AnimationRT>();
  }
  animation->AddFullLoadUser();
  return animation;
}

}  // namespace
}  // namespace parachute_type

ParachuteType::ParachuteType(const ParamEntryPtr& entry, int32_t variantCode) : TransportType(entry, variantCode) {}

ParachuteType::~ParachuteType() { ReleaseCanopyAnimations(); }

void ParachuteType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  TransportType::Load(entry, shapeNameOverride);
  SetAnimated(parachute_type::kSkeletalAnimation);
}

void ParachuteType::InitShape() {
  TransportType::InitShape();
  ReadPilotPosition();
  ReadCanopyAnimations();
}

void ParachuteType::DeinitShape() {
  ReleaseCanopyAnimations();
  TransportType::DeinitShape();
}

void ParachuteType::ReadPilotPosition() {
  using namespace parachute_type;
  pilotPosition = Vector3(0.0f, 0.0f, 0.0f);
  LODShape* const model = GetShape();
  const RString name = OptionalText(GetConfigClass(), "memoryPointPilot");
  if (model == nullptr || name.IsEmpty()) return;
  const int32_t pilotView = model->LevelByResolution(kPilotViewResolution);
  if (pilotView >= 0) model->FindNamedPoint(pilotView, name.CStr(), nullptr, pilotPosition);
  // The limit is compared with the squared distance, so it reaches about 0.32 from the origin: a
  // point at height 0.3 (0.09) gives way to the memory point, one at 0.4 (0.16) stays.
  if (pilotView < 0 || pilotPosition.SquaredSize() < kNearOrigin) {
    pilotPosition = model->MemoryPoint(name.CStr(), nullptr);
  }
}

void ParachuteType::ReadCanopyAnimations() {
  using namespace parachute_type;
  ReleaseCanopyAnimations();
  LODShape* const model = GetShape();
  if (model == nullptr) return;
  Skeleton* const skeleton = model->AddRefSkeleton();
  if (skeleton == nullptr) return;
  // This reference keeps the skeleton alive through both loads, until after the model's own count
  // is given back.
  const Ref<Skeleton> held(skeleton);
  const ParamEntryPtr& entry = GetConfigClass();
  openAnimation_ = LoadCanopyAnimation(held, OptionalText(entry, "animationOpen"));
  dropAnimation_ = LoadCanopyAnimation(held, OptionalText(entry, "animationDrop"));
  model->ReleaseSkeletonRef();
}

void ParachuteType::ReleaseCanopyAnimations() {
  for (Ref<AnimationRT>* const animation : {&openAnimation_, &dropAnimation_}) {
    // The user count is given back before Free, which may destroy the animation.
    if (animation->Get() != nullptr) (*animation)->ReleaseFullLoadUser();
    animation->Free();
  }
}

Ref<ObjectVisualState> ParachuteType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new ParachuteVisualState(this));
}

Object* ParachuteType::CreateEntity(bool flag) { return new ParachuteAuto(this, flag); }

float ParachuteType::MaxSpeedMs() const { return Values().maxSpeed * kKmhToMs; }

float ParachuteType::FieldCost(uint32_t flags, bool withGradient) const {
  static constexpr float kGradientFactors[8] = {1.0f, 1.02f, 1.05f, 1.2f, 1.3f, 1.5f, 1.7f, 2.0f};
  const float maxSpeed = Values().maxSpeed;
  // At 36 km/h a metre costs 0.1 s. A zero, negative or non-finite speed gives a huge cost instead
  // of a division by zero or a free field.
  float cost = maxSpeed > 0.0f && std::isfinite(maxSpeed) ? 3.6f / maxSpeed : 1e10f;
  // Bits 11 to 13 pick the factor, and the mask keeps the index inside the table: flags of 0x1800
  // give index 3, so 0.1 becomes 0.12.
  if (withGradient) cost *= kGradientFactors[(flags >> 11) & 7u];
  return cost;
}

float ParachuteType::DisplayDistance(float metres, int32_t unitOption) {
  // The unit is not returned, so a caller that names it must use the same limits: 1000 m stays
  // 1000, 1500 m gives 1.5, and 1853 m already counts as one nautical mile.
  if (unitOption <= 0) return metres > 1000.0f ? metres * 0.001f : metres;
  return metres >= 1853.0f ? metres * 0.0005399568f : metres * 3.28083f;
}

void RegisterParachuteType() {
  VehicleTypeClasses().Register("parachute", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    return static_cast<EntityType*>(new ParachuteType(entry));
  });
}
