// How a hit on an AI entity spreads over its hit points.

#include <algorithm>
#include <cmath>

#include "entities/entity_ai.h"
#include "entities/entity_ai_damage_info.h"
#include "entities/hit_point.h"
#include "exprscript/game_value.h"
#include "entities/entity_type.h"
#include "objects/object_damage.h"

namespace entity_ai_damage {

constexpr int32_t kDammagedEvent = 8;

}  // namespace entity_ai_damage

namespace {

// The largest damage one hit result carries for the whole object.
constexpr float kMaxEntityHitDamage = 2000.0f;

// The whole object's part of a hit falls off with the distance as for any
// object; the hit points pass on their share of it.
void AddWholeShare(EntityAI& entity, DoDamageResult& result, const Vector3& position, float damage, float range,
                   ObjectType* ammo, bool useThreshold, float share) {
  DoDamageResult whole;
  entity.Object::DoDamage(whole, position, damage, range, ammo, useThreshold);
  result.damage = std::min(result.damage + whole.damage * share, kMaxEntityHitDamage);
}

}  // namespace

void EntityAI::DoDamage(DoDamageResult& result, const Vector3& position, float damage, float range, ObjectType* ammo,
                        bool useThreshold) {
  if (!AllowDamage() || !std::isfinite(damage) || !std::isfinite(range)) return;
  const float capped = std::min(damage, kMaxEntityHitDamage);
  const float share = DistributeHitPointDamage(result, position, capped, range, nullptr, -1);
  AddWholeShare(*this, result, position, capped, range, ammo, useThreshold, share);
}

void EntityAI::DoHit(DoDamageResult& result, const HitContext& hit, float damage, float range, Object* owner,
                     int32_t index) {
  if (index < 0 || (owner != nullptr && owner != this)) {
    DoDamage(result, hit.position, damage, range, hit.ammo.Get(), false);
    return;
  }
  if (!AllowDamage() || !std::isfinite(damage) || !std::isfinite(range)) return;
  const float capped = std::min(damage, kMaxEntityHitDamage);
  const EntityType* const type = GetEntityType();
  const float share = DamageByComponent(result, index, capped) * (type != nullptr ? type->InvArmorStructural() : 1.0f);
  AddWholeShare(*this, result, hit.position, capped, range, hit.ammo.Get(), false, share);
}

void EntityAI::OnHitPointDamaged(int32_t hitPoint) {
  const EntityType* const type = GetEntityType();
  if (type == nullptr || hitPoint < 0 || hitPoint >= type->GetHitPointCount()) return;
  const RString& selection = type->GetHitPoint(hitPoint).SelectionName();
  if (selection.IsEmpty()) return;
  OnEventWithTextAndScalar(entity_ai_damage::kDammagedEvent, selection.CStr(), GetHitPointDamage(hitPoint));
}

GameValue EntityAI::DamageInfoToValue(const EntityDamageInfo& info) {
  GameArrayType values;
  values.Realloc(static_cast<int32_t>(info.bones.size()) + 1);
  GameArrayType contact;
  // Scripts see positions as [x, z, y].
  contact.Add(GameValue(info.contact[0]));
  contact.Add(GameValue(info.contact[2]));
  contact.Add(GameValue(info.contact[1]));
  values.Add(GameValue(contact));
  for (const EntityDamageInfo::BoneWeight& bone : info.bones) {
    GameArrayType pair;
    pair.Add(GameValue(bone.name));
    pair.Add(GameValue(bone.weight));
    values.Add(GameValue(pair));
  }
  return GameValue(values);
}
