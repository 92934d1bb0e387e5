/*
 * Makes an entity from a type, gives it its id, transform and speed, and only then hands it to the
 * installed effect world. A caller either brings the type and the lit state, or names a kind whose
 * weighted table a random draw picks the class from. Both ways meet in PlaceEffect, which returns
 * the entity only if something besides its own hold still keeps it.
 */
#include "static_objects/effect_things.h"

#include <atomic>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/explosion_pieces.h"
#include "landscape/landscape.h"
#include "static_objects/thing.h"

namespace effect_things {
namespace {

class StandInEffectWorld final : public EffectEntityWorld {
 public:
  void AddCloudlet(Entity&) override {}
  void AddVehicle(Entity& entity) override { CurrentEntityWorld().AddNetworkEntity(entity, EntityWorldList::SlowVehicles); }
};

StandInEffectWorld gStandIn;

class EffectThingPieces final : public ExplosionPieces {
 public:
  void Throw(int32_t kind, const Matrix4& transform, const Vector3& speed) override {
    // The returned entity is dropped, so a piece that cannot be made is simply absent from the
    // explosion.
    CreateRandomEffectEntity(kind, transform, speed);
  }
};

EffectThingPieces gEffectThingPieces;
std::atomic<EffectEntityWorld*> gWorld{&gStandIn};

Entity* PlaceEffect(EntityType& type, const Matrix4& transform, const Vector3& speed, const bool* lit) {
  // The type's own creation: an effect thing is no AI entity, which the
  // bank's creation of AI types would refuse.
  Object* made = nullptr;
  // A type of scope 0 or below is not created at all and ends in the same log line as a failed
  // creation.
  if (type.GetScope() > 0) {
    type.AddShapeUse();
    made = type.CreateEntity(false);
    type.ReleaseShapeUse();
  }
  if (made != nullptr && made->GetObjectKind() == ObjectKind::Primary) made->SetKind(ObjectKind::Vehicle);
  if (made == nullptr) {
    LstF("Cannot create non-ai vehicle %s,%s", type.GetClassName().CStr(), type.GetShapeName().CStr());
    return nullptr;
  }
  const Ref<Object> held(made);
  if (!made->IsKindOf(NetworkObjectKind::Entity)) return nullptr;
  auto* const entity = static_cast<Entity*>(made);
  if (Landscape* const landscape = CurrentLandscape()) entity->SetId(landscape->NewObjectId());
  entity->SetTransform(transform);
  entity->SetSpeed(speed);
  if (ThingEffectLight* const light = CastToThingEffectLight(entity)) {
    // A null pointer means the caller has no wish, as for random pieces, and the light stays as
    // its creation left it.
    if (lit != nullptr) light->SetLit(*lit);
    light->SetKeptOutOfGrid(true);
    gWorld.load()->AddCloudlet(*entity);
  } else {
    gWorld.load()->AddVehicle(*entity);
  }
  // Without a World that keeps it the entity goes with the last hold here:
  // its caller must not be handed what is gone.
  if (held->RefCounter() <= 1) return nullptr;
  return entity;
}

}  // namespace
}  // namespace effect_things

EffectEntityWorld* InstallEffectEntityWorld(EffectEntityWorld* world) {
  return effect_things::gWorld.exchange(world != nullptr ? world : &effect_things::gStandIn);
}

const WeightedEffect* PickWeightedEffect(std::span<const WeightedEffect> table, float x) {
  for (const WeightedEffect& entry : table) {
    if (entry.weight < 0.0f) break;
    x -= entry.weight;
    // With the armour table a draw of 0.6 goes to 0.35, then 0.10, then -0.15, so the third entry
    // is taken. The fourth weight of 10 catches every draw from 0.75 up, which makes its real
    // share a quarter like the others.
    if (x < 0.0f) return &entry;
  }
  ErrF("%s", "No corresponding effect");
  return nullptr;
}

Entity* CreateEffectEntity(EntityType& type, const Matrix4& transform, const Vector3& speed, bool lit) {
  return effect_things::PlaceEffect(type, transform, speed, &lit);
}

Entity* CreateRandomEffectEntity(int32_t kind, const Matrix4& transform, const Vector3& speed) {
  std::span<const WeightedEffect> table;
  switch (kind) {
    case kEffectKindNone: return nullptr;
    case kEffectKindArmorExplosion: table = kArmorExplosionEffects; break;
    case kEffectKindCartridge: table = kCartridgeEffects; break;
    default:
      ErrF("%s", "Bad effect kind");
      return nullptr;
  }
  const WeightedEffect* const picked = PickWeightedEffect(table, RandomFloat());
  if (picked == nullptr) return nullptr;
  const Ref<EntityType> type(GVehicleTypeBank().New(picked->className));
  // A model that is not ready costs this one piece; nothing is queued here to make it later.
  if (type == nullptr || !type->Preload(0)) return nullptr;
  return effect_things::PlaceEffect(*type, transform, speed, nullptr);
}

void InstallExplosionEffectPieces() { InstallExplosionPieces(&effect_things::gEffectThingPieces); }
