// The inventory entity's per-frame step: its contents' steps, the smoothed
// value, the marker lights that follow the collision-light switch, the
// idle stop, the flag on its flag proxy, and its light groups.

#include <algorithm>
#include <cmath>

#include "core/random/random_generator.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/lights/scene_lights.h"
#include "entities/marker_lights.h"
#include "models/lod_shape.h"

namespace entity_ai_simulation {
namespace {

// Rises quickly toward a larger target, falls slowly.
float SmoothedStep(float value, float target, float deltaT) {
  const bool rising = std::fabs(target) > std::fabs(value) || target * value < 0.0f;
  const float limit = (rising ? 20.0f : 0.2f) * deltaT;
  return value + std::clamp(target - value, -limit, limit);
}

void SetOnBit(LightPositionedColored& light, bool on) {
  light.SetFlags(on ? light.Flags() | kLightOn : light.Flags() & ~kLightOn);
}

}  // namespace
}  // namespace entity_ai_simulation

bool EntityAI::LightsFollowEntity(int32_t point) const {
  return !IsStaticMapObject() || (point >= 0 && GetShape() != nullptr && IsPointAnimated(GetShape()->memoryLevel, point));
}

void EntityAI::SimulateContents(float deltaT, int32_t listIndex) {
  if (simulatingContents_ || (attachments_.empty() && (cargo_ == nullptr || cargo_->Count() == 0))) return;
  int32_t depth = 0;
  for (const Entity* above = HierParent(); above != nullptr && depth < kMaxHierarchyDepth; above = above->HierParent()) {
    ++depth;
  }
  if (depth >= kMaxHierarchyDepth) return;
  simulatingContents_ = true;
  // A step may attach or detach: the pass runs over what was attached.
  std::vector<Ref<EntityAI>> attached;
  attached.reserve(attachments_.size());
  for (const EntityAttachment& attachment : attachments_) {
    if (attachment.item != nullptr) attached.push_back(attachment.item);
  }
  for (const Ref<EntityAI>& item : attached) item->Simulate(deltaT, listIndex);
  if (cargo_ != nullptr) cargo_->SimulateItems(deltaT, listIndex);
  simulatingContents_ = false;
}

// Whether this frame's step would change nothing: nothing held, the value
// at its target, no marker lights now or to come, and of the base's step no
// animated textures, no ambient life and no controllers of the type. A type
// with controllers that its class skips takes the busy step, which skips
// them the same way.
bool EntityAI::OwnFieldsIdle() const {
  return attachments_.empty() & (cargo_ == nullptr) & (smoothedValue_ == smoothedTarget_) &
         !hasMarkerLights_ & !baseStepWorks_;
}

// The entity's own fields are read only when a writer woke the step: the
// flag sits beside the type pointer, so an idle item costs one line here.
bool EntityAI::StepIsIdle() const {
  return !stepMayWork_ && (aiType_ == nullptr || (aiType_->MarkerLightInfos().empty() &&
                                                  !aiType_->HasAnimatedControllers() &&
                                                  aiType_->ObstacleDescription() == nullptr));
}

void EntityAI::Simulate(float deltaT, int32_t listIndex) {
  // The idle step calls nothing further (the busy one is out of line, so
  // the idle one keeps no frame): the frame's pass over thousands of idle
  // items is bound by the memory it touches, not by the code.
  if (StepIsIdle()) {
    SimulateWeapons(deltaT, listIndex);
    return;
  }
  SimulateBusy(deltaT, listIndex);
}

bool EntityAIFull::UnarmedStepIsIdle() const {
  return audibleFire == 0.0f && visibleFire == 0.0f && StepIsIdle() &&
         CurrentEntityWorld().GetCameraObject() == nullptr;
}

void EntityAI::SimulateBusy(float deltaT, int32_t listIndex) {
  if (!attachments_.empty() || cargo_ != nullptr) SimulateContents(deltaT, listIndex);
  // A value at its target stays as it is: idle items write nothing.
  if (smoothedValue_ != smoothedTarget_) {
    smoothedValue_ = entity_ai_simulation::SmoothedStep(smoothedValue_, smoothedTarget_, deltaT);
  }
  SimulateWeapons(deltaT, listIndex);
  const bool switchOn = CollisionLightSwitchOn();
  if (HasMarkerLights()) {
    if (!switchOn) ReleaseMarkerLights();
  } else if (switchOn && aiType_ != nullptr && !aiType_->MarkerLightInfos().empty()) {
    CreateMarkerLights();
  }
  if (switchOn && HasMarkerLights()) UpdateMarkerLights(deltaT);
  if (aiType_ != nullptr && aiType_->ObstacleDescription() != nullptr) StepObstacle(deltaT);
  SimulateWithType(aiType_, deltaT, listIndex);
  // Read after the whole step: a writer it ran woke it again.
  stepMayWork_ = !OwnFieldsIdle();
}

void EntityAI::StepObstacle(float deltaT) {
  if (obstacle_ == nullptr) {
    obstacle_ = CurrentEntityAITypeServices().CreateObstacle(*aiType_->ObstacleDescription(), GetTransform());
    if (obstacle_ == nullptr) return;
  }
  obstacle_->Update(GetTransform(), deltaT);
}

