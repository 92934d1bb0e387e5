/*
 * Turns destructions, hits and blasts into effect entities: collapses, destruction effects, engine
 * smoke, explosions, craters and projectile decals. Most are made by class name or type, filled
 * and placed first, and only then filed with the World, because filing also announces them to the
 * players. Explosions and decals are not announced here: the former join the World's local
 * effects, the latter sit in a bounded queue that holds their references. Blast, crater and decal
 * calls test their position for finite numbers before they make anything.
 */
#include "effects/effect_destruction_entities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effects/destruction_effects.h"
#include "effects/explosion_entities.h"
#include "effects/smoke/crater.h"
#include "effects/smoke/smoke_source_vehicle.h"
#include "entities/effect_variables.h"
#include "entities/entity_messages.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "entities/type_creation.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "models/shape_bank.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_object.h"
#include "objects/object.h"

namespace effect_destruction_entities {
namespace {

// The effect entities' types are internal ones, which the World's vehicle
// creation (for configured classes) refuses: they are made as non-AI
// entities, with the Landscape's next object id.
Object* NewEffectEntity(const char* className) {
  Object* const made = NewNonAIVehicle(className, "", true);
  if (made == nullptr) return nullptr;
  // Without a Landscape there is no source of ids, and the entity keeps the one it was made with.
  if (Landscape* const landscape = CurrentLandscape()) made->SetId(landscape->NewObjectId());
  return made;
}

// Announced to the players (list code 1), unless it is the effect of a
// map object, which every machine makes for itself.
void AnnounceEffectEntity(Entity& entity, const Object* of) {
  // A null `of` counts as no map object, so a crater on open ground is announced, while one on an
  // object with creator 1 is not.
  if (of != nullptr && of->GetNetworkId().creator == 1) return;
  // The cast gives null both without a client and for a client of another class; either way
  // nothing is sent.
  if (auto* const client = dynamic_cast<NetworkClient*>(GetNetworkManager().Client())) {
    client->Objects().CreateVehicle(&entity, 1, "", -1);
  }
}

// Filed with the World's animals and announced.
void FileEffectEntity(Entity& entity, const Object* of) {
  CurrentEntityWorld().AddNetworkEntity(entity, EntityWorldList::Animals);
  AnnounceEffectEntity(entity, of);
}

// A new effect on the object, placed on it and filed with the World; null
// when the World makes none.
DestructionEffects* NewDestructionEffects(Object& object, Object* killer,
                                          std::span<const DestructionEffectInfo> list,
                                          const DestructionParameters& parameters, const Vector3* offset) {
  Object* const made = NewEffectEntity("#destructioneffects");
  auto* const effects = dynamic_cast<DestructionEffects*>(made);
  if (effects == nullptr) {
    // Takes a reference for the length of this scope, so an entity of an unexpected type that
    // nobody else holds is freed here instead of leaking.
    const Ref<Object> discarded(made);
    return nullptr;
  }
  // The creation message is filled from the effect's object, owner and factors, so Init and Move
  // have to come before the filing that announces it.
  effects->Init(list, killer, &object, DestructionFactors::From(parameters), offset);
  effects->Move(object.GetVisualState().Transform());
  FileEffectEntity(*effects, &object);
  return effects;
}

// The first time a 32-bit stamp can hold above its smallest: at once.
Time Now() { return Time(int64_t{std::numeric_limits<int32_t>::min()} + 1); }

}  // namespace
}  // namespace effect_destruction_entities

// Object and duration are set before filing, since the creation message carries both. The caller
// gets a plain pointer without a reference of its own.
Object* EffectDestructionEntities::CreateObjectDestructed(Object& object, float duration) {
  Object* const made = effect_destruction_entities::NewEffectEntity("#objectdestructed");
  auto* const collapse = dynamic_cast<ObjectDestructed*>(made);
  if (collapse == nullptr) {
    const Ref<Object> discarded(made);
    return nullptr;
  }
  collapse->SetCollapse(&object, duration);
  collapse->Move(object.GetVisualState().Transform());
  effect_destruction_entities::FileEffectEntity(*collapse, &object);
  return collapse;
}

