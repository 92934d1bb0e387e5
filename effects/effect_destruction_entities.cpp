#include "effects/effect_destruction_entities.h"

#include <cmath>
#include <limits>

#include "effects/destruction_effects.h"
#include "effects/explosion_entities.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "landscape/landscape_world.h"
#include "network/messages/network_object.h"
#include "objects/object.h"

namespace effect_destruction_entities {
namespace {

// A new effect on the object, placed on it and filed with the World; null
// when the World makes none.
DestructionEffects* NewDestructionEffects(Object& object, Object* killer,
                                          std::span<const DestructionEffectInfo> list,
                                          const DestructionParameters& parameters, const Vector3* offset) {
  Object* const made = CurrentEntityWorld().NewVehicle("#destructioneffects");
  auto* const effects = dynamic_cast<DestructionEffects*>(made);
  if (effects == nullptr) {
    const Ref<Object> discarded(made);
    return nullptr;
  }
  effects->Init(list, killer, &object, DestructionFactors::From(parameters), offset);
  effects->Move(object.GetVisualState().Transform());
  CurrentEntityWorld().AddNetworkEntity(*effects, EntityWorldList::Vehicles);
  return effects;
}

// The first time a 32-bit stamp can hold above its smallest: at once.
Time Now() { return Time(int64_t{std::numeric_limits<int32_t>::min()} + 1); }

}  // namespace
}  // namespace effect_destruction_entities

Object* EffectDestructionEntities::CreateObjectDestructed(Object& object, float duration) {
  Object* const made = CurrentEntityWorld().NewVehicle("#objectdestructed");
  auto* const collapse = dynamic_cast<ObjectDestructed*>(made);
  if (collapse == nullptr) {
    const Ref<Object> discarded(made);
    return nullptr;
  }
  collapse->SetCollapse(&object, duration);
  collapse->Move(object.GetVisualState().Transform());
  CurrentEntityWorld().AddNetworkEntity(*collapse, EntityWorldList::Vehicles);
  return collapse;
}

Object* EffectDestructionEntities::CreateDestructionEffects(Object& object, const ObjectType& type, Object* killer,
                                                            const DestructionParameters& parameters, bool start,
                                                            bool) {
  const auto* const entityType = dynamic_cast<const EntityType*>(&type);
  if (entityType == nullptr) return nullptr;
  const AutoArray<DestructionEffectInfo>& list = entityType->DestructionEffects();
  DestructionEffects* const effects = effect_destruction_entities::NewDestructionEffects(
      object, killer, std::span<const DestructionEffectInfo>(list.Data(), static_cast<size_t>(list.Size())),
      parameters, nullptr);
  if (effects != nullptr && start) effects->ExplodeAt(effect_destruction_entities::Now());
  return effects;
}

Object* EffectDestructionEntities::CreateEngineSmoke(Object&, Object*, float, float, const Vector3&) {
  static MissingHookNotice notice("Engine smoke of destroyed vehicles: not made");
  notice.Report();
  return nullptr;
}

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
  if (!position.IsFinite() || !std::isfinite(intensity)) return;
  Object* const made = CurrentEntityWorld().NewVehicle("#explosion");
  auto* const explosion = dynamic_cast<Explosion*>(made);
  if (explosion == nullptr) {
    const Ref<Object> discarded(made);
    return;
  }
  Matrix4 at = explosion->GetVisualState().Transform();
  at.position = position;
  explosion->Move(at);
  explosion->StartEffects(RString(effects.c_str()), intensity);
  // Each machine shows its own blast from the explosion's effects message:
  // the entity is one of the World's local effects.
  TheLandscapeWorld().AddEffect(*explosion);
}
