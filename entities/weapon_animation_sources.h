#pragma once
// Animation sources that follow a weapon the entity carries, or one of its
// turrets carries: the reload, the magazine reload and the revolving
// cylinder. They belong to the type and compute the phase for the entity
// being animated; nothing sets their phase.

#include <cstdint>
#include <optional>

#include "core/ref_count.h"
#include "entities/animation_source.h"
#include "entities/turret_context.h"

class EntityType;
class WeaponsState;

// A turret visitor that stops at the first weapons holder carrying a
// weapon of the wanted type and keeps its weapons state.
class FindWeaponsFunc final : public ITurretFunc {
 public:
  explicit FindWeaponsFunc(const EntityType& weaponType) : weaponType_(weaponType) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
  // One holder's weapons; true (and kept) when one is of the type.
  bool Visit(const WeaponsState& weapons);
  const WeaponsState* Found() const { return found_; }

 private:
  const EntityType& weaponType_;
  const WeaponsState* found_ = nullptr;
};

// What the three phases read of the holder's current weapon mode; the
// weapons layer answers (WeaponItems::MuzzleAnimationValues).
struct WeaponMuzzleAnimation {
  struct Magazine {
    // The remaining and total reload time of the magazine.
    float reloadTime = 0.0f;
    float reloadTimeTotal = 0.0f;
    int32_t cartridges = 0;
    // The magazine type's cartridge capacity; none without a type.
    std::optional<int32_t> capacity;
  };
  float reload = 0.0f;
  float magazineReload = 0.0f;
  std::optional<Magazine> magazine;
  // The mode's cartridges per shot; none without a mode record.
  std::optional<int32_t> multiplier;
};

// The values of the entity's current mode when it is of a weapon of the
// type; none otherwise (no type, no holder with such a weapon, another
// weapon selected).
std::optional<WeaponMuzzleAnimation> WeaponAnimationValues(const Entity& entity, const EntityType* weaponType);

class AnimationSourceWeapon : public AnimationSource {
 public:
  AnimationSourceWeapon(RString name, Ref<EntityType> weapon);
  ~AnimationSourceWeapon() override;
  const EntityType* Weapon() const { return weapon_.Get(); }

 private:
  Ref<EntityType> weapon_;
};

// The muzzle's reload value within 0..1.
class AnimationSourceReload final : public AnimationSourceWeapon {
 public:
  using AnimationSourceWeapon::AnimationSourceWeapon;
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
};

// The magazine reload value plus the magazine's reload fraction, at most 1.
class AnimationSourceReloadMagazine final : public AnimationSourceWeapon {
 public:
  using AnimationSourceWeapon::AnimationSourceWeapon;
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
};

// The cylinder's turn: 1/c of a turn a shot of a c-cartridge magazine,
// moving on during a reload.
class AnimationSourceRevolving final : public AnimationSourceWeapon {
 public:
  using AnimationSourceWeapon::AnimationSourceWeapon;
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
};

// The three phases from the values (tests and the sources share them).
float ReloadPhase(const WeaponMuzzleAnimation& values);
float ReloadMagazinePhase(const WeaponMuzzleAnimation& values);
float RevolvingPhase(const WeaponMuzzleAnimation& values);
