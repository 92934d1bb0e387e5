/*
 * Aims the local player's last missile at the point his weapon is pointing to. GuideLastMissile
 * checks the soldier, the current weapon mode and its ammunition, takes the last shot and computes
 * a point ahead of it on the weapon's line. It hands that point to whichever guidance
 * CurrentMissileGuidance gives: the installed one, else a shared default that writes it into the
 * missile.
 */
#include "game/weapons/missile_guidance.h"

#include <atomic>

#include "entities/entity_ai.h"
#include "entities/weapons_state.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/missile.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapons_state_ops.h"

namespace missile_guidance_impl {
namespace {

MissileGuidance& MissilesOwn() {
  static MissileGuidance missiles;
  return missiles;
}
// Null means that the default guidance serves. The pointer is not owned, so an installed guidance
// must outlive its use here.
std::atomic<MissileGuidance*> gGuidance{nullptr};

// The ammunition of the mode's next cartridge, else of the first magazine
// type its muzzle takes.
const AmmoType* CurrentAmmo(const WeaponModePtr& mode) {
  // The cast gives null both for no next cartridge and for one of another type, and the muzzle's
  // first magazine type then decides.
  if (const auto* next = dynamic_cast<const AmmoType*>(GetNextAmmo(mode).ammo.Get())) return next;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  if (muzzle == nullptr || muzzle->magazines.empty() || muzzle->magazines.front() == nullptr) return nullptr;
  return muzzle->magazines.front()->Ammo();
}

}  // namespace
}  // namespace missile_guidance_impl

bool MissileGuidance::SetTargetPosition(Object& projectile, const Vector3& target) {
  Missile* const missile = CastToMissile(&projectile);
  if (missile == nullptr) return false;
  missile->SetTargetPosition(target);
  return true;
}

MissileGuidance& CurrentMissileGuidance() {
  MissileGuidance* const installed = missile_guidance_impl::gGuidance.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : missile_guidance_impl::MissilesOwn();
}

// Returns the guidance installed before, null if there was none, so a caller can put it back
// afterwards.
MissileGuidance* InstallMissileGuidance(MissileGuidance* guidance) {
  return missile_guidance_impl::gGuidance.exchange(guidance, std::memory_order_acq_rel);
}

bool GuideLastMissile(EntityAIFull& soldier, const TurretContextEx& context) {
  if (!soldier.IsControlledByLocalPlayer() || context.weapons == nullptr) return false;
  const WeaponModePtr mode = context.weapons->CurrentWeapon();
  const AmmoType* const ammo = mode.IsValid() ? missile_guidance_impl::CurrentAmmo(mode) : nullptr;
  if (ammo == nullptr || ammo->simulationKind != AmmoSimulation::kMissile) return false;
  Object* const last = context.weapons->lastShot.Get();
  if (last == nullptr) return false;
  // With a direction of (0, 0, 1) and the soldier at (10, 0, 5), the point is (10, 0, 1005).
  const Vector3 target =
      soldier.CurrentState().Position() + soldier.GetWeaponDirection(context, mode) * kGuidedMissileReach;
  return CurrentMissileGuidance().SetTargetPosition(*last, target);
}
