// What an explosion or a hit does around it: the direct damage of the
// object hit, the indirect damage of the objects within four times the
// indirect range (less behind walls), the HitPart events, blinding and
// pushes, and the effects left behind: the explosion, the impact or the
// crater, the sounds and the World's impact record.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "core/math/grid_rect.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "landscape/component_geometry.h"
#include "landscape/explosion_pieces.h"
#include "landscape/explosion_world.h"
#include "landscape/hit_info.h"
#include "landscape/land_cell_interpolation.h"
#include "landscape/landscape.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_damage.h"
#include "objects/object_visual_state.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace {

// The fastest a push sends an entity away from an explosion.
constexpr float kMaxPushSpeed = 15.0f;
// Bounds the surface's impact index before it picks one of the ammunition's hitSounds tables; an
// index outside 0 to 15 plays nothing.
constexpr int32_t kHitSoundTables = 16;
constexpr uint16_t kForestCellFlag = cell_flags::kForest;

bool IsEntity(const Object& object) { return object.IsKindOf(NetworkObjectKind::Entity); }
// Takes null as "no", so a missing shooter can be asked about directly.
bool IsEntityAI(const Object* object) { return object != nullptr && object->IsKindOf(NetworkObjectKind::EntityAI); }

// World to model space, by the inverse of the object's present transform; damage lists and marks
// on entities are placed in these coordinates.
Vector3 ToModel(const Object& object, const Vector3& world) {
  return object.GetVisualState().GetInvTransform().TransformPoint(world);
}

// The fallback stands in for a zero vector, which has no direction and would otherwise divide by
// zero. Callers pass a zero fallback where no direction should mean no push.
Vector3 UnitOr(const Vector3& v, const Vector3& fallback) {
  const float length = v.Size();
  return length > 0.0f ? v * (1.0f / length) : fallback;
}

// A turn about the vertical axis by the angle, scaled.
Matrix3 TurnAboutVertical(float angle, float scale) {
  Matrix3 turn;
  turn.SetRotationY(angle);
  Matrix3 scaling;
  scaling.SetScale(scale, scale, scale);
  return turn * scaling;
}

// A damaged crewed vehicle throws out armour pieces from where it stands,
// turned at random about the vertical, at its own speed. Any other entity
// throws nothing (the pieces' kind 0), so nothing is drawn for it.
void ThrowExplosionPieces(const Object& damaged, RandomGenerator& random) {
  if (!damaged.IsKindOf(NetworkObjectKind::Transport)) return;
  const ObjectVisualState& state = damaged.GetVisualState();
  const Matrix4 transform{TurnAboutVertical(random.RandomFloat() * 6.2831853f, 1.0f), state.Position()};
  TheExplosionPieces().Throw(ExplosionPieces::kArmor, transform, damaged.ScriptGetSpeed());
}

const SurfaceInfo* SurfaceOf(const Texture* texture) { return texture != nullptr ? texture->Surface() : nullptr; }

}  // namespace

// Each sampled land cell counts 1 with the forest flag and 0 without, so the result is the
// interpolated share of forest around the point. CreateHitEffects hands it to the explosion sound.
float Landscape::InterpolateGridValue(const Vector3& position) const {
  const Scenery& scenery = *_scenery;
  return InterpolateBetweenLandCells(scenery, position.x, position.z, [&](int x, int z) {
    return (GetCellFlagsSample(x, z) & kForestCellFlag) != 0 ? 1.0f : 0.0f;
  });
}

