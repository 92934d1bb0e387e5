/*
 * Turns the state of a carried weapon into animation phases. A source's GetPhase asks
 * WeaponAnimationValues for a snapshot, which visits the entity's weapons holders with
 * FindWeaponsFunc, takes the current mode of the holder found and has the weapons layer fill in
 * the numbers. The free phase functions then work on that snapshot alone, and a missing snapshot
 * gives phase 0. Nothing is cached, so each call repeats the walk.
 */
#include "entities/weapon_animation_sources.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/weapons_state.h"

bool FindWeaponsFunc::operator()(EntityAIFull&, const TurretContext& context) {
  return context.weapons != nullptr && Visit(*context.weapons);
}

bool FindWeaponsFunc::Visit(const WeaponsState& weapons) {
  if (!weapons.HoldsWeaponOfType(weaponType_)) return false;
  found_ = &weapons;
  return true;
}

std::optional<WeaponMuzzleAnimation> WeaponAnimationValues(const Entity& entity, const EntityType* weaponType) {
  if (weaponType == nullptr || !entity.IsEntityAI()) return std::nullopt;
  FindWeaponsFunc find(*weaponType);
  if (!static_cast<const EntityAI&>(entity).VisitTurretWeapons(find)) return std::nullopt;
  // Carrying the weapon is not enough: the holder found must also have it selected, or there is no
  // answer.
  const WeaponModePtr mode = find.Found()->CurrentWeapon();
  if (!mode.IsValid() || mode.GetWeapon()->GetEntityType() != weaponType) return std::nullopt;
  return CurrentWeaponItems().MuzzleAnimationValues(mode);
}

AnimationSourceWeapon::AnimationSourceWeapon(RString name, Ref<EntityType> weapon)
    : AnimationSource(std::move(name)), weapon_(std::move(weapon)) {}

AnimationSourceWeapon::~AnimationSourceWeapon() = default;

float ReloadPhase(const WeaponMuzzleAnimation& values) {
  // The negated comparison sends NaN to 0 as well as zero and negative values.
  if (!(values.reload > 0.0f)) return 0.0f;
  return std::min(values.reload, 1.0f);
}

float ReloadMagazinePhase(const WeaponMuzzleAnimation& values) {
  if (!values.magazine) return 0.0f;
  const WeaponMuzzleAnimation::Magazine& magazine = *values.magazine;
  const float fraction =
      magazine.reloadTimeTotal > 0.0f ? magazine.reloadTime / magazine.reloadTimeTotal : 0.0f;
  // With magazineReload 0.5 and 1 remaining of a total of 4 this gives 0.5 + 0.25 = 0.75. Only the
  // upper end is bounded.
  return std::min(values.magazineReload + fraction, 1.0f);
}

float RevolvingPhase(const WeaponMuzzleAnimation& values) {
  if (!values.magazine || !values.magazine->capacity || !values.multiplier) return 0.0f;
  const float r = std::clamp(values.reload, 0.0f, 1.0f);
  const float c = static_cast<float>(*values.magazine->capacity);
  const float k = static_cast<float>(*values.multiplier);
  const float a = static_cast<float>(values.magazine->cartridges);
  // A magazine of no capacity turns nothing rather than dividing by zero.
  const float h = k > 0.0f && c * k > 0.0f ? 1.0f / (c * k) : 0.0f;
  // Blends from a * h at r = 0 to (a + k) * h at r = 1. With c 6, k 1, a 3 and r 0.5 it gives 3.5
  // / 6, about 0.583.
  const float m = a * h - (a * h - (a + k) * h) * r;
  // The nearest integer, ties to even: a whole turn of 1 stays 1, of 2 is 0.
  return m - std::nearbyint(m - 0.5f);
}

float AnimationSourceReload::GetPhase(const ObjectVisualState&, const Entity& entity) const {
  const std::optional<WeaponMuzzleAnimation> values = WeaponAnimationValues(entity, Weapon());
  return values ? ReloadPhase(*values) : 0.0f;
}

float AnimationSourceReloadMagazine::GetPhase(const ObjectVisualState&, const Entity& entity) const {
  const std::optional<WeaponMuzzleAnimation> values = WeaponAnimationValues(entity, Weapon());
  return values ? ReloadMagazinePhase(*values) : 0.0f;
}

float AnimationSourceRevolving::GetPhase(const ObjectVisualState&, const Entity& entity) const {
  const std::optional<WeaponMuzzleAnimation> values = WeaponAnimationValues(entity, Weapon());
  return values ? RevolvingPhase(*values) : 0.0f;
}