// The killer becomes the effect's owner. The unnamed last flag has no influence.
Object* EffectDestructionEntities::CreateDestructionEffects(Object& object, const ObjectType& type, Object* killer,
                                                            const DestructionParameters& parameters, bool start,
                                                            bool) {
  // The effect list belongs to EntityType, so an object of another kind of type gets no effect
  // entity at all.
  const auto* const entityType = dynamic_cast<const EntityType*>(&type);
  if (entityType == nullptr) return nullptr;
  const AutoArray<DestructionEffectInfo>& list = entityType->DestructionEffects();
  DestructionEffects* const effects = effect_destruction_entities::NewDestructionEffects(
      object, killer, std::span<const DestructionEffectInfo>(list.Data(), static_cast<size_t>(list.Size())),
      parameters, nullptr);
  // A new effect starts with the explosion time Time::kMax. Without `start` no other time is set
  // here, and the effect waits until someone calls ExplodeAt.
  if (effects != nullptr && start) effects->ExplodeAt(effect_destruction_entities::Now());
  return effects;
}

Object* EffectDestructionEntities::CreateEngineSmoke(Object& object, Object* killer, float density, float size,
                                                     const Vector3& modelPoint) {
  // This test is what makes the unchecked static_cast below valid.
  if (!object.IsKindOf(NetworkObjectKind::Entity)) return nullptr;
  const Ref<SmokeSourceOnVehicle> smoke =
      CreateDestructedEngineSmoke(static_cast<Entity&>(object), killer, density, size, modelPoint);
  // Without a World that keeps it the smoke goes with the last hold here:
  // its caller must not be handed what is gone.
  if (smoke == nullptr || smoke->RefCounter() <= 1) return nullptr;
  // Announced only, not filed through FileEffectEntity: the count above 1 shows that something
  // besides the local Ref already holds the smoke, and filing would enter it again.
  effect_destruction_entities::AnnounceEffectEntity(*smoke, &object);
  return smoke.Get();
}

// Differs from CreateDestructionEffects in two ways: entries that name no memory point are placed
// at `modelCenter`, and the effect always starts at once.
Object* EffectDestructionEntities::CreateListEffects(Object& object, Object* owner,
                                                     std::span<const DestructionEffectInfo> effects,
                                                     const DestructionParameters& parameters,
                                                     const Vector3& modelCenter, bool) {
  DestructionEffects* const made =
      effect_destruction_entities::NewDestructionEffects(object, owner, effects, parameters, &modelCenter);
  if (made != nullptr) made->ExplodeAt(effect_destruction_entities::Now());
  return made;
}

void EffectsExplosionWorld::CreateExplosion(const std::string& effects, Object*, float intensity,
                                            const Vector3& position) {
  // A NaN or infinite value would otherwise end up in the entity's transform or its effects.
  if (!position.IsFinite() || !std::isfinite(intensity)) return;
  Object* const made = effect_destruction_entities::NewEffectEntity("#explosion");
  auto* const explosion = dynamic_cast<Explosion*>(made);
  if (explosion == nullptr) {
    const Ref<Object> discarded(made);
    return;
  }
  // Only the position is replaced, so the orientation the new entity came with stays. The move
  // precedes StartEffects, which is given no position of its own.
  Matrix4 at = explosion->GetVisualState().Transform();
  at.position = position;
  explosion->Move(at);
  explosion->StartEffects(RString(effects.c_str()), intensity);
  // Each machine shows its own blast from the explosion's effects message:
  // the entity is one of the World's local effects.
  TheLandscapeWorld().AddEffect(*explosion);
}

