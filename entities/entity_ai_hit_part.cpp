// The "HitPart" event: one record per hit and its 12-value argument array.

#include <vector>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_object_values.h"
#include "entities/hit_part.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object_type.h"
#include "textures/surface_info.h"

namespace entity_ai_hit_part {
namespace {

constexpr int32_t kHitPartEvent = 19;

// Nothing is overridden here, so lookups get the behaviour of HitPartAmmunitionSource itself.
class StandInHitPartAmmunition final : public HitPartAmmunitionSource {};

HitPartAmmunitionSource& StandInAmmunition() {
  // The static is built on the first call and lasts until the program ends, so the returned
  // reference stays valid between calls.
  static StandInHitPartAmmunition standIn;
  return standIn;
}

// This pointer does not own its source: whoever installs one must keep it alive until another, or
// null, is installed. Null selects StandInAmmunition.
HitPartAmmunitionSource* installedAmmunition = nullptr;

// Scripts see vectors as [x, z, y]: the vertical one last.
GameValue ScriptVector(const Vector3& v) {
  // The vector (1, 2, 3) becomes [1, 3, 2].
  GameArrayType xzy;
  xzy.Add(GameValue(v.x));
  xzy.Add(GameValue(v.z));
  xzy.Add(GameValue(v.y));
  return GameValue(std::move(xzy));
}

// Both branches add five values in the same order: hit, indirect hit, indirect range, explosive,
// class name. Scripts read them by position, so a value added to one branch needs its partner in
// the other.
GameValue AmmunitionValue(const HitPartInfo& hit) {
  GameArrayType values;
  if (hit.ammo != nullptr) {
    // Ammunition the source does not know gets a default record, while the class name below still
    // comes from the type itself.
    const HitPartAmmunition ammo = TheHitPartAmmunition().Find(*hit.ammo).value_or(HitPartAmmunition{});
    values.Add(GameValue(ammo.hit));
    values.Add(GameValue(ammo.indirectHit));
    values.Add(GameValue(ammo.indirectHitRange));
    values.Add(GameValue(ammo.explosive));
    values.Add(GameValue(hit.ammo->GetClassName()));
  } else {
    values.Add(GameValue(hit.fallbackHitValue));
    values.Add(GameValue(0.0f));
    values.Add(GameValue(0.0f));
    values.Add(GameValue(0.0f));
    values.Add(GameValue(""));
  }
  return GameValue(std::move(values));
}

// The order is the contract with scripts, counted from 0: entity 0, shooter 1, position 3,
// velocity 4, selections 5, ammunition 6, direction 7, radius 8, surface 9, direct hit 10, bone
// weights 11. Index 2 holds a null object, which keeps the later values in their places.
GameValue HitValue(EntityAI& entity, const HitPartInfo& hit) {
  GameArrayType values;
  values.Realloc(12);
  values.Add(EntityObjectValue(&entity));
  values.Add(EntityObjectValue(hit.shooter));
  values.Add(EntityObjectValue(nullptr));
  values.Add(ScriptVector(hit.position));
  values.Add(ScriptVector(hit.velocity));
  // A hit without selections still adds an empty array, so the following indices do not shift.
  GameArrayType selections;
  for (const RString& name : hit.selections) selections.Add(GameValue(name));
  values.Add(GameValue(std::move(selections)));
  values.Add(AmmunitionValue(hit));
  values.Add(ScriptVector(hit.direction));
  values.Add(GameValue(hit.radius));
  values.Add(GameValue(hit.surface));
  values.Add(GameValue(hit.directHit));
  values.Add(EntityAI::DamageInfoToValue(hit.boneWeights));
  return GameValue(std::move(values));
}

// Radius, surface and selections of the component of the geometry level;
// the defaults stay without a shape, a loaded level or the component.
void ReadHitComponent(const Object& entity, int32_t component, HitPartInfo& info) {
  const LODShape* const shape = entity.GetShape();
  if (shape == nullptr || component < 0 || shape->geometryLevel < 0) return;
  const Shape* const level = shape->LevelShape(shape->geometryLevel);
  const ConvexComponents* const components = shape->GetConvexComponents(shape->geometryLevel);
  // The component number is checked against both ends, below zero above and past the size here,
  // before it indexes the array.
  if (level == nullptr || !level->HasData() || components == nullptr || component >= components->Size()) return;
  const ConvexComponent* const part = (*components)[component];
  if (part == nullptr) return;
  // Radius and surface are set before the vertex test, so a component without vertices still
  // reports them and merely lacks selections.
  info.radius = part->radius;
  const SurfaceInfo* const surface = part->texture != nullptr ? part->texture->Surface() : nullptr;
  if (surface != nullptr) info.surface = surface->name;
  if (part->vertices.Size() == 0) return;
  // The first vertex stands for the whole component. If it is point 14, a selection holding 3 and
  // 14 is listed, while one holding just the component's second vertex is not.
  const int32_t firstPoint = part->vertices[0];
  for (const NamedSelection& selection : level->namedSelections) {
    if (selection.Indices().Find(firstPoint) >= 0) info.selections.Add(selection.GetName().GetRString());
  }
  // The bones under the hit point count only where the level's surface
  // contact is found at it; no layer searches contacts yet, so the
  // weights stay empty with the default contact point.
}

}  // namespace
}  // namespace entity_ai_hit_part

