/*
 * Turns a hit point's model selection into the start values of its destruction effects.
 * ComputeEffectPlacement boxes the selection's vertices in the model's hit-points level;
 * CreateDestructionEffects scales the entity's destruction value by the resulting ratio, works out
 * the parameters with random draws and hands the effect list to the current destruction entities.
 */
#include "entities/hit_point.h"

#include <algorithm>
#include <limits>

#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "models/lod_shape.h"
#include "models/shape.h"

const HitPoint& HitPoint::Default() {
  // Made on the first call and not deleted, so the reference stays good even while other statics
  // are being destroyed.
  static const HitPoint* const placeholder = new HitPoint();
  return *placeholder;
}

bool HitPoint::HasComponent(int32_t component) const {
  for (const int32_t each : components_) {
    if (each == component) return true;
  }
  return false;
}

bool HitPoint::ComputeEffectPlacement(const LODShape& model, EffectPlacement& out) const {
  // On a false return, out keeps what the caller put there.
  if (selection_ < 0 || model.hitpointsLevel < 0) return false;
  const Shape* const shape = model.LevelShape(model.hitpointsLevel);
  if (shape == nullptr || selection_ >= shape->namedSelections.Size()) return false;
  constexpr float kLargest = std::numeric_limits<float>::max();
  Vector3 minimum{kLargest, kLargest, kLargest};
  Vector3 maximum{-kLargest, -kLargest, -kLargest};
  const ::Selection& points = shape->namedSelections[selection_].Points();
  const VertexTableData* const data = shape->Data();
  for (int32_t i = 0; i < points.Size(); ++i) {
    const int32_t index = points.Indices()[i];
    if (data == nullptr || index < 0 || index >= data->positions.Size()) continue;
    const Vector3& p = data->positions[index];
    minimum = Vector3{std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
    maximum = Vector3{std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
  }
  // For an empty selection the opposite start corners cancel out, which puts the centre at the
  // model's origin.
  out.center = (minimum + maximum) * 0.5f;
  // An empty selection leaves the box at its start values: the corners lie
  // infinitely far apart, which the destruction's values cap at 10.
  out.size = std::max((maximum - minimum).Size() * 0.5f, 0.5f);
  // A box from (0,0,0) to (3,4,0) has a diagonal of 5, so the size is 2.5; with a bounding sphere
  // of 10 the ratio is 0.25.
  out.ratio = model.boundingSphere > 0.0f ? std::min(out.size / model.boundingSphere, 1.0f) : 1.0f;
  return true;
}

Object* HitPoint::CreateDestructionEffects(Entity& entity, Object* source, bool flag) const {
  if (destructionEffects_.Size() == 0) return nullptr;
  const LODShape* const model = entity.GetShape();
  EffectPlacement placement;
  if (model == nullptr || !ComputeEffectPlacement(*model, placement)) return nullptr;
  const float value = entity.GetDestructionValue() * placement.ratio;
  const DestructionParameters parameters =
      ComputeDestructionParameters(placement.size, value, [] { return RandomFloat(); });
  return CurrentDestructionEntities().CreateListEffects(
      entity, source, std::span<const DestructionEffectInfo>(destructionEffects_.Data(), destructionEffects_.Size()),
      parameters, placement.center, flag);
}