// Pushes the entity with a strength that falls with the square of the distance, then limits it so
// that the push alone can't carry the entity past kMaxPushSpeed. The caller passes g as the damage
// left after visibility and k as a sixth of the geometry radius, so larger bodies are pushed
// harder.
void Landscape::PushEntityAway(Object& entity, const Vector3& position, float g, float range, float k) {
  ExplosionWorld& world = TheExplosionWorld();
  const ObjectVisualState& state = entity.GetVisualState();
  const Vector3 centre = entity.GetCenterOfMass(state);
  const float u = _hitRandom.RandomFloat();
  // The point of action is shifted at random, and lowered by k to 3k, so that the push also turns
  // the entity instead of only moving it.
  Vector3 lever = position - centre +
                  Vector3(_hitRandom.RandomCentered(0.0f, k), std::min(0.0f, -(1.0f + 2.0f * u) * k),
                          _hitRandom.RandomCentered(0.0f, k));
  const Vector3 away = position - centre;
  const float distanceSquared = away.SquaredSize();
  // Within the range the full g acts, beyond it the inverse square: g 2, range 5 and distance 10
  // give 2 * 25 / 100 = 0.5. At distance zero the division is skipped and g acts whole.
  const float q = g * (distanceSquared > 0.0f ? std::min(1.0f, range * range / distanceSquared) : 1.0f);
  // Points from the centre of mass towards the explosion, hence the minus signs on the speed and
  // the impulse below.
  const Vector3 n = UnitOr(away, Vector3(0.0f, 1.0f, 0.0f));
  const Vector3 velocity = entity.IsKindOf(NetworkObjectKind::EntityAIFull)
                               ? static_cast<const EntityAIFull&>(entity).PendingVelocity()
                               : entity.ScriptGetSpeed();
  // The speed the entity already has away from the explosion; movement towards it counts as 0.
  const float s = std::max(0.0f, -velocity.Dot(n));
  float strength = q * k * 100.0f;
  const float inverseMass = entity.GetInvMass();
  // Inverse mass times strength is the speed the push would add. A mass of 100 already moving away
  // at 5 m/s gets at most 100 * (15 - 5) = 1000; at 15 m/s or more it gets nothing.
  if (kMaxPushSpeed - s < inverseMass * strength) strength = std::max(0.0f, entity.GetMass() * (kMaxPushSpeed - s));
  const Vector3 impulse = n * -strength;
  world.AddImpulse(entity, impulse, lever.Cross(impulse));
}

