// The armed entity's firing: each member hands its work to the weapons
// layer, which knows the weapon, ammunition and projectile types. Without
// that layer nothing is fired, loaded or recoiled.

#include "entities/entity_ai.h"
#include "entities/weapons_state.h"
#include "network/formats/network_simple_object.h"

// This, FireShell and FireMissile differ solely in the LauncherKind given to Launch, so a change
// to the launch itself is shared by the three. The result is Launch's own answer.
bool EntityAIFull::FireBullet(const TurretContextEx& context, const WeaponModePtr& mode, const ShotLaunch& shot) {
  return CurrentWeaponItems().Launch(*this, context, mode, LauncherKind::kBullet, shot);
}

bool EntityAIFull::FireShell(const TurretContextEx& context, const WeaponModePtr& mode, const ShotLaunch& shot) {
  return CurrentWeaponItems().Launch(*this, context, mode, LauncherKind::kShell, shot);
}

bool EntityAIFull::FireMissile(const TurretContextEx& context, const WeaponModePtr& mode, const ShotLaunch& shot) {
  return CurrentWeaponItems().Launch(*this, context, mode, LauncherKind::kMissile, shot);
}

// The ammo, target and remote pointers go on unchecked, so a null reaches the weapons layer as it
// is.
bool EntityAIFull::OnFired(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo,
                           Object* target, const ShotLaunch* remote) {
  return CurrentWeaponItems().OnFired(*this, context, mode, ammo, target, remote);
}

bool EntityAIFull::ReplayShot(const TurretContextEx& context, const WeaponModePtr& mode, Object* target,
                              const ShotLaunch& shot) {
  return CurrentWeaponItems().ReplayShot(*this, context, mode, target, shot);
}

// EntityAIFull::Fire ends here too, with a shot whose direction is the zero vector, so a zero
// direction is an expected input on this path.
bool EntityAIFull::ProcessShot(const TurretContextEx& context, const WeaponModePtr& mode, Object* target,
                               const ShotLaunch& shot) {
  return CurrentWeaponItems().ProcessShot(*this, context, mode, target, shot);
}

bool EntityAIFull::AreFireSoundsReady(WeaponsState& weapons, const WeaponModePtr& mode) {
  return CurrentWeaponItems().AreFireSoundsReady(*this, weapons, mode);
}

bool EntityAIFull::RequestMuzzleLoad(WeaponsState& weapons, const WeaponModePtr& mode, EntityAI& item, bool chamber) {
  return CurrentWeaponItems().RequestMuzzleLoad(*this, weapons, mode, item, chamber);
}

bool EntityAIFull::LoadNextMagazine(WeaponsState& weapons, const WeaponModePtr& mode, bool now) {
  return CurrentWeaponItems().LoadNextMagazine(*this, weapons, mode, now);
}

// The flags now and chamber stand side by side as bools, and slot converts from a bool as well:
// arguments in the wrong order would still compile.
bool EntityAIFull::ReloadMuzzle(WeaponsState& weapons, const WeaponModePtr& mode, bool now, bool chamber,
                                int32_t slot) {
  return CurrentWeaponItems().ReloadMuzzle(*this, weapons, mode, now, chamber, slot);
}

float EntityAIFull::GetReloadNeed() { return CurrentWeaponItems().GetReloadNeed(*this); }

void EntityAIFull::ReloadAllWeapons() { CurrentWeaponItems().ReloadAllWeapons(*this); }

bool EntityAIFull::SetWeaponReloadingTime(Person* gunner, const char* muzzleName, float phase) {
  return CurrentWeaponItems().SetWeaponReloadingTime(*this, gunner, muzzleName, phase);
}

void EntityAIFull::StartRecoil(const char* name, float factor, const Vector3& modifier) {
  CurrentWeaponItems().StartRecoil(*this, name, factor, modifier);
}

// SimulateWeapons calls this when the camera object is this entity, after the step's weapon
// activity and the fading of its fire visibility.
void EntityAIFull::ApplyRecoilToCamera() {
  // The recoil moves a camera only where a view is drawn; the dedicated
  // server draws none, so the running recoil stays the entity's own.
}

// The model-space position is transformed as a point, so the entity's translation counts as well
// as its rotation. An unrotated entity at (100, 5, 200) with a weapon at (0, 2, 1) gives (100, 7,
// 201).
Vector3 EntityAIFull::GetWeaponPositionWorld(const TurretContextEx& context, const WeaponModePtr& mode) const {
  return CurrentState().Transform().TransformPoint(GetWeaponPosition(context, mode));
}

// The base class fills the collector first and the weapon actions follow through the same
// collector, so the order of the two calls is the order in which actions are offered.
void EntityAIFull::GetActions(const ActionCollector& collect, EntityAI* person) {
  EntityAI::GetActions(collect, person);
  CurrentWeaponItems().CollectWeaponActions(*this, collect, person);
}

void EntityAIFull::GetActionsWith(const ActionCollector& collect, EntityAI* other, EntityAI* person) {
  EntityAI::GetActionsWith(collect, other, person);
  // A magazine action names its magazine as the second entity.
  CurrentWeaponItems().CollectWeaponActions(*this, collect, person);
}

// The weapons layer has three answers: true or false settles the matter, while an empty optional
// means the action is not a weapon's and falls to the base class.
bool EntityAIFull::GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) {
  // The condition tests whether the optional holds a value, not the bool inside it. A weapon
  // action answered with false still returns here and does not reach the base class.
  if (const std::optional<bool> weapon = CurrentWeaponItems().WeaponActionTexts(*this, texts, action, person)) {
    return *weapon;
  }
  return EntityAI::GetActionTexts(texts, action, person);
}

// One side handles the action: the base class gets it just when the weapons layer returns false. A
// layer that acted and still returned false would have the action performed twice.
void EntityAIFull::PerformAction(const Action& action, EntityAI* person) {
  if (!CurrentWeaponItems().PerformWeaponAction(*this, action, person)) EntityAI::PerformAction(action, person);
}

bool EntityAIFull::CanUseWeaponActions() { return CurrentWeaponItems().CanUseWeaponActions(*this); }

void EntityAIFull::ProcessWeaponInput(const WeaponInputKeys& keys, const TurretContextEx& context) {
  CurrentWeaponItems().ProcessWeaponInput(*this, keys, context);
}

// The base transfer runs first and its result is then adjusted. For message classes 0 and 1 a
// result of 1 becomes kNetworkTransferOk; for class 2 a 1 stays 1, and for class 0 a -1 stays -1.
int32_t EntityAIFull::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = EntityAI::TransferMsg(context);
  const int32_t updateClass = context.MessageClass();
  // Only that code: an error (negative) stays an error.
  if ((updateClass == 0 || updateClass == 1) && result == 1) return kNetworkTransferOk;
  return result;
}
