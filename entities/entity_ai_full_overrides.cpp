// The armed entity's answers beside firing: the strength of its secondary
// explosion, the hit-damage cap, its saved camera interest, the weapon
// cursor, its active area, what its deletion does, where a spent case
// leaves the weapon, and the weapon sounds it plays through the weapons
// layer.

#include <algorithm>
#include <cmath>

#include "config/readers/sound_pars.h"
#include "entities/archive_defaults.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/weapons_state.h"

namespace entity_ai_full_overrides {
namespace {

// How a negative "secondaryExplosion" weighs what burns aboard and the
// carried ammunition's hit.
constexpr float kBurningLoadFactor = 0.1f;
constexpr float kAmmoHitFactor = 0.015f;
// The grid cells an armed entity's active area reaches past its own.
constexpr int32_t kActiveAreaMargin = 1;
constexpr int32_t kCursorNever = 1;
constexpr int32_t kCursorOfMode = 0;
// A spent case leaves with three times the speed between its two points.
constexpr float kCaseSpeedFactor = 3.0f;

float TypeSecondaryExplosion(const EntityAI& entity) {
  const EntityAIType* const type = entity.GetAIType();
  return type != nullptr ? type->Values().secondaryExplosion : 0.0f;
}

}  // namespace
}  // namespace entity_ai_full_overrides

float EntityAI::GetSecondaryExplosion() const {
  using namespace entity_ai_full_overrides;
  const float own = TypeSecondaryExplosion(*this);
  if (own >= 0.0f) return own;
  return std::fabs(own) * kBurningLoadFactor * SecondaryExplosionLoad();
}

float EntityAIFull::GetSecondaryExplosion() const {
  using namespace entity_ai_full_overrides;
  const float own = TypeSecondaryExplosion(*this);
  if (own >= 0.0f) return own;
  // The walk over the slots reads the magazines and changes nothing.
  const float ammoHit = const_cast<EntityAIFull*>(this)->GetAmmoHit();
  return EntityAI::GetSecondaryExplosion() + ammoHit * kAmmoHitFactor * std::fabs(own);
}

void EntityAIFull::LimitHitDamage(float limit) {
  const AutoArray<float>& hits = HitPoints();
  for (int32_t i = 0; i < hits.Size(); ++i) {
    if (hits[i] > limit) SetHitValueRaw(i, limit);
  }
}

LSError EntityAIFull::Serialize(ParamArchive& archive) {
  if (const LSError error = EntityAI::Serialize(archive); error != LSOK) return error;
  // The reduced versions 65,536 to 131,071 keep no camera interest.
  if ((archive.GetArVersion() >> 16) == 1) return LSOK;
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
  // Archives saved before the value was kept have no entry: it loads as 0.
  return SerializeWithDefault(archive, "cameraInterest", cameraInterest, 0.0f);
}

bool EntityAIFull::ShowsWeaponCursor(const TurretContextEx& context, const WeaponModePtr& mode, int32_t kind,
                                     const EntityAI* person) const {
  using namespace entity_ai_full_overrides;
  if (kind == kCursorNever) return false;
  if (kind == kCursorOfMode && mode.IsValid() && CurrentWeaponItems().HidesAimCursor(mode)) return false;
  // An entity without a unit shows nobody its cursor: no unit is not a
  // match for another entity's missing one.
  const PersonBrain* const unit = person != nullptr ? person->AIUnit() : nullptr;
  if (unit == nullptr) return false;
  if (unit == AIUnit() || unit == DriverUnit()) return true;
  return context.gunner != nullptr && unit == context.gunner->AIUnit();
}

bool EntityAIFull::IsInActiveArea(int32_t) { return IsAreaActiveWidened(entity_ai_full_overrides::kActiveAreaMargin); }

void EntityAIFull::OnDelete() {
  Entity::OnDelete();
  const EntityAIType* const type = GetAIType();
  const Cargo* const cargo = GetCargo();
  if (IsLocal() && type != nullptr && type->Values().forceSupply && cargo != nullptr && cargo->Count() == 0) {
    // The mark without the pre-delete step: this is that step, and asking
    // for the deletion again from here would start it over without end.
    DoSetDelete();
  }
  RemoveWeapons(true);
}

bool EntityAIFull::GetWeaponTransform(const TurretContextEx& context, const WeaponModePtr& mode, Matrix4& transform,
                                      Vector3& velocity) const {
  transform = kIdentityMatrix4;
  velocity = Vector3(0.0f, 0.0f, 0.0f);
  if (!mode.IsValid()) return false;
  int32_t positionPoint = -1;
  int32_t velocityPoint = -1;
  if (!CurrentWeaponItems().CaseEjectionPoints(mode, positionPoint, velocityPoint)) return false;
  if (positionPoint < 0 || velocityPoint < 0) return false;
  const LODShape* const model = GetShape();
  const int32_t memory = model != nullptr ? model->memoryLevel : -1;
  if (memory < 0) return false;
  const Matrix4& frame = CurrentState().Transform();
  const Vector3 from = frame.TransformPoint(AnimatePoint(memory, positionPoint));
  const Vector3 towards = frame.TransformPoint(AnimatePoint(memory, velocityPoint));
  velocity = (towards - from) * entity_ai_full_overrides::kCaseSpeedFactor;
  transform.SetDirectionAndUpAt(GetWeaponDirection(context, mode), Vector3(0.0f, 1.0f, 0.0f));
  transform.position = from;
  return true;
}

const SoundPars& EntityAIFull::GetWeaponSoundPars(const TurretContextEx&, const WeaponModePtr&) const {
  static const SoundPars kNone;
  return kNone;
}

void EntityAIFull::PlayDrySound(const TurretContextEx& context, const WeaponModePtr& mode) {
  CurrentWeaponItems().PlayDrySound(*this, context, mode);
}

void EntityAIFull::PlayPrepareSound(const TurretContextEx& context, const WeaponModePtr& mode) {
  CurrentWeaponItems().PlayPrepareSound(*this, context, mode);
}

void WeaponModePtr::PlaySound(EntityAIFull* entity, const TurretContextEx& context, const SoundPars& pars) const {
  if (pars.name.GetLength() == 0) return;
  CurrentWeaponItems().PlayModeSound(*this, entity, context, pars);
}