// Collects the direct hit's damage first, lets the objects around take theirs, and applies the
// direct list last, because the loop may still add the indirect share to it. The effects follow
// once all damage is done.
void Landscape::ExplosionDamage(Object* shooter, const Vector3& hitVector, Object* directHit,
                                const Vector3& directHitComponentPosition, const HitInfo& hit, Object* hitEntity,
                                int32_t component, float damageFactor, float effectsFactor, float extra) {
  ExplosionWorld& world = TheExplosionWorld();
  // Without authority nothing is applied here, neither damage nor effects: the whole call is
  // passed on with its arguments unchanged.
  if (!world.IsAuthoritative()) {
    world.ForwardExplosionDamage({shooter, hitVector, directHit, directHitComponentPosition, hit, hitEntity,
                                  component, damageFactor, effectsFactor, extra});
    return;
  }
  if (!hit.position.IsFinite()) return;
  const AmmoValues* const ammo = AmmoValuesOf(hit.ammo.Get());
  ObjectType* const ammoType = hit.ammo.Get();
  const Vector3& position = hit.position;

  // The object hit.
  DoDamageResult direct;
  if (directHit != nullptr) {
    // The indirect part is left out because the loop below adds it when it meets the same object.
    // With hit 100 and indirectHit 30, 70 is dealt here and up to 30 there.
    const float damage = hit.hit - hit.indirectHit;
    directHit->ExplosionHit(direct, HitContext{ToModel(*directHit, position), hit.ammo}, damage, damageFactor,
                            hitEntity, component);
    if (IsEntity(*directHit) && ammoType != nullptr) {
      const ObjectVisualState& state = directHit->GetVisualState();
      const float k = directHit->GetGeometryRadius(state) / 6.0f;
      const Vector3 centre = directHit->GetCenterOfMass(state);
      const Vector3 lever = position - centre + Vector3(_hitRandom.RandomCentered(0.0f, k),
                                                        _hitRandom.RandomCentered(0.0f, k),
                                                        _hitRandom.RandomCentered(0.0f, k));
      // A hundredth of the projectile's velocity relative to the object, so an object moving along
      // with the round is hardly pushed.
      Vector3 impulse = (hit.projectileVelocity - hit.hitObjectVelocity) * 0.01f;
      if (hit.explosive > 0.0f) {
        // The negative factor turns the direction to the explosion into a push away from it. An
        // explosion exactly at the centre of mass adds none, through the zero fallback.
        impulse = impulse + UnitOr(position - centre, Vector3()) * (k * damage * -100.0f * hit.explosive);
      }
      world.AddImpulse(*directHit, impulse, lever.Cross(impulse));
    }
  }

  // The objects around.
  const float range = hit.indirectHitRange;
  const float blindingRange = ammo != nullptr ? ammo->blindingHitRange : 0.0f;
  // The wider of the two ranges decides which objects are visited. With range 5 and blinding range
  // 30, all within 30 m are looked at, but damage still ends at 20 m plus the object's radius.
  const float reach = std::max(4.0f * range, blindingRange);
  const float f = damageFactor * hit.indirectHit;
  // A round that only blinds (a flash charge without indirect damage) still
  // reaches everyone within its blinding range; they take no damage.
  if (reach > 0.0f && (f > 0.0f || blindingRange > 0.0f)) {
    const GridRect rect = ObjectGridRange(position, position, reach);
    // Holds references, not bare pointers, so an object that damage removes from the list stays
    // alive until its cell is done.
    std::vector<Ref<Object>> around;
    for (int x = rect.xBeg; x < rect.xEnd; ++x) {
      for (int z = rect.zBeg; z < rect.zEnd; ++z) {
        const ObjectListFull* const list = _objectGrid.Get(x, z);
        if (list == nullptr) continue;
        // Damage applied on the way may change the list.
        around.assign(list->Objects().begin(), list->Objects().end());
        for (const Ref<Object>& held : around) {
          ExplosionDamageObject(*held, shooter, directHit, hit, ammo, direct, f, range, reach);
        }
      }
    }
  }

  // The direct list at the hit point of the component hit.
  if (directHit != nullptr) {
    Vector3 at = ToModel(*directHit, position);
    const LODShape* const shape = directHit->GetShape();
    // Only when the object damaged is also the one whose component was hit, and its shape has a
    // hit point level, does the component's own position replace the hit position.
    if (directHit == hitEntity && component >= 0 && shape != nullptr && shape->hitpointsLevel >= 0) {
      at = directHitComponentPosition;
    }
    // Applied once, after the loop, with the direct and indirect damage together; applying it
    // earlier would lose the indirect share.
    if (direct.HasDamage()) {
      directHit->ApplyDamageResult(direct, shooter, ammoType, HitContext{at, hit.ammo});
      ThrowExplosionPieces(*directHit, _hitRandom);
    }
  }

  // Runs even when nothing was damaged, since a hit on bare ground still leaves its marks and
  // sounds.
  CreateHitEffects(shooter, hitEntity, hit, component, damageFactor, effectsFactor);
  if (world.IsPlaying() && ammoType != nullptr) {
    world.SendExplosionEffects(shooter, hitEntity, hit, component, damageFactor, effectsFactor);
  }
}

