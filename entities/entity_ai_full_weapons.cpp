// The weapons-capable entity: its fields and defaults, its update type,
// and the whole-entity weapon answers, each run over the entity's weapon
// slots by the weapons layer.

#include <algorithm>
#include <limits>

#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "core/diagnostics.h"
#include "entities/local_player_keys.h"
#include "entities/person.h"
#include "entities/weapons_state.h"
#include "network/manager/client_requests.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"

namespace entity_ai_full {

// How high the forced shot's aim is lifted over the forward direction.
constexpr float kForcedFireHeight = 3.0f;
// A unit in this state keeps its lights as they are.
constexpr int32_t kNoLightsLifeState = 6;

}  // namespace entity_ai_full

EntityAIFull::EntityAIFull(LODShape* shape, EntityAIType* type, const CreationRecord& record)
    : EntityAI(shape, type, record) {
  // The lock is held for the entity's whole life and is paired with the Unlock in the destructor.
  // The destructor's body runs before the members are destroyed, so fireTarget still exists there.
  fireTarget.Lock();
}

EntityAIFull::~EntityAIFull() { fireTarget.Unlock(); }

// The generic update alone is replaced by this class's message type; other update classes keep
// what the base class answers.
int32_t EntityAIFull::GetNMType(int32_t updateClass) const {
  return updateClass == NMCUpdateGeneric ? NetworkMessageUpdateVehicleAIFull::kType : EntityAI::GetNMType(updateClass);
}

// Both fire values drop to zero at once when the countdown runs out; they do not shrink gradually.
// With 0.5 left and steps of 0.2 the countdown goes 0.3, 0.1, -0.1, and the third step clears
// them.
void EntityAIFull::DecayFireVisibility(float deltaT) {
  // Without fire to fade the countdown means nothing (a shot sets it
  // anew): an entity that has not fired is spared the destroyed test.
  if (audibleFire == 0.0f && visibleFire == 0.0f) return;
  visibleFireTime -= deltaT;
  if (visibleFireTime < 0.0f || IsDestroyed()) {
    // The largest float parks the countdown, so it does not fall below zero again before a new
    // value is set.
    visibleFireTime = std::numeric_limits<float>::max();
    audibleFire = 0.0f;
    visibleFire = 0.0f;
  }
}

// This looks at the weapons of the given context, whereas CanFireAnyWeapon looks at the entity's
// own weapons state. Either may be null, which counts as having no weapon.
bool EntityAIFull::HasTurretWeapons(const TurretContext& context) const {
  return context.weapons != nullptr && context.weapons->HasAnyWeapon();
}

bool EntityAIFull::HasWeapons() { return CurrentWeaponItems().HasWeapons(*this); }

bool EntityAIFull::CanFireAnyWeapon() {
  WeaponsState* const weapons = GetWeaponsState();
  return weapons != nullptr && weapons->HasAnyWeapon() && !IsDead() && !IsUpsideDown();
}

float EntityAIFull::GetAmmoHit() { return CurrentWeaponItems().GetAmmoHit(*this); }

float EntityAIFull::GetMaxAmmoHit() { return CurrentWeaponItems().GetMaxAmmoHit(*this); }

// The answer runs from 0, nothing needed, towards 1, empty. The lower of two measures decides:
// with 150 of 200 ammunition hit (0.75) and a fullness of 0.5 the need is 0.5. A destroyed entity
// asks for nothing.
float EntityAIFull::NeedsRearm() {
  if (IsDestroyed()) return 0.0f;
  const WeaponItems& items = CurrentWeaponItems();
  // The clamp to at most 1 also keeps the final need from going below 0 when the current
  // ammunition hit exceeds the maximum.
  const float fullness = std::clamp(items.RearmMinimum(*this, 1.0f), 0.0f, 1.0f);
  const float most = GetMaxAmmoHit();
  // Written as a negated comparison, this turns away NaN as well as zero and negative maxima
  // before the division.
  if (!(most > 0.0f)) return 0.0f;
  return 1.0f - std::min(GetAmmoHit() / most, fullness);
}

bool EntityAIFull::IsCombatUnit() { return CurrentWeaponItems().IsCombatUnit(*this); }

void EntityAIFull::AutoReload(bool instant) { CurrentWeaponItems().AutoReload(*this, instant); }

bool EntityAIFull::TryAutoReload(WeaponsState& weapons, const WeaponModePtr& mode, bool allowNonPlayers,
                                 bool instant) {
  return CurrentWeaponItems().TryAutoReload(*this, weapons, mode, allowNonPlayers, instant);
}