void EntityAI::CreateMarkerLights() {
  using marker_lights::kMaxLitMarkers;
  SceneLights& scene = TheSceneLights();
  const Ref<LODShape> description(scene.PointLightShape());
  const Matrix4 here = GetVisualState().Transform();
  const auto make = [&](const MarkerLightInfo& info, Entity* owner) {
    Ref<LightPointOnVehicle> light(
        new LightPointOnVehicle(description, info.color, info.ambient, owner, info.position, 1.0f));
    light->SetRadius(info.radius);
    if (owner == nullptr) light->UpdatePosition(here);
    return light;
  };
  std::vector<MarkerCandidate> candidates;
  candidates.reserve(aiType_->MarkerLightInfos().size());
  for (const MarkerLightInfo& info : aiType_->MarkerLightInfos()) {
    const bool movable = LightsFollowEntity(-1);
    Entity* const owner = movable || info.blinking != 0 ? this : nullptr;
    if (movable) RegisterFrameListener();
    Ref<LightPointOnVehicle> light = make(info, owner);
    AddMarkerLight(*light, info.blinking, info.nightVision != 0);
    scene.AddLight(*light);
    candidates.push_back({info, light, owner});
  }
  marker_lights::MergeCandidates(candidates);
  // Beyond the first four (when no more could merge) the lights stay as
  // they were made.
  const size_t lit = std::min(kMaxLitMarkers, candidates.size());
  for (size_t i = 0; i < lit; ++i) {
    MarkerCandidate& candidate = candidates[i];
    if (candidate.light == nullptr) {
      candidate.light = make(candidate.info, candidate.owner);
      AddMarkerLight(*candidate.light, candidate.info.blinking == 1 ? 1 : 0, false);
    }
    candidate.light->SetDayLight(true);
    candidate.light->SetFlags(candidate.light->Flags() & ~kLightHeatHaze);
    scene.AddLightSecondary(*candidate.light);
  }
  for (std::vector<Ref<LightPositionedColored>>& list : lights_) list.shrink_to_fit();
  markerBlinkStart_ = Now().SubSeconds(RandomFloat());
  nightMarkerToggle_ = true;
  nightMarkerTimer_ = 0.0f;
}

void EntityAI::UpdateMarkerLights(float deltaT) {
  using entity_ai_simulation::SetOnBit;
  const bool blinkOn = marker_lights::BlinkingMarkerOn(Now().DiffSeconds(markerBlinkStart_));
  for (const Ref<LightPositionedColored>& light : lights_[kBlinkingMarkers]) SetOnBit(*light, blinkOn);
  const bool hasNightMarkers = !lights_[kSteadyNightMarkers].empty() || !lights_[kBlinkingNightMarkers].empty();
  bool nightVision = false;
  if (hasNightMarkers) {
    const Entity* const player = CurrentEntityWorld().GetRealPlayer();
    if (player != nullptr && player->IsEntityAI()) nightVision = static_cast<const EntityAI*>(player)->IsNightVisionOn();
  }
  for (const Ref<LightPositionedColored>& light : lights_[kSteadyNightMarkers]) SetOnBit(*light, nightVision);
  nightMarkerTimer_ += deltaT;
  if (nightMarkerTimer_ > 1.5f) {
    nightMarkerTimer_ = 0.0f;
    nightMarkerToggle_ = !nightMarkerToggle_;
  }
  for (const Ref<LightPositionedColored>& light : lights_[kBlinkingNightMarkers]) {
    SetOnBit(*light, nightVision && nightMarkerToggle_);
  }
}

void EntityAI::StopWhenIdle() {
  if (moveStartTime_.AddSeconds(GetRestDelay()) >= Now()) return;
  isStopped_ = true;
  CurrentState().SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
  ClearAngularMotion();
}

void EntityAI::UpdateFlagProxy(float deltaT, int32_t listIndex) {
  const char* const wanted = WantedFlagType();
  if (wanted == nullptr) {
    if (flag_ != nullptr) DropFlag();
    return;
  }
  Matrix4 place;
  RString model;
  if (!FlagProxyPlace(place, model)) return;
  const bool hadFlag = flag_ != nullptr;
  ProxyFlagEntity* const flag = EnsureFlag(wanted, model.CStr());
  if (flag == nullptr) return;
  Vector3 velocity(0.0f, 0.0f, 0.0f);
  if (hadFlag && deltaT > 0.0f) velocity = (place.position - flag->GetVisualState().Position()) * (1.0f / deltaT);
  flag->SetTransform(place);
  flag->CurrentState().SetSpeed(velocity);
  flag->SimulateOnProxy(place, deltaT, listIndex);
}

// --- light groups ----------------------------------------------------------------------------------

void EntityAI::CreateLightGroups() {
  if (aiType_ != nullptr) lightGroups_.Create(*this, aiType_->LightConfig());
}

void EntityAI::UpdateLights() {
  if (aiType_ == nullptr || !lightGroups_.HasGroups()) return;
  lightGroups_.UpdatePositions(*this, aiType_->LightConfig());
  lightGroups_.UpdateBlinking(IsPilotLight(), *this, aiType_->LightConfig());
  lightGroups_.Aggregate(*this);
}

void EntityAI::UpdateSubtreeLights() {
  for (EntityAI* const entity : ListInventory(Enumeration::kPreOrder)) {
    if (entity->aiType_ == nullptr || !entity->lightGroups_.HasGroups()) continue;
    entity->lightGroups_.UpdateBlinking(false, *entity, entity->aiType_->LightConfig());
    entity->lightGroups_.Aggregate(*entity);
  }
}
