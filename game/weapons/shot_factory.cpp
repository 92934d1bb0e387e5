/*
 * Turns an ammunition type into the projectile class that its simulation kind calls for. Firing
 * goes through the current factory, which is an installed one or else the built-in one, and the
 * latter leads to MakeShotOfAmmo. There the caps are checked, the object is built while the
 * ammunition's shape is held in use, and an object number is given out last. A refused or
 * unsupported shot comes back as null, so callers have to test the result.
 */
#include "game/weapons/shot_factory.h"

#include <atomic>

#include "core/diagnostics.h"
#include "entities/entity.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/mine.h"
#include "game/weapons/missile.h"
#include "game/weapons/pipe_bomb.h"
#include "game/weapons/shot.h"
#include "game/weapons/shot_flare.h"
#include "game/weapons/shot_shell.h"
#include "game/weapons/shot_smoke.h"
#include "game/weapons/shot_spread.h"
#include "landscape/landscape.h"

namespace shot_factory_impl {
namespace {

class ProjectileClassFactory final : public ShotFactory {
 public:
  Ref<Entity> CreateShot(EntityAIFull& shooter, const AmmoType& ammo, const WeaponModePtr& mode, Object* target,
                         bool effective) override {
    return MakeShotOfAmmo(&shooter, ammo, &mode, target, effective);
  }
};

ProjectileClassFactory& Classes() {
  static ProjectileClassFactory classes;
  return classes;
}

std::atomic<ShotFactory*> gInstalled{nullptr};
std::atomic<int64_t> gRefused{0};

bool WithinShotCaps(const EntityAIFull* shooter, const AmmoType& ammo) {
  // The counts rise only when a shot is constructed, so this must run before the making: with 255
  // live shots a shooter gets one more, with 256 none. A shot without a shooter is bound by the
  // world's cap alone.
  if (LiveShotCount() < kMaxShotsInWorld &&
      (shooter == nullptr || LiveShotCountOf(shooter) < kMaxShotsPerShooter)) {
    return true;
  }
  gRefused.fetch_add(1, std::memory_order_relaxed);
  LstFThrottled(10.0f, "Shot of %s not made: too many projectiles live (%d in the world)",
                ammo.GetClassName().CStr(), LiveShotCount());
  return false;
}

}  // namespace
}  // namespace shot_factory_impl

ShotFactory& CurrentShotFactory() {
  // Pairs with the exchange in InstallShotFactory, so a thread that sees a new factory also sees
  // it fully set up.
  ShotFactory* const installed = shot_factory_impl::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : shot_factory_impl::Classes();
}

// Hands back the factory that was installed before, or null for the built-in one; installing that
// result again restores the earlier state. Only the pointer is kept, so the factory must outlive
// its time in use.
ShotFactory* InstallShotFactory(ShotFactory* factory) {
  return shot_factory_impl::gInstalled.exchange(factory, std::memory_order_acq_rel);
}

Ref<Entity> CreateShotByAmmoSimulation(EntityAIFull& shooter, const AmmoType& ammo, const WeaponModePtr& mode,
                                       Object* target, bool effective) {
  return CurrentShotFactory().CreateShot(shooter, ammo, mode, target, effective);
}

int64_t RefusedShotCount() { return shot_factory_impl::gRefused.load(std::memory_order_relaxed); }

Ref<Entity> MakeShotOfAmmo(EntityAIFull* shooter, const AmmoType& ammo, const WeaponModePtr* mode, Object* target,
                           bool effective) {
  using namespace shot_factory_impl;
  if (!WithinShotCaps(shooter, ammo)) return Ref<Entity>();
  auto& type = const_cast<AmmoType&>(ammo);
  // Shot's constructor asks the ammunition for its shape, so the use is held until the object
  // exists. Any new way out of the switch must still reach the release below it.
  type.AddShapeUse();
  Ref<Entity> made;
  switch (ammo.simulationKind) {
    case AmmoSimulation::kShell: made = new ShotShell(shooter, ammo, effective); break;
    case AmmoSimulation::kBullet: made = new ShotBullet(shooter, ammo, effective); break;
    case AmmoSimulation::kSpread: made = new ShotSpread(shooter, ammo, mode, effective); break;
    case AmmoSimulation::kTimeBomb:
      // The report does not stop the shot: a time bomb is made as a pipe bomb.
      ErrF("%s", "Time bomb no longer supported");
      made = new PipeBomb(shooter, ammo);
      break;
    case AmmoSimulation::kSmoke: made = new SmokeShell(shooter, ammo, effective); break;
    case AmmoSimulation::kIlluminating: made = new Flare(shooter, ammo, effective); break;
    case AmmoSimulation::kMissile: made = new Missile(shooter, ammo, target); break;
    case AmmoSimulation::kPipeBomb: made = new PipeBomb(shooter, ammo); break;
    case AmmoSimulation::kMine: made = new Mine(shooter, ammo); break;
    default: ErrF("Unsupported ammo type (type name %s)", ammo.GetClassName().CStr()); break;
  }
  type.ReleaseShapeUse();
  // An unsupported kind ends here, before an object number is spent on it.
  if (made == nullptr) return made;
  // Without a landscape there is no source of numbers, and the shot is returned without a new one.
  if (Landscape* const landscape = CurrentLandscape()) made->SetId(landscape->NewObjectId());
  return made;
}