bool EntityAIFull::RequestMagazineLoad(const TurretContext& context, const MuzzleType* muzzleType,
                                       EntityAI& magazine) {
  return CurrentWeaponItems().RequestMagazineLoad(*this, context, muzzleType, magazine);
}

void EntityAIFull::SimulateWeapons(float deltaT, int32_t) {
  CurrentWeaponItems().SimulateWeaponActivity(*this, deltaT);
  DecayFireVisibility(deltaT);
  // A machine without a camera (the dedicated server) has no player's
  // keys and no view to recoil.
  Object* const camera = CurrentEntityWorld().GetCameraObject();
  if (camera == nullptr) return;
  // This runs for a camera on another entity too, because the unit is compared there; the recoil
  // below needs the camera to be this very entity.
  ProcessHeadlightsKey(*camera);
  if (camera == this) ApplyRecoilToCamera();
}

void EntityAIFull::ProcessHeadlightsKey(const Object& camera) {
  // Only the unit the machine's own player looks through steers the lights.
  if (!camera.IsKindOf(NetworkObjectKind::EntityAI)) return;
  // The cast is valid because the kind test above has already turned away objects that are not an
  // EntityAI.
  const PersonBrain* const focus = static_cast<const EntityAI&>(camera).AIUnit();
  // The null test must come first: without it a camera entity and this one, both lacking a unit,
  // would compare equal and the key would switch these lights.
  if (focus == nullptr || focus != AIUnit() || focus->lifeState == entity_ai_full::kNoLightsLifeState) return;
  const LocalPlayerKeys& keys = CurrentLocalPlayerKeys();
  if (keys.InputOff() || !keys.HeadlightsPressed()) return;
  const bool on = !IsPilotLight();
  // The light changes here at once, and the request follows when the local player does not control
  // the entity. The generic update is marked dirty in both cases.
  SetPilotLight(on);
  if (!IsControlledByLocalPlayer()) {
    NetworkManagerForwarding::Of(GetNetworkManager()).Request([&](ClientRequests& requests) {
      return requests.AskForPilotLight(this, on);
    });
  }
  MarkNetworkDirty(NMCUpdateGeneric);
}

// The output is cleared before the search, so no pointer from an earlier call is left in it. The
// time stays local and is not handed to the caller.
bool EntityAIFull::FindLastShot(WeaponsState*& weapons) {
  weapons = nullptr;
  Time when(Time::kMin);
  return CurrentWeaponItems().FindLastShot(*this, weapons, when);
}

void EntityAIFull::RemoveWeapons(bool quiet) { CurrentWeaponItems().RemoveWeapons(*this, quiet); }

bool EntityAIFull::SelectWeapon(const TurretContextEx& context, const WeaponModePtr& mode, int32_t) {
  return AimWeapon(context, mode, GetWeaponDirection(context, mode));
}

// The lift is added before normalizing, so it makes a steep aim: forward (0, 0, 1) becomes (0, 3,
// 1) and then about (0, 0.95, 0.32), some 72 degrees up. A unit direction has y of at least -1, so
// the sum cannot be the zero vector.
bool EntityAIFull::AimForcedFire(const TurretContextEx& context, const WeaponModePtr& mode) {
  Vector3 aim = CurrentState().Orientation().Direction();
  aim.y += entity_ai_full::kForcedFireHeight;
  return AimWeapon(context, mode, aim.Normalized());
}

// The mode aimed with is the one FindOwnedWeaponMode returns from the context's weapons, not the
// one passed in.
bool EntityAIFull::SelectOwnedWeapon(const TurretContextEx& context, const WeaponModePtr& mode) {
  if (context.weapons == nullptr) return false;
  return SelectWeapon(context, context.weapons->FindOwnedWeaponMode(mode), 0);
}

// Context and mode are ignored: the weapon points where the entity faces. SelectWeapon aims along
// this direction.
Vector3 EntityAIFull::GetWeaponDirection(const TurretContextEx&, const WeaponModePtr&) const {
  return CurrentState().Orientation().Direction();
}

bool EntityAIFull::IsReadyToFire(const TurretContextEx& context, const WeaponModePtr& mode) {
  return CurrentWeaponItems().IsReadyToFire(*this, context, mode);
}

// After the log line the shot is still handed to ProcessShot, with a zero direction and the other
// launch fields at their defaults, and its result is returned.
bool EntityAIFull::Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, bool) {
  LstF("Entity cannot fire unless it defines FireWeapon");
  ShotLaunch none;
  none.direction = Vector3(0.0f, 0.0f, 0.0f);
  return ProcessShot(context, mode, target, none);
}

bool EntityAIFull::SelectWeaponBySlot(int32_t) {
  LstF("Not used");
  return false;
}
