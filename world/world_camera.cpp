// The World's per-frame camera type choice over its camera fields.

#include <cstring>

#include "app/difficulty.h"
#include "core/profiler/profiler.h"
#include "world/camera_state.h"
#include "core/clock.h"
#include "core/time.h"
#include "entities/entity_ai.h"
#include "landscape/landscape.h"
#include "world/entity_camera_view.h"
#include "world/world.h"
#include "world/world_brains.h"
#include "world/world_network.h"
#include "world/world_scene.h"

namespace world_camera {
namespace {

// Looks the flag up by its name, so the order of the difficulty flags can change without touching
// this code.
bool ThirdPersonViewAllowed() {
  for (int index = 0; index < kDifficultyFlagCount; ++index) {
    if (std::strcmp(kDifficultyFlagNames[index], "3rdPersonView") == 0)
      return TheDifficultySettings().GetDifficultyFlag(index);
  }
  // When no flag has that name, the third-person view stays allowed.
  return true;
}

}  // namespace
}  // namespace world_camera

// Whether there is a brain and whom it commands are passed separately, because a brain can exist
// while it has no living person.
EntityCameraView World::CameraViewOf(Entity* entity) const {
  AIBrain* const brain = GetBrain(entity);
  Entity* const person = brain != nullptr ? TheWorldBrains().BrainPerson(*brain) : nullptr;
  return EntityCameraView(entity, brain != nullptr, person);
}

void World::SelectCameraType(float deltaT) {
  const ProfilerScope scope("WorldSelectCameraType", "World::SelectCameraType");
  // The free SelectCameraType works on this copy, with camTypeProgress_ travelling as `cut`. All
  // six fields must be copied in here and written back after the call, or part of the transition
  // would be lost between frames.
  CameraTypeState state;
  state.type = camType_;
  state.cur = camTypeCur_;
  state.old = camTypeOld_;
  state.blend = camTypeBlend_;
  state.cut = camTypeProgress_;
  state.external = cameraExternal_;
  const CameraSelectionContext context{.thirdPersonView = world_camera::ThirdPersonViewAllowed(),
                                       .cameraEffectRuns = !cameraEffect_.IsNull()};
  EntityCameraView view = CameraViewOf(GetCameraOn());
  // Remembered before the step, so that the entity is told only in the frame in which the current
  // type really changes, not when another type is merely requested.
  const WorldCameraType shownBefore = camTypeCur_;
  ::SelectCameraType(state, context, &view, deltaT);
  camType_ = state.type;
  camTypeCur_ = state.cur;
  camTypeOld_ = state.old;
  camTypeBlend_ = state.blend;
  camTypeProgress_ = state.cut;
  cameraExternal_ = state.external;
  // A vehicle brings the player's view within the new type's limits.
  Entity* const cameraOn = GetCameraOn();
  if (camTypeCur_ != shownBefore && cameraOn != nullptr && cameraOn->IsEntityAI()) {
    // IsEntityAI() was checked just above, which is what allows the unchecked cast.
    static_cast<EntityAI*>(cameraOn)->OnCameraTypeChanged(GetRealPlayer());
  }
}

namespace world_camera {
namespace {

// Bundles the World's separate camera fields for the free camera-type functions. The result is a
// copy: a change made to it reaches the World only where the caller writes the field back.
CameraTypeState StateOf(WorldCameraType type, WorldCameraType cur, WorldCameraType old, float blend, float cut,
                        bool external) {
  CameraTypeState state;
  state.type = type;
  state.cur = cur;
  state.old = old;
  state.blend = blend;
  state.cut = cut;
  state.external = external;
  return state;
}

}  // namespace
}  // namespace world_camera

// Null both when nothing is linked and when the linked object is not an Entity.
Entity* World::GetCameraOn() const { return dynamic_cast<Entity*>(cameraOn_.Get()); }

// Points the camera at another entity, or at none when null. The view fields change only if the
// entity or the type differs, but both redistribution times are reset on every call.
void World::SwitchCameraTo(Entity* entity, WorldCameraType type, bool cut) {
  Entity* const previous = GetCameraOn();
  // 1.
  if (entity != nullptr) cameraLocalPos_ = entity->GetCameraPosition(static_cast<int32_t>(type));
  // 2.
  float distanceSquared = 1e10f;
  // If either entity is missing, the distance stays at 1e10, the square of 100,000, as for a very
  // long jump.
  if (entity != nullptr && previous != nullptr) {
    distanceSquared =
        (entity->GetVisualState().Position() - previous->GetVisualState().Position()).SquaredSize();
  }
  // Decided before cameraOn_ is overwritten; the preload at the end still needs to know whether
  // the entity changed.
  const bool changed = entity != previous;
  // 3.
  if (type == WorldCameraType::kInternal && entity != nullptr && entity->IsEntityAI() &&
      CameraViewOf(entity).ForcesGunnerView(type))
    type = WorldCameraType::kGunner;
  // 4. to 7.
  if (changed || type != camType_) {
    cameraOn_ = ObjectLink(entity);
    SetCameraType(type);
    // Every type except the internal one counts as external here, including a gunner view forced
    // just above.
    cameraExternal_ = type != WorldCameraType::kInternal;
    TheWorldScene().OnCameraSwitched();
    if (cut) CutEyeAccom();
  }
  // 8.
  const Time redistribute = GlobalGameTime.AddSeconds(-60.0f);
  // Both times are set a minute into the past, so the last redistributions look old instead of
  // recent after the camera has moved.
  lastVisibleRedistribution_ = redistribute;
  lastInvisibleRedistribution_ = redistribute;
  // 9.
  if (entity != nullptr && changed && SwitchPreloadsAround(distanceSquared))
    if (landscape_ != nullptr) landscape_->PreloadObjectsAround(entity->GetVisualState().Position());
}