// Handles one object near the explosion in a fixed order: HitPart events, visibility, blinding,
// damage, push. Blinding comes before the damage test because it can reach farther and needs no
// indirect damage.
void Landscape::ExplosionDamageObject(Object& object, Object* shooter, Object* directHit, const HitInfo& hit,
                                      const AmmoValues* ammo, DoDamageResult& direct, float f, float range,
                                      float reach) {
  ExplosionWorld& world = TheExplosionWorld();
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return;
  const ObjectKind kind = object.GetObjectKind();
  if (kind == ObjectKind::Temporary || kind == ObjectKind::Effect || !object.TakesExplosionDamage()) return;
  const Vector3& position = hit.position;
  const ObjectVisualState& state = object.GetVisualState();
  const float d = (position - state.Position()).Size();
  const float r = state.Scale() * shape->boundingSphere;
  // Distances run to the object's position, so its scaled bounding radius is added to let a large
  // object count when only its edge is within reach.
  if (d > reach + r) return;
  // False for objects visited only for blinding. With range 5 and radius 2, damage is possible
  // nearer than 22 m.
  const bool inDamageRange = d < 4.0f * range + r;
  const bool entityAI = IsEntityAI(&object);

  // The parts within twice the range tell the entity's HitPart handlers.
  if (inDamageRange && entityAI && IsLevelLoaded(*shape, shape->fireGeometryLevel) &&
      world.HasHitPartHandler(object)) {
    const ConvexComponents* const components = shape->GetConvexComponents(shape->fireGeometryLevel);
    std::vector<HitPartInfo> records;
    // A shape without components ends the loop at once, as the null test stands in its condition.
    for (int32_t i = 0; components != nullptr && i < components->Size(); ++i) {
      const ConvexComponent* const part = (*components)[i];
      if (part == nullptr) continue;
      const Vector3 centre = state.Transform().TransformPoint((part->min + part->max) * 0.5f);
      if ((centre - position).Size() >= 2.0f * range) continue;
      const std::optional<ComponentHitPoint> point = world.HitPointOfComponent(object, i);
      // Components without a hit point, or whose hit value is zero, are not reported.
      if (!point || point->hitValue == 0.0f) continue;
      HitPartInfo record;
      record.ammo = hit.ammo;
      record.shooter = shooter;
      record.position = centre;
      record.selections.Add(part->name);
      record.direction = UnitOr(centre - position, Vector3());
      record.fallbackHitValue = point->hitValue;
      records.push_back(std::move(record));
    }
    // All parts go to the handlers in one call, before any damage is applied. Visibility isn't
    // considered, so parts behind a wall are reported too.
    if (!records.empty()) world.RaiseHitPart(object, records);
  }

  // What of the blast reaches it past what lies between.
  float visibility = 1.0f;
  // The object hit directly keeps visibility 1: nothing can stand between it and an explosion on
  // it.
  if (&object != directHit) {
    // The shooter counts as viewer only if it is an EntityAI. Otherwise a hit with ammunition has
    // no viewer, and one without takes the object hit directly.
    const Object* viewer = IsEntityAI(shooter) ? shooter : (hit.ammo ? nullptr : directHit);
    visibility = Visible(object.GetVisualStateTime(state), position, object.GetCenterOfMass(state),
                         0.8f * object.VisibleSize(state), viewer, &object, IntersectionLevel::IFire, false);
  }

  if (entityAI && ammo != nullptr && ammo->blindingHitRange > 0.0f) {
    if (!world.IsAuthoritative()) ErrF("Blind effect have to be on server.");
    world.Blind(object, visibility, hit, position);
  }

  const float g = visibility * f;
  // Written as a negated comparison so that a g that is not a number stops here as well.
  if (!inDamageRange || !(g > 0.0f)) return;
  DoDamageResult list;
  const Vector3 model = ToModel(object, position);
  object.ExplosionDamage(list, HitContext{model, hit.ammo}, g, range);
  if (&object == directHit) {
    // Merged rather than applied, so that ExplosionDamage applies one list for the object hit
    // directly.
    direct += list;
  } else if (list.HasDamage()) {
    object.ApplyDamageResult(list, shooter, hit.ammo.Get(), HitContext{model, hit.ammo});
    ThrowExplosionPieces(object, _hitRandom);
  }
  // Pushes need ammunition but not damage in the list, and the object hit directly gets this push
  // on top of its own impulse.
  if (IsEntity(object) && hit.ammo) {
    PushEntityAway(object, position, g, range, object.GetGeometryRadius(state) / 6.0f);
  }
}