const HitPartAmmunitionSource& TheHitPartAmmunition() {
  using namespace entity_ai_hit_part;
  return installedAmmunition != nullptr ? *installedAmmunition : StandInAmmunition();
}

// The previous source is returned so that a caller can put it back later; it is null when none was
// installed.
HitPartAmmunitionSource* InstallHitPartAmmunition(HitPartAmmunitionSource* source) {
  using namespace entity_ai_hit_part;
  HitPartAmmunitionSource* const previous = installedAmmunition;
  installedAmmunition = source;
  return previous;
}

void EntityAI::RaiseHitPart(const HitPartHit& hit, ObjectType* ammo, Object* shooter) {
  using namespace entity_ai_hit_part;
  // Testing for a handler first spares the component lookup and the walk over the selections when
  // no script listens.
  if (!HasEventHandler(kHitPartEvent)) return;
  HitPartInfo info;
  info.ammo = ammo;
  info.shooter = shooter;
  info.position = hit.position;
  // This is the speed of the entity that was hit, not that of what struck it.
  info.velocity = ScriptGetSpeed();
  const float length = hit.direction.Size();
  // The direction is scaled to length 1, so (0, 0, 5) becomes (0, 0, 1). A zero direction is
  // passed on as it is, since dividing by its length would fail.
  info.direction = length > 0.0f ? hit.direction * (1.0f / length) : hit.direction;
  info.directHit = true;
  ReadHitComponent(*this, hit.component, info);
  RaiseHitPartEvent(kHitPartEvent, {info});
}

// The handler is tested here again because this method takes any event number and can be called
// without RaiseHitPart. An empty list of hits still raises the event, with an empty array.
void EntityAI::RaiseHitPartEvent(int32_t event, const std::vector<HitPartInfo>& hits) {
  using namespace entity_ai_hit_part;
  if (!HasEventHandler(event)) return;
  // Hits past kMaxHitPartHits are dropped from the end, so the order of the list decides which
  // ones scripts see.
  const size_t count = std::min(hits.size(), static_cast<size_t>(kMaxHitPartHits));
  if (hits.size() > count) {
    LstF("%s: %s with %zu hits, the first %d kept", GetDebugName(), EntityEventName(event), hits.size(),
         kMaxHitPartHits);
  }
  // The argument is an array of records, even for one hit: a single hit arrives as one 12-value
  // array inside an outer array.
  GameArrayType arguments;
  arguments.Realloc(static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) arguments.Add(HitValue(*this, hits[i]));
  DoEventArgs(event, GameValue(std::move(arguments)));
}