// Takes over the effect; a null one ends the running effect. The player is suspended exactly as
// long as an effect is set, so the flag is derived here from the new value.
void World::SetCameraEffect(Ref<CameraEffect> effect) {
  cameraEffect_ = std::move(effect);
  const Time redistribute = GlobalGameTime.AddSeconds(-60.0f);
  lastVisibleRedistribution_ = redistribute;
  lastInvisibleRedistribution_ = redistribute;
  playerSuspended_ = !cameraEffect_.IsNull();
}

// Hands a running effect from one object to another. An effect attached to something else is left
// alone.
void World::MoveCameraEffect(Object* from, Object* to) {
  if (cameraEffect_.IsNull() || cameraEffect_->AttachedObject() != from) return;
  cameraEffect_->AttachTo(to);
  // A step of zero seconds lets the effect act on its new object now, without waiting for the next
  // frame's SimulateCamera.
  cameraEffect_->Simulate(0.0f);
}

// The effect's object takes precedence, but only if it is an Entity; otherwise the entity under
// the ordinary camera answers.
Entity* World::GetCameraEntity() const {
  if (!cameraEffect_.IsNull()) {
    if (Entity* const attached = dynamic_cast<Entity*>(cameraEffect_->AttachedObject())) return attached;
  }
  return GetCameraOn();
}

Object* World::GetInternalCameraObject() const {
  // While an effect runs, it alone decides. An effect seen from outside gives null even if the
  // camera type underneath is an inside one.
  if (!cameraEffect_.IsNull()) return cameraEffect_->IsInside() ? cameraEffect_->AttachedObject() : nullptr;
  Entity* const camera = GetCameraOn();
  if (camera == nullptr) return nullptr;
  const CameraTypeState state =
      world_camera::StateOf(camType_, camTypeCur_, camTypeOld_, camTypeBlend_, camTypeProgress_, cameraExternal_);
  // The type tested comes from the whole transition state, not from camType_ alone, so a blend in
  // progress is taken into account.
  return IsInsideCameraType(CameraTypeSeenInside(state)) ? camera : nullptr;
}

WorldCameraType World::GetCamTypeGunnerFirst() const {
  return CameraTypeGunnerFirst(
      world_camera::StateOf(camType_, camTypeCur_, camTypeOld_, camTypeBlend_, camTypeProgress_, cameraExternal_));
}

WorldCameraType World::GetCamTypeInternalFirst() const {
  return CameraTypeInternalFirst(
      world_camera::StateOf(camType_, camTypeCur_, camTypeOld_, camTypeBlend_, camTypeProgress_, cameraExternal_));
}

// Does nothing unless the person is the current player. Only the requested type and the external
// flag are written back; the current type, old type and blend stay as they are for
// SelectCameraType to work on.
void World::LeaveGunnerView(const Entity* person) {
  if (person == nullptr || person != playerOn_) return;
  CameraTypeState state =
      world_camera::StateOf(camType_, camTypeCur_, camTypeOld_, camTypeBlend_, camTypeProgress_, cameraExternal_);
  // The camera entity answers for the person leaving its optics.
  const EntityCameraView view(GetCameraOn(), true, const_cast<Entity*>(person));
  ::LeaveGunnerView(state, view.HasEntityAI() ? &view : nullptr);
  camType_ = state.type;
  cameraExternal_ = state.external;
}

void World::ToggleCameraView() {
  CameraTypeState state =
      world_camera::StateOf(camType_, camTypeCur_, camTypeOld_, camTypeBlend_, camTypeProgress_, cameraExternal_);
  // Read before the toggle's result is stored, because the time spent belongs to the view being
  // left.
  const bool wasOutside = cameraExternal_;
  const CameraViewToggle toggle = ::ToggleCameraView(state);
  // A refused toggle leaves the fields and the statistics untouched.
  if (!toggle.switched) return;
  camType_ = state.type;
  cameraExternal_ = state.external;
  // A server has already switched the view at this point and only skips the statistics.
  if (TheWorldNetwork().IsServer()) return;
  const int64_t now = static_cast<int64_t>(GetPerformanceTime(1000.0));
  // With the last switch at 9000 ms and this one at 12000 ms, 3000 ms are added to the view being
  // left.
  const int64_t spent = now - viewToggleStats_.lastSwitchMs;
  (wasOutside ? viewToggleStats_.outsideMs : viewToggleStats_.insideMs) += spent;
  ++viewToggleStats_.switches;
  viewToggleStats_.lastSwitchMs = now;
}

void World::EvalCameraPosition() { const ProfilerScope scope("WorldEvalCameraPosition", "World::EvalCameraPosition"); }

// Shakes advance on their own, whether or not an effect is set.
void World::SimulateCamera(float deltaT) {
  const ProfilerScope scope("SimulateCamera", "World::SimulateCamera");
  if (!cameraEffect_.IsNull()) cameraEffect_->Simulate(deltaT);
  scriptView_.shakes.Simulate(deltaT);
}

void World::DebugCheckCamera(const Object* object) const {
  const ProfilerScope scope("DebugCheckCamera", "World::DebugCheckCamera");
  static_cast<void>(object == GetInternalCameraObject());
}

float World::InsideViewRayTest(const Vector3&, const Vector3&, float, float length) const { return length; }