// Makes what a hit leaves to see and hear, without dealing damage. ExplosionDamage calls it after
// the damage, and the effects message calls it alone. Low explosive values end in an impact mark,
// others in a crater if the surface is near.
void Landscape::CreateHitEffects(Object* shooter, Object* hitEntity, const HitInfo& hit, int32_t component,
                                 float damageFactor, float effectsFactor) {
  ExplosionWorld& world = TheExplosionWorld();
  const AmmoValues* const ammo = AmmoValuesOf(hit.ammo.Get());
  const Vector3& position = hit.position;
  if (!position.IsFinite()) return;

  // The explosion.
  if (effectsFactor > 0.0f && hit.explosive > 0.0f) {
    // Without ammunition values the general effect is used, while ammunition that names no effect
    // makes no explosion.
    const std::string name = ammo != nullptr ? ammo->explosionEffects : std::string("ExplosionEffects");
    if (!name.empty()) {
      // Hit 60 with both factors 1 gives 0.6; hit 10 would give 0.1 and is raised to 0.25, and
      // anything over 100 stays at 1.
      const float intensity = std::clamp(hit.hit * 0.01f * effectsFactor * hit.explosive, 0.25f, 1.0f);
      world.CreateExplosion(name, shooter, intensity, position);
    }
  }
  const std::optional<Vector3> camera = world.CameraPosition();
  // The explosion above is made at any distance; sounds, the impact record and craters are skipped
  // beyond the view distance. A process without a camera carries on with them.
  if (camera && (*camera - position).Size() > SceneViewDistance()) return;

  // The surface under the hit.
  const Texture* groundTexture = nullptr;
  const float surfaceY = RoadSurfaceY(position, nullptr, nullptr, &groundTexture, 0, nullptr, nullptr);
  // The surface must lie more than 5 cm below the water, so a mere film of water still counts as
  // ground.
  const bool underWater = surfaceY < WaterSurfaceY(position) - 0.05f;
  const SurfaceInfo* ground = SurfaceOf(groundTexture);
  const SurfaceInfo* componentSurface = nullptr;
  if (hitEntity != nullptr && component >= 0) {
    const LODShape* const shape = hitEntity->GetShape();
    const ConvexComponents* const parts =
        shape != nullptr ? shape->GetConvexComponents(shape->fireGeometryLevel) : nullptr;
    // A component index past the end, or an empty entry, leaves the surface null rather than
    // reading outside the list.
    if (parts != nullptr && component < parts->Size() && (*parts)[component] != nullptr) {
      componentSurface = SurfaceOf((*parts)[component]->texture.Get());
    }
  }

  // The sound.
  if (ammo != nullptr && !ammo->soundSetExplosion.empty()) {
    ExplosionSoundEnvironment environment = world.Environment(position);
    environment.forest = InterpolateGridValue(position);
    world.PlayExplosionSound(ammo->soundSetExplosion, position, environment);
  } else if (ammo != nullptr) {
    // A hit component decides by its own surface even when that is unknown; the ground isn't used
    // in its place. An unknown surface takes table 0.
    const SurfaceInfo* const surface = component >= 0 ? componentSurface : ground;
    const int32_t index = surface != nullptr ? surface->impactIndex : 0;
    if (index >= 0 && index < kHitSoundTables && !ammo->hitSounds[index].empty()) {
      const std::vector<std::string>& table = ammo->hitSounds[index];
      // With three sounds a draw of 0.7 gives 2.1 and picks the last, index 2. The minimum keeps a
      // draw of exactly 1 inside the table.
      const size_t pick = std::min(table.size() - 1, static_cast<size_t>(_hitRandom.RandomFloat() * table.size()));
      world.PlayHitSound(table[pick], position);
    }
  }
  world.AddImpact(position, hit.ammo.Get());

  // Slots 5 to 7 take the surface normal, 8 to 10 the projectile's velocity and 12 to 14 the hit
  // object's; the rest stay zero.
  CraterVariables variables{};
  for (int axis = 0; axis < 3; ++axis) {
    variables[5 + axis] = hit.surfaceNormal[axis];
    variables[8 + axis] = hit.projectileVelocity[axis];
    variables[12 + axis] = hit.hitObjectVelocity[axis];
  }
  if (hit.explosive < 0.5f) {
    // An impact.
    const float e = std::min(1.0f, damageFactor * hit.hit * 0.01f);
    // With e 0.1 this gives 0.016 to 0.022. From e of about 0.31 on, each draw reaches the limit
    // of 0.05.
    float f = std::min(0.05f, (0.8f + 0.3f * _hitRandom.RandomFloat()) * 0.2f * e);
    const float alpha = std::min(1.0f, (0.7f + 0.3f * _hitRandom.RandomFloat()) * 10.0f * e);
    // Taken before f is halved for entities, so a mark lasts equally long on both: 0.05 gives 15,
    // while 0.02 gives 6 and is raised to 10.
    const float lifetime = std::clamp(300.0f * f, 10.0f, 30.0f);
    CraterRecord crater;
    crater.variables = variables;
    crater.lifetime = lifetime;
    crater.alpha = alpha;
    if (hitEntity != nullptr) {
      f *= 0.5f;
      crater.type = "#crateronvehicle";
      crater.entity = hitEntity;
      // Kept in the entity's model space, whereas a mark on the ground is kept in world space.
      crater.position = ToModel(*hitEntity, position);
      crater.orientation = hitEntity->GetVisualState().Orientation();
      // With blood turned off, a soldier is treated like any other entity below.
      if (hitEntity->IsSoldier() && world.BloodSetting() > 0.0f) {
        crater.effects = "ImpactEffectsBlood";
        crater.size = 0.1f;
      } else {
        crater.effects = "ImpactEffectsSmall";
        if (ammo != nullptr) {
          // An unnamed or unknown surface counts as "vehicle". If the ammunition has no effect for
          // the name, the small default set above stays.
          const std::string impact =
              componentSurface != nullptr && !componentSurface->impact.empty() ? componentSurface->impact : "vehicle";
          if (const std::string* effects = ammo->HitEffectsFor(impact)) crater.effects = *effects;
        }
        // The halved f is multiplied by 10 here and the full f by 5 on the ground, so equal hits
        // give equal sizes: 0.02 makes 0.1 either way.
        crater.size = std::clamp(std::min(10.0f * f, 0.1f * lifetime), 0.02f, 0.2f);
      }
      const LODShape* const shape = hitEntity->GetShape();
      // A wound needs a shape, a known component and a size above zero; the notice below is given
      // regardless.
      if (shape != nullptr && component >= 0 && f > 0.0f) hitEntity->AddWound(crater.position, 3.5f * f);
      world.NotifyHit(*hitEntity, hit, component);
      crater.scale = f;
    } else {
      crater.type = "#crater";
      crater.position = position;
      crater.orientation = TurnAboutVertical(_hitRandom.RandomFloat() * 6.2831853f, f * 0.5f);
      if (underWater) {
        crater.effects = "ImpactEffectsWater";
        crater.size = 0.3f;
      } else {
        crater.effects = "ImpactEffectsSmall";
        if (ammo != nullptr && ground != nullptr) {
          if (const std::string* effects = ammo->HitEffectsFor(ground->impact)) crater.effects = *effects;
        }
        crater.size = std::clamp(std::min(5.0f * f, 0.1f * lifetime), 0.02f, 0.2f);
      }
      // Matches the scale already built into the orientation above; change both together.
      crater.scale = f * 0.5f;
    }
    crater.id = NewObjectId();
    world.CreateCrater(crater);
    return;
  }

  // A crater of an explosion near enough to the surface.
  const float range = hit.indirectHitRange;
  const float reach = std::max(2.0f * range, 0.5f);
  const float height = position.y - surfaceY;
  // An explosion below the surface has a negative height and passes; only one too high above it
  // leaves no crater.
  if (!(height < reach)) return;
  // Range 5 and indirectHit 40 at surface level give 200 * 0.005 = 1, and half of that at half the
  // reach. The floor of 5 lets weak charges still leave a small mark of 0.025.
  const float k = (1.0f - height / reach) * std::max(range * hit.indirectHit, 5.0f) * 0.005f;
  if (!(k > 0.001f)) return;
  // Limits large charges, and also buried ones, whose height factor exceeds 1.
  const float c = std::min(k, 2.0f);
  const float size = (0.8f + 0.3f * _hitRandom.RandomFloat()) * c;
  CraterRecord crater;
  crater.type = "#crater";
  crater.variables = variables;
  crater.orientation = TurnAboutVertical(_hitRandom.RandomFloat() * 6.2831853f, size * 0.5f);
  crater.alpha = (0.7f + 0.3f * _hitRandom.RandomFloat()) * c * 0.5f;
  // Moved straight down or up to the surface, so a burst in the air marks the ground beneath it.
  crater.position = Vector3(position.x, surfaceY, position.z);
  // A size of 0.1 lasts 30, and from 0.4 on the limit of 120 holds.
  crater.lifetime = std::min(300.0f * size, 120.0f);
  crater.scale = size * 0.5f;
  if (underWater) {
    crater.effects = "ImpactEffectsWater";
    crater.size = 0.3f;
  } else {
    crater.effects = ammo != nullptr && !ammo->craterEffects.empty() ? ammo->craterEffects : "ImpactEffectsBig";
    crater.size = std::clamp(std::min(size, crater.lifetime), 0.2f, 1.0f);
  }
  crater.id = NewObjectId();
  world.CreateCrater(crater);
  if (camera && (*camera - crater.position).Size() < 500.0f) {
    // Under the default rounding, c of 2 gives 19.5 and so 20 pieces, while c below 0.1 gives
    // none.
    const int pieces = static_cast<int>(std::rint(10.0f * c - 0.5f));
    for (int i = 0; i < pieces; ++i) {
      // Up to 7.5 * c sideways either way and up to 10 * c upwards, never down into the ground.
      const Vector3 velocity((15.0f * _hitRandom.RandomFloat() - 7.5f) * c, 10.0f * _hitRandom.RandomFloat() * c,
                             (15.0f * _hitRandom.RandomFloat() - 7.5f) * c);
      // Starts are spread over the crater's size, at or above the surface.
      const Vector3 from = crater.position + Vector3((2.0f * _hitRandom.RandomFloat() - 1.0f) * size,
                                                     _hitRandom.RandomFloat() * size,
                                                     (2.0f * _hitRandom.RandomFloat() - 1.0f) * size);
      world.CreateDebris(from, velocity);
    }
  }
}

