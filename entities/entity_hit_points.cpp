// The entity's hit points: their damage values, how a hit spreads over
// them, how the whole object's damage drags them, their "depends"
// expressions and the effects of destroyed ones.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object_damage.h"
#include "src/base_world/entity_flags.h"

namespace {

// The whole object's damage past this drags every hit point with it.
constexpr float kDragStart = 0.8f;
// 1 / (1 - 0.8) as the single-precision value it is.
constexpr float kDragScale = 5.0000005f;
// 3 / (16 pi) in single precision.
constexpr float kSpreadFactor = 0.059683103f;

// The inputs of a "depends" expression: the whole damage, then every hit
// point's; few enough to stay in place for the usual types.
class DependsInputs {
 public:
  explicit DependsInputs(float total, const AutoArray<float>& hits) {
    values_.Resize(hits.Size() + 1);
    values_[0] = total;
    for (int32_t i = 0; i < hits.Size(); ++i) values_[i + 1] = hits[i];
  }
  const float* Data() const { return values_.Data(); }
  int32_t Size() const { return values_.Size(); }

 private:
  AutoArray<float> values_;
};

// Null is usual here: a hit point that has not started an effect has none to delete.
void DeleteEffectEntity(Object* effect) {
  if (effect == nullptr) return;
  if (Entity* const entity = dynamic_cast<Entity*>(effect)) {
    entity->SetDelete();
  } else {
    effect->DeleteAsEffect();
  }
}

}  // namespace

// The answer is the larger of the point's own value and the drag of the whole damage. At a total
// of 0.9 the drag is about 0.5, so a point at 0.3 answers 0.5 and one at 0.7 answers 0.7. An index
// outside the list answers the drag alone.
float Entity::GetHitPointDamage(int32_t index) const {
  const float total = std::min(GetDamage(), 1.0f);
  float value = total < kDragStart ? 0.0f : std::min((total - kDragStart) * kDragScale, 1.0f);
  if (index >= 0 && index < hit_.Size()) value = std::max(value, hit_[index]);
  return std::min(value, 1.0f);
}

// Takes the stored values without the drag of the whole damage; 0 for an entity without hit
// points.
float Entity::GetMaxHitValue() const {
  float largest = 0.0f;
  for (const float value : hit_) largest = std::max(largest, value);
  return largest;
}

void Entity::ChangeHit(Object* source, int32_t index, float value, bool events) {
  // NaN is turned away here because std::min would let it through and it would then stay in the
  // list.
  if (index < 0 || index >= hit_.Size() || std::isnan(value)) return;
  value = std::min(value, 1.0f);
  if (!events) {
    hit_[index] = value;
  } else {
    // Both values include the drag of the whole damage, so a point already dragged past a
    // threshold does not cross it again: at a total of 0.92 the drag is about 0.6, and raising the
    // stored value from 0 to 0.65 raises no event.
    const float before = GetHitPointDamage(index);
    hit_[index] = value;
    const float after = GetHitPointDamage(index);
    // One call is made even when both thresholds are passed at once, as from 0.4 to 0.75.
    if ((before < 0.5f && after >= 0.5f) || (before < 0.7f && after >= 0.7f)) OnHitPointDamaged(index);
    if (before < 1.0f && after >= 1.0f) StartHitPointEffects(source, index);
  }
  MarkNetworkDirty(1);
}

// Unlike ChangeHit, stores the value as given, without the cap at 1, the threshold events or the
// effects.
void Entity::SetHitValueRaw(int32_t index, float value) {
  if (index < 0 || index >= hit_.Size()) return;
  hit_[index] = value;
  MarkNetworkDirty(1);
}