namespace effect_destruction_entities {
namespace {

// Covers the numbers that place and shape the crater. The hit variables are not among them, which
// is why CraterDirectionOnVehicle tests its normal itself.
bool CraterRecordFinite(const CraterRecord& crater) {
  return crater.position.IsFinite() && IsFiniteState(crater.orientation) && std::isfinite(crater.size) &&
         std::isfinite(crater.lifetime) && std::isfinite(crater.scale) && std::isfinite(crater.alpha);
}

// A crater on a vehicle faces along the hit surface's normal, in the
// vehicle's model space; straight ahead without one.
Vector3 CraterDirectionOnVehicle(const CraterRecord& crater) {
  const Vector3 normal(crater.variables[5], crater.variables[6], crater.variables[7]);
  // Written as a negated comparison so that NaN fails too. The limit is on the squared length, so
  // 1e-12 means a normal shorter than about 1e-6. An infinite normal passes the first test and is
  // caught by IsFinite.
  if (!(normal.SquaredSize() > 1e-12f) || !normal.IsFinite()) return Vector3(0, 0, 1);
  Matrix3 inverse;
  // For a rotation the transpose is the inverse, which takes the world normal into model space: a
  // normal along the vehicle's own turned z axis comes out as (0, 0, 1). A uniform scale changes
  // only the length, and Normalize removes that.
  inverse.SetTransposed(crater.orientation);
  Vector3 direction = inverse * normal;
  if (!(direction.SquaredSize() > 1e-12f)) return Vector3(0, 0, 1);
  direction.Normalize();
  return direction;
}

}  // namespace
}  // namespace effect_destruction_entities

void EffectsExplosionWorld::CreateCrater(const CraterRecord& record) {
  if (!effect_destruction_entities::CraterRecordFinite(record)) return;
  EffectVariables variables(0, 0.0f);
  // The smaller of the two counts, so neither the record's array nor the variable set is overrun.
  const int32_t count = std::min<int32_t>(variables.Values().Size(), static_cast<int32_t>(record.variables.size()));
  for (int32_t i = 0; i < count; ++i) variables.Set(i, record.variables[static_cast<size_t>(i)]);
  const RString effects(record.effects.c_str());
  Ref<Crater> crater;
  if (record.type == "#crateronvehicle") {
    // A crater of this type cannot exist without its vehicle; a missing entity or one of another
    // class drops the request.
    auto* const vehicle = dynamic_cast<Entity*>(record.entity);
    if (vehicle == nullptr) return;
    EntityType* const type = CraterOnVehicleType();
    crater = Ref<Crater>(new CraterOnVehicle(type != nullptr ? type->GetShape() : nullptr, type, effects, variables,
                                             record.size, record.lifetime, record.scale, vehicle, record.position,
                                             effect_destruction_entities::CraterDirectionOnVehicle(record)));
  } else {
    // A null type is tolerated: the crater is then made without a shape.
    EntityType* const type = CraterType();
    const Matrix4 transform{record.orientation, record.position};
    crater = Ref<Crater>(new Crater(transform, type != nullptr ? type->GetShape() : nullptr, type, effects, variables,
                                    record.size, record.lifetime, record.scale, true));
  }
  crater->SetAlpha(record.alpha);
  // Id 0 means that the record brings none, and the crater keeps its own.
  if (record.id != 0) crater->SetId(record.id);
  // The hit entity decides about the announcement, so a crater on a map object stays local.
  effect_destruction_entities::FileEffectEntity(*crater, record.entity);
}

void EffectsExplosionWorld::CreateProjectileDecal(const ProjectileDecalRecord& record) {
  auto* const vehicle = dynamic_cast<Entity*>(record.entity);
  if (vehicle == nullptr || !record.position.IsFinite() || !record.direction.IsFinite() ||
      !record.secondDirection.IsFinite() || !std::isfinite(record.value)) {
    return;
  }
  // An empty name stands for no shape and is not looked up in the bank.
  LODShape* const shape = record.decalShape.empty() ? nullptr : GShapeBank().New(record.decalShape.c_str(), 0);
  auto* const type = dynamic_cast<EntityType*>(record.cartridge.ammo.Get());
  Ref<Object> decal(new ProjectileDecalOnVehicle(vehicle, shape, type, record.value, 0.0f, record.hitPoint,
                                                 record.position, record.direction, record.secondDirection));
  if (record.id != 0) decal->SetId(record.id);
  // Nothing steps or deletes a decal: the oldest make way for new ones.
  if (decals_.size() >= kMaxProjectileDecals) decals_.pop_front();
  // The front was dropped before this, so the queue never passes its limit: with 256 decals one
  // leaves and this one makes it 256 again. The move hands over the reference without touching the
  // count.
  decals_.push_back(std::move(decal));
}