// Turns a spent round into an item lying where it hit. True only if the item was made and placed;
// ammunition without a decalClass, or a position that is not finite, makes none.
bool Landscape::SpawnHitDecalItem(const HitInfo& hit) {
  const AmmoValues* const ammo = AmmoValuesOf(hit.ammo.Get());
  if (ammo == nullptr || ammo->decalClass.empty() || !hit.position.IsFinite()) return false;
  ExplosionWorld& world = TheExplosionWorld();
  HitDecalItem made = world.NewVehicle(ammo->decalClass);
  if (!made.item) return false;
  Vector3 direction = UnitOr(hit.projectileVelocity, Vector3(0.0f, 0.0f, 1.0f));
  // An item that doesn't follow the flight faces back along it, which also turns the 5 cm offset
  // below towards where the round came from.
  if (!made.followsFlight) direction = -direction;
  Matrix4 transform;
  transform.SetIdentity();
  // Upright: the direction seen from above, turned about the vertical.
  const Vector3 level = UnitOr(Vector3(direction.x, 0.0f, direction.z), Vector3(0.0f, 0.0f, 1.0f));
  transform.orientation.SetDirectionAndUp(level, Vector3(0.0f, 1.0f, 0.0f));
  transform.position = hit.position + direction * 0.05f;
  made.item->SetTransform(transform);
  if (made.takesQuantity) world.SetQuantity(*made.item, 1.0f);
  if (made.magazine) {
    Cartridge cartridge{hit.value, hit.ammo};
    // Adds up to 0.5 at random to the round's value: 0.7 with a draw of 0.8 makes 1.1, held at 1.
    cartridge.value = std::clamp(cartridge.value + 0.5f * _hitRandom.RandomFloat(), 0.0f, 1.0f);
    world.AddCartridge(*made.item, cartridge);
  }
  if (!made.takesQuantity && !made.magazine) return false;
  world.PlaceLootOnGround(*made.item, transform);
  return true;
}

// Gathers a decal record for a round stuck in an entity and hands it to the World. A hit without a
// known component leaves no decal, as the hit point is looked up by component.
void Landscape::CreateProjectileDecalOnVehicle(Object& entity, int32_t component, const Cartridge& cartridge,
                                               float value, const Vector3& position, const Vector3& direction,
                                               const Vector3& secondDirection) {
  if (component < 0) return;
  ExplosionWorld& world = TheExplosionWorld();
  const AmmoValues* const ammo = AmmoValuesOf(cartridge.ammo.Get());
  ProjectileDecalRecord decal;
  decal.entity = &entity;
  decal.decalShape = ammo != nullptr ? ammo->decalShape : std::string();
  decal.cartridge = cartridge;
  decal.value = value;
  decal.hitPoint = world.HeaviestHitPointOfComponent(entity, component);
  decal.position = position;
  decal.direction = direction;
  decal.secondDirection = secondDirection;
  decal.id = NewObjectId();
  decal.attachToPerson = entity.IsSoldier();
  world.CreateProjectileDecal(decal);
}
