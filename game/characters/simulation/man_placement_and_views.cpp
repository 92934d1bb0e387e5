// A character placed at a new frame, the smoothing of its frame toward an
// interpolator's target, the hand item's release and putting away, the
// views a vehicle's camera asks of its driver, and the preloads of its
// drawing (a server without drawing has everything loaded).

#include <algorithm>
#include <cmath>

#include "entities/action_sounds.h"
#include "entities/inventory_location.h"
#include "game/inventory/close_range_pars.h"
#include "game/characters/man/man.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_location_operations.h"
#include "src/base_world/physics_controller.h"

namespace man_placement_and_views {
namespace {

// How far the driver's look turns its vehicle's camera per unit; the
// look vector's first three values are scaled by it.
constexpr float kDriverLookScale = 1.0f;
constexpr int32_t kOpticsCamera = 1;
// A swing sounds from about the height of the arms.
constexpr float kCloseRangeSoundHeight = 1.5f;

}  // namespace
}  // namespace man_placement_and_views

void Man::OnPlaced(const Matrix4& transform, bool reset) {
  CheckDestroyed();
  if (reset) SwitchToAction(0.0f, -1);
  ManVisualState& state = ManState();
  state.aimPointPosition = AimPoint(transform);
  state.pilotPointPosition = EyePoint(transform);
  // The body follows the new frame.
  if (zrn::PhysicsController* const body = GetPhysicsController()) body->SetTransform(transform);
  RefreshNightVisionEquipment();
}

bool Man::IsOpticsViewActive() const { return HasOptics() && CameraKindInEffect() == man_placement_and_views::kOpticsCamera; }

float Man::StepFrameSmoothing() {
  ManFrameSmoothing& smoothing = frameSmoothing;
  if (!smoothing.active) return smoothing.factor;
  ManVisualState& state = ManState();
  const float factor = std::clamp(smoothing.factor, 0.0f, 1.0f);
  state.SetTransform(InterpolateTransform(state.Transform(), smoothing.target, factor));
  const float rate = std::isfinite(smoothing.rate) ? std::fabs(smoothing.rate) : 0.0f;
  smoothing.factor += std::clamp(smoothing.targetFactor - smoothing.factor, -rate, rate);
  return smoothing.factor;
}

float Man::GetDriverLook(const ManVisualState& state) const {
  return std::clamp(state.turnAndAim[0] + state.turnAndAim[1], -1.0f, 1.0f);
}

Vector3 Man::GetDriverLookVector(const ManVisualState& state) const {
  const auto& v = state.turnAndAim;
  constexpr float kScale = man_placement_and_views::kDriverLookScale;
  const Vector3 look(v[2] * kScale + v[5], v[3] * kScale + v[6], v[4] * kScale + v[7]);
  return Vector3(std::clamp(look.x, -1.0f, 1.0f), look.y, look.z);
}

bool Man::PreloadLevelForDrawing(int32_t level, float distance) const { return PreloadProxies(level, distance, true); }

bool Man::PreloadPilotLevel() const {
  const int32_t level = Type().pilotLevel;
  return level < 0 || PreloadProxies(level, 0.0f, false);
}

void Man::ReleaseHandItem(EntityAI* item) {
  if (item == nullptr) return;
  if (item->NetworkLocation().IsValid()) {
    // The item goes where the network placed it, from where it is now.
    if (!item->CurrentLocation().IsValid()) return;
    const InventoryLocation target = item->NetworkLocation();
    if (!LocationRemoveEntity(item->CurrentLocation())) return;
    LocationAddEntity(target);
    item->ClearInventoryLocation();
    return;
  }
  EntityAI* const onItsWay = GetEntityTakenToHands();
  if (item == GetEntityInHands()) {
    SetItemInHands(nullptr);
    if (onItsWay != item) SetEntityTakenToHands(onItsWay);
  }
  if (item == GetEntityTakenToHands()) SetEntityTakenToHands(nullptr);
}

void Man::ReleaseHandItemIfAny() {
  if (EntityAI* const held = GetEntityInHands()) ReleaseHandItem(held);
}

void Man::PutHandItemAway() {
  auto* const item = dynamic_cast<InventoryItem*>(GetEntityInHands());
  // An item that goes dark in a cargo is switched off at once.
  if (item != nullptr && item->IsTurnOffInCargo()) item->RequestSoundState(InventoryItemSoundState::TurningOff, true);
}

void Man::PlayCloseRangeSound() {
  StopCloseRangeEffect();
  // The held item's melee definition carries the swing's sounds; the
  // character's own has none.
  const auto* const definition = dynamic_cast<const CloseRangePars*>(meleeDefinition.Get());
  if (definition == nullptr) return;
  const SoundPars& sound = GetRandomActionSound(definition->actionSounds.Get());
  if (sound.name.GetLength() == 0) return;
  SoundStart start;
  start.name = sound.name.CStr();
  start.owner = this;
  start.position = ManState().Position() + Vector3(0.0f, man_placement_and_views::kCloseRangeSoundHeight, 0.0f);
  start.volume = sound.volume;
  start.frequency = sound.frequency;
  start.distance = sound.distance;
  closeRangeSound = CurrentSoundScene().Play(start);
}