void Entity::UpdateDependentHitPoints(Object* source) {
  const EntityType* const type = GetEntityType();
  if (type == nullptr) return;
  // The stored values and the type's list may differ in length; only the places both have are
  // used.
  const int32_t count = std::min(hit_.Size(), type->HitPoints().Size());
  for (int32_t i = 0; i < count; ++i) {
    const HitPoint& hitPoint = type->GetHitPoint(i);
    if (!hitPoint.HasDepends()) continue;
    // Built anew for each hit point, because ChangeHit below may have altered one: a later
    // expression sees the results of earlier ones in the same call.
    const DependsInputs inputs(std::min(GetDamage(), 1.0f), hit_);
    float result = 0.0f;
    if (!EvaluateSimpleExpression(hitPoint.Depends(), result, inputs.Data(), inputs.Size())) continue;
    // An expression can only raise its hit point; a lower result leaves the damage already there.
    if (hit_[i] < result) ChangeHit(source, i, result, true);
  }
}

// Adds each reached hit point's damage to the result, to be applied later by ApplyDamage, and
// returns the factor for the whole object's damage. Without a model, a type or a suitable level
// the factor is 1 and nothing is added.
float Entity::DistributeHitPointDamage(DoDamageResult& result, const Vector3& position, float damage, float radius,
                                       const Entity* hitting, int32_t component) {
  const LODShape* const model = GetShape();
  const EntityType* const type = GetEntityType();
  if (model == nullptr || type == nullptr || (model->hitpointsLevel < 0 && model->fireGeometryLevel < 0)) return 1.0f;

  // A negative radius counts for a quarter of its size; the sign drops out in the square and in
  // fabs. A radius of -2 gives a spread of -0.5, so e is 0.25 and f is 2.
  const float spread = radius >= 0.0f ? radius : radius * 0.25f;
  const float e = spread * spread;
  const float f = 1.0f / std::fabs(spread);
  const Shape* const level = model->hitpointsLevel >= 0 ? model->LevelShape(model->hitpointsLevel) : nullptr;
  const VertexTableData* const data = level != nullptr ? level->Data() : nullptr;
  float collisionSize = 0.0f;
  if (const Shape* const geometry = model->geometryLevel >= 0 ? model->LevelShape(model->geometryLevel) : nullptr) {
    const Vector3 extent = geometry->BoxMaximum() - geometry->BoxMinimum();
    // Half the diagonal of the geometry box on the ground plane, in the entity's scale: a 3 by 4
    // box gives 2.5. It sets a least size for hit points further down.
    collisionSize = 0.5f * std::sqrt(extent.x * extent.x + extent.z * extent.z) * GetVisualState().Scale();
  }

  // The smallest share of all hit points counts; shares are not multiplied together.
  float share = 1.0f;
  const AutoArray<HitPoint>& hitPoints = type->HitPoints();
  for (int32_t i = 0; i < hitPoints.Size(); ++i) {
    const HitPoint& hitPoint = hitPoints[i];
    if (hitPoint.Components().Size() > 0) {
      // Hit points tied to components are passed over when another entity does the hitting.
      // Otherwise a known component picks those that contain it, and a negative one picks them
      // all. Hit points without components are judged by distance alone.
      if (hitting != nullptr && hitting != this) continue;
      if (component >= 0) {
        if (!hitPoint.HasComponent(component)) continue;
        if (hitPoint.Selection() < 0) {
          LstF("warning:%s HitPoint with fire geom. component but with no hipoint point", GetDebugName());
        }
      }
    }
    if (hitPoint.Selection() < 0 || data == nullptr || hitPoint.Selection() >= level->namedSelections.Size()) continue;
    const IndexSelection& points = level->namedSelections[hitPoint.Selection()].Points().Indices();

    // Distances from the hit and the points' box; indices past the level's
    // positions are not points of it.
    float dmin = 0.0f;
    float dmax = 0.0f;
    float sum = 0.0f;
    int32_t used = 0;
    Vector3 minimum;
    Vector3 maximum;
    for (int32_t k = 0; k < points.Size(); ++k) {
      const int32_t index = points[k];
      if (index < 0 || index >= data->positions.Size()) continue;
      const Vector3& p = data->positions[index];
      const float d2 = (p - position).SquaredSize();
      // The first valid point starts the box and the distances; starting from zeros would pull the
      // model's origin into the box.
      if (used == 0) {
        dmin = dmax = d2;
        minimum = maximum = p;
      } else {
        dmin = std::min(dmin, d2);
        dmax = std::max(dmax, d2);
        minimum = Vector3{std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
        maximum = Vector3{std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
      }
      sum += d2;
      ++used;
    }
    // Without a valid point there is no box, and the mean below would divide by zero.
    if (used == 0) continue;
    const Vector3 center = (minimum + maximum) * 0.5f;
    float farthest = 0.0f;
    for (int32_t k = 0; k < points.Size(); ++k) {
      const int32_t index = points[k];
      if (index < 0 || index >= data->positions.Size()) continue;
      farthest = std::max(farthest, (data->positions[index] - center).SquaredSize());
    }
    // The radius around the box centre that holds all the points, but at least a twentieth of the
    // collision size, so a hit point made of a single vertex still has an extent.
    const float extent = std::max(std::sqrt(farthest), 0.05f * collisionSize);
    const float mean = sum / static_cast<float>(used);
    // Full strength within the spread, then falling with the fourth power of the distance, as both
    // values are squares: at twice the spread it is 1/16. The test also keeps a zero distance out
    // of the division.
    auto term = [e](float d2) { return e < d2 ? (e * e) / (d2 * d2) : 1.0f; };
    // The average over the nearest, mean and farthest squared distance. With a spread of 1 and
    // squares of 1, 2 and 4 the terms are 1, 0.25 and 0.0625, so k is 0.4375.
    const float k = (term(dmin) + term(mean) + term(dmax)) * 0.33333334f;

    // A hit without a radius spreads nothing over the whole object: as
    // written, 0 x 1/0 would make the share not a number.
    float q = 0.0f;
    if (spread != 0.0f) {
      const float rf = extent * f;
      // q is the part of the hit this point takes up, growing with the cube of its size against
      // the spread: with k at 1 and equal sizes about 0.06, at twice the size about 0.48.
      q = std::min(k * rf * rf * rf * kSpreadFactor, 1.0f);
      if (!std::isfinite(q)) q = 0.0f;
    }
    // A pass-through of 1 leaves the share whole; with 0.5 and a q of 0.06 the share is 0.97.
    share = std::min(share, 1.0f - q + q * hitPoint.PassThrough());

    const float increment = k * damage * hitPoint.InvArmor();
    // A hit below the point's minimum is dropped, not saved up towards a later one.
    if (std::isfinite(increment) && increment >= hitPoint.MinimalHit()) {
      // The list grows only as far as the highest hit point reached, so ApplyDamage must expect it
      // to be shorter than the entity's own.
      if (result.componentDamage.size() < static_cast<size_t>(i + 1)) result.componentDamage.resize(i + 1, 0.0f);
      result.componentDamage[static_cast<size_t>(i)] += increment;
    }
  }
  if (!AllowsDamage()) return 0.0f;
  return type->InvArmorStructural() * share;
}

// Gives the damage, undiminished by distance, to the first hit point that has the component and
// returns that point's pass-through, even when the increment is too small to record. Without such
// a point the answer is 1.
float Entity::DamageByComponent(DoDamageResult& result, int32_t component, float damage) const {
  const EntityType* const type = GetEntityType();
  if (component < 0 || type == nullptr) return 1.0f;
  const AutoArray<HitPoint>& hitPoints = type->HitPoints();
  for (int32_t i = 0; i < hitPoints.Size(); ++i) {
    if (!hitPoints[i].HasComponent(component)) continue;
    const float increment = damage * hitPoints[i].InvArmor();
    if (std::isfinite(increment) && increment > 0.0001f) {
      if (result.componentDamage.size() < static_cast<size_t>(i + 1)) result.componentDamage.resize(i + 1, 0.0f);
      result.componentDamage[static_cast<size_t>(i)] += increment;
    }
    return hitPoints[i].PassThrough();
  }
  return 1.0f;
}

void Entity::ApplyDamage(const DoDamageResult& result, Object* source, const RString& ammo, bool flag) {
  const float total = GetDamage();
  float increment = result.damage;
  float handled = 0.0f;
  // The handler is asked with the new total, not the increment, and may weaken the hit but not
  // heal. From 0.3 with a hit of 0.4 it is asked about 0.7; an answer of 0.5 gives a total of 0.5,
  // an answer of 0.1 leaves 0.3.
  if (HandleDamage(-1, total + result.damage, source, ammo, flag, handled)) increment = std::max(handled, total) - total;
  // Stored before the hit points change, so the values ChangeHit compares both include the drag of
  // the new total.
  SetDamageRaw(total + increment);

  const int32_t count = std::min(static_cast<int32_t>(result.componentDamage.size()), hit_.Size());
  for (int32_t i = 0; i < count; ++i) {
    const float old = hit_[i];
    float value = old + result.componentDamage[static_cast<size_t>(i)];
    if (HandleDamage(i, value, source, ammo, flag, handled)) value = handled;
    // Here too the old value is the floor, whatever the handler answers.
    ChangeHit(source, i, std::max(value, old), true);
  }
  OnDamaged();
  // Comes last because the expressions read the new total and the new hit values.
  UpdateDependentHitPoints(source);
}

void Entity::ApplyDamageResultNow(const DoDamageResult& result, Object* shooter, ObjectType* ammo) {
  ApplyDamage(result, shooter, ammo != nullptr ? ammo->GetClassName() : RString(), false);
}

void Entity::SetDamageValue(float value, bool hitPointsToo) {
  if (hitPointsToo) {
    // Written directly, so no threshold events or effects come from this loop; dependent points
    // raised at the end do go through ChangeHit.
    for (float& hit : hit_) hit = value;
  }
  SetDamage(value, true);
  UpdateDependentHitPoints(nullptr);
}

void Entity::Repair(float amount) {
  Object::Repair(amount);
  const float total = std::min(GetDamage(), 1.0f);
  for (int32_t i = 0; i < hit_.Size(); ++i) {
    // No hit point stays worse than the repaired whole: with 0.5 left, points at 0.9 and 0.2
    // become 0.5 and 0.2.
    if (hit_[i] > total) hit_[i] = total;
    // The effect belongs to a destroyed point, so it goes once the value is below 1. hitEffects_
    // is indexed like hit_ and must be at least as long.
    if (hit_[i] < 1.0f) DeleteEffectEntity(hitEffects_[i].Get());
  }
}

void Entity::AdjustDamage(float amount) { Repair(amount); }

void Entity::ResetDamage() {
  Object::ResetDamage();
  SetFlags(zrn::EntityFlags::kVisible, false);
  for (int32_t i = 0; i < hit_.Size(); ++i) {
    hit_[i] = 0.0f;
    DeleteEffectEntity(hitEffects_[i].Get());
  }
  if (visualStateHistory_.Size() >= 2) {
    // The reference holds the current state while Clear lets go of the list's own; it then returns
    // as the only entry.
    Ref<EntityVisualState> keep(&CurrentState());
    visualStateHistory_.Clear();
    visualStateHistory_.Add(std::move(keep));
  }
}

// Called by ChangeHit when a point's damage reaches 1. The link kept at the end is how Repair and
// ResetDamage find the effect to delete it.
void Entity::StartHitPointEffects(Object* source, int32_t index) {
  const EntityType* const type = GetEntityType();
  if (type == nullptr || index < 0 || index >= type->HitPoints().Size() || index >= hitEffects_.Size()) return;
  Object* const effect = type->GetHitPoint(index).CreateDestructionEffects(*this, source, true);
  if (effect == nullptr) return;
  // Moved first, so that an effect that is an entity joins the world already at this entity's
  // place.
  effect->Move(CurrentState().Transform());
  if (Entity* const entity = dynamic_cast<Entity*>(effect)) CurrentEntityWorld().AddAnimal(*entity);
  hitEffects_[index] = ObjectLink(effect);
  effect->RequestUpdateSoon();
}
