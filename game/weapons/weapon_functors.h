#pragma once
// The whole-entity weapon questions and the per-frame weapon work, written
// as functors an entity runs over each of its weapon slots (a person's
// own, a vehicle's position and each turret). Each holds its parameters or
// a pointer to its result; a slot without a weapons state is skipped.

#include "core/time.h"
#include "entities/turret_context.h"

class EntityAIFull;
class WeaponsState;

class AmmoHitFunc final : public ITurretFunc {
 public:
  explicit AmmoHitFunc(float& sum) : sum_(sum) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  float& sum_;
};

class MaxAmmoHitFunc final : public ITurretFunc {
 public:
  explicit MaxAmmoHitFunc(float& sum) : sum_(sum) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  float& sum_;
};

class NeedRearmFunc final : public ITurretFunc {
 public:
  explicit NeedRearmFunc(float& minimum) : minimum_(minimum) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  float& minimum_;
};

class AutoReloadFunc final : public ITurretFunc {
 public:
  explicit AutoReloadFunc(bool instant) : instant_(instant) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  const bool instant_;
};

class FindLastShotFunc final : public ITurretFunc {
 public:
  FindLastShotFunc(Time& best, WeaponsState*& weapons) : best_(best), weapons_(weapons) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  Time& best_;
  WeaponsState*& weapons_;
};

class HasWeaponsFunc final : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

class IsCombatUnitFunc final : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

class RemoveWeaponsFunc final : public ITurretFunc {
 public:
  explicit RemoveWeaponsFunc(bool quiet) : quiet_(quiet) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  const bool quiet_;
};

// Reloads every muzzle, fires a pending forced shot, continues a burst at
// the entity's fire target and fires the counter-measures beside it.
class SimulateWeaponActivityFunc final : public ITurretFuncEx {
 public:
  explicit SimulateWeaponActivityFunc(float deltaT) : deltaT_(deltaT) {}
  bool operator()(EntityAIFull& entity, const TurretContextEx& context) override;

 private:
  void ForcedFire(EntityAIFull& entity, const TurretContextEx& context) const;

  const float deltaT_;
};

// A turret's slot lets its reflector lights go.
class TurretsClearReflectors final : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

class WeaponsSoundFunc final : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

class WeaponsUnloadSoundFunc final : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

// The action a forced shot of a mode that is fired as an action hands to
// the gunner's brain; none without one.
inline constexpr int32_t kActionUseWeapon = 14;
