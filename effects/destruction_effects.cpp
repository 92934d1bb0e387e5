/*
 * Runs the effects of one destroyed object as an entity that follows it. Init turns the configured
 * entries into one item list per kind, Explode sets off the fuel explosion once when its time has
 * come, and Simulate then counts the items' times down and deletes the entity when none is left.
 * The exploded_ flag ties these together: nothing ages before it is set, and the blast cannot
 * repeat after it. Finish cuts all this short without a blast.
 */
#include "effects/destruction_effects.h"

#include <cmath>
#include <cstring>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "effects/effect_item_archive.h"
#include "effects/effects_source_type.h"
#include "effects/particles/particle_source_type.h"
#include "entities/effect_variables.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_creation.h"
#include "entities/entity_type.h"
#include "entities/lights/light_colors.h"
#include "entities/lights/scene_lights.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/hit_info.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_landscape.h"

namespace destruction_effects {
namespace {

// A class of the configuration root's class, or null (the lookup reports
// a missing one).
ParamEntryPtr RootClassMember(const char* root, const char* name) {
  // An entry that exists but is a plain value or an error entry counts as absent too, so callers
  // need only one null test.
  const ParamEntryPtr container = GlobalConfig().FindEntry(root);
  if (!container || !container->IsClass()) return ParamEntryPtr();
  ParamEntryPtr found = container->GetEntry(name);
  return found && found->IsClass() && !found->IsError() ? found : ParamEntryPtr();
}

// A missing class or member evaluates to 0, so callers can pass on RootClassMember's answer
// untested.
float EvaluatedMember(const ParamEntryPtr& owner, const char* key, const EffectVariables& variables) {
  if (!owner) return 0.0f;
  const ParamEntryPtr entry = owner->FindEntry(key);
  return entry ? variables.EvaluateEntry(*entry) : 0.0f;
}

// The kind test makes the cast valid. Other objects give 0, which leaves their explosion without
// strength and so without damage.
float SecondaryExplosionOf(const Object& object) {
  if (!object.IsKindOf(NetworkObjectKind::EntityAI)) return 0.0f;
  return static_cast<const EntityAI&>(object).GetSecondaryExplosion();
}

// The creation record is not passed on; the constructor gives the base an empty one. The same
// maker serves both creation tables.
Object* MakeDestructionEffects(EntityType& type, bool, const CreationRecord&) { return new DestructionEffects(&type); }

}  // namespace
}  // namespace destruction_effects

// The values are matched to the members by position, so reordering the members of
// DestructionFactors would mix them up without an error.
DestructionFactors DestructionFactors::From(const DestructionParameters& parameters) {
  return {parameters.smokeIntensity, parameters.smokeInterval, parameters.fireIntensity, parameters.fireInterval,
          parameters.lifeTime};
}

bool DestructionFactors::IsFinite() const {
  return std::isfinite(intensity) && std::isfinite(interval) && std::isfinite(fireIntensity) &&
         std::isfinite(fireInterval) && std::isfinite(lifeTime);
}

// Stops at the first field that fails and hands its error up, leaving the later fields untouched.
LSError DestructPosItem::Serialize(ParamArchive& archive) {
  if (const LSError error = archive.SerializeBool("doUnderWater", doUnderWater, 1); error != LSOK) return error;
  if (const LSError error = archive.SerializeFloat("delay", delay, 1); error != LSOK) return error;
  if (const LSError error = archive.SerializeFloat("duration", duration, 1); error != LSOK) return error;
  return archive.SerializeFloat("time", time, 1);
}

DestructionEffects::DestructionEffects(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {}

DestructionEffects::~DestructionEffects() = default;

// Items are appended without clearing the lists, so a second call would add to those of the first.
// The order of the entries is kept only within each kind.
void DestructionEffects::Init(std::span<const DestructionEffectInfo> list, Object* owner, Object* object,
                              const DestructionFactors& factors, const Vector3* offset) {
  const ProfilerScope scope("dsefI", "DestructionEffects::Init");
  // Only a warning: an owner with a negative id is still linked below.
  if (owner != nullptr && owner->GetObjectIdValue() < 0) {
    LstF("Warning: Destruction of %s owned by a static object (%s)",
         object != nullptr ? object->GetDebugName() : "<null>", owner->GetDebugName());
  }
  owner_ = ObjectLink(owner);
  object_ = ObjectLink(object);
  factors_ = factors;
  // The links and factors are already set here. Without an object no items are made, and the next
  // Simulate deletes the entity.
  if (object == nullptr) return;
  EffectVariables variables(0, 0.0f);
  LODShape* const model = object->GetShape();
  const float e = factors.lifeTime;
  size_t entries = 0;
  for (const DestructionEffectInfo& entry : list) {
    if (entries++ == EffectsSourceType::kMaxEntries) {
      LstF("Destruction effects of %s have more than %zu entries; the rest is ignored", object->GetDebugName(),
           EffectsSourceType::kMaxEntries);
      break;
    }
    // One entry's intensity feeds both pairs: 2 with factors of 0.5 and 3 gives 1 for the first
    // and 6 for fire. The variables are reused, so this must run before any branch evaluates
    // configuration with them.
    variables.SetDestructionValues(entry.intensity * factors.intensity, entry.interval * factors.interval,
                                   entry.intensity * factors.fireIntensity, entry.interval * factors.fireInterval,
                                   entry.lifeTime * e);
    const char* const simulation = entry.simulation.CStr();
    // The comparison is exact, so "Light" would end in the unknown branch.
    if (std::strcmp(simulation, "light") == 0) {
      EffectLightItem& item = lights_.emplace_back();
      item.light = Ref<LightPointOnVehicle>(new LightPointOnVehicle(nullptr, Vector3()));
      if (const ParamEntryPtr lightClass = destruction_effects::RootClassMember("CfgLights", entry.type.CStr())) {
        LoadLightColors(*item.light, variables, *lightClass);
      }
      // Kept relative to the object; Simulate puts it through the object's transform at every
      // step, so the light moves along with it.
      item.position = EffectPointPosition(model, entry.position.CStr(), offset);
      // An entry lifetime of 20 with a lifetime factor of 1.5 runs for 30.
      item.timeToLive = e * entry.lifeTime;
    } else if (std::strcmp(simulation, "particles") == 0) {
      const Vector3 p = EffectPointPosition(model, entry.position.CStr(), offset);
      // A newer engine's particle effect runs as an entity of its own, which
      // this server does not make: no item.
      ParticleSourceType* const sourceType = TheParticleSourceTypeBank().FindOrNew({entry.type, 0});
      // Decided before the list grows, so no empty item is left behind. The skipped entry still
      // counts towards the limit.
      if (sourceType != nullptr && !sourceType->particleZrn.IsEmpty()) continue;
      EffectParticlesItem& item = particles_.emplace_back();
      item.source.Load(entry.type.CStr(), variables);
      item.source.AttachObject(object, p);
      item.timeToLive = e * entry.lifeTime;
    } else if (std::strcmp(simulation, "sound") == 0) {
      EffectSoundItem& item = sounds_.emplace_back();
      item.soundName = entry.type;
      item.sound = CurrentDynSoundObjects().Make(entry.type);
      item.timeToLive = e * entry.lifeTime;
    } else if (std::strcmp(simulation, "destroy") == 0) {
      // A missing class still gives an item, with delay and duration 0.
      const ParamEntryPtr pos = destruction_effects::RootClassMember("CfgDestructPos", entry.type.CStr());
      DestructPosItem& item = destructPos_.emplace_back();
      item.delay = destruction_effects::EvaluatedMember(pos, "timeBeforeHiding", variables);
      item.duration = destruction_effects::EvaluatedMember(pos, "hideDuration", variables);
      item.time = item.duration;
    } else if (std::strcmp(simulation, "ruin") == 0) {
      RuinItem& item = ruins_.emplace_back();
      item.model = entry.type;
    } else if (std::strcmp(simulation, "damageAround") == 0) {
      const ParamEntryPtr around = destruction_effects::RootClassMember("CfgDamageAround", entry.type.CStr());
      DamageAroundItem& item = damageAround_.emplace_back();
      item.radiusRatio = destruction_effects::EvaluatedMember(around, "radiusRatio", variables);
      item.indirectHit = destruction_effects::EvaluatedMember(around, "indirectHit", variables);
    } else {
      LstF("Unknown destruction effect %s for %s", simulation, object->GetDebugName());
    }
  }
  lights_.shrink_to_fit();
  particles_.shrink_to_fit();
  sounds_.shrink_to_fit();
  destructPos_.shrink_to_fit();
  ruins_.shrink_to_fit();
  damageAround_.shrink_to_fit();
}

// Pulls in only an explosion time more than 30 s past the given one: for 100, a time of 140
// becomes 100 while 120 stands. Explode still tests the clock, so the blast may come in a later
// Simulate.
void DestructionEffects::ExplodeAt(Time when) {
  if (explosionTime_ > when.AddSeconds(30.0f)) explosionTime_ = when;
  Explode();
}

// Simulate drops the light of an item that has run out, hence the null test.
void DestructionEffects::RegisterLights() {
  for (EffectLightItem& item : lights_) {
    if (item.light == nullptr) continue;
    TheSceneLights().AddLight(*item.light);
    TheSceneLights().AddLightSecondary(*item.light);
  }
}

// Happens once. The flag stays set even when the explosion type is missing or the blast is too
// weak, so there is no second try.
void DestructionEffects::Explode() {
  if (exploded_ || GlobalGameTime < explosionTime_) return;
  RegisterLights();
  exploded_ = true;
  FuelExplosion();
}

void DestructionEffects::FuelExplosion() {
  const Ref<ObjectType> ammo = TheAmmoValues().FindType("FuelExplosion");
  if (ammo == nullptr) {
    ErrF("No explosion type");
    return;
  }
  // The blast is centred on this entity's own position, which Simulate moves to the object before
  // calling Explode.
  HitInfo hit(Cartridge{0.0f, ammo}, GetVisualState().Position(), Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3());
  Object* const object = object_.Get();
  if (object != nullptr) {
    const float r1 = GlobalRandomGenerator().RandomFloat();
    const float r2 = GlobalRandomGenerator().RandomFloat();
    // The sum is not halved: the factor reaches up to twice the maximum less the minimum.
    lastExplosionFactor_ = minExplosionFactor_ + (maxExplosionFactor_ - minExplosionFactor_) * (r1 + r2);
    const float strength = destruction_effects::SecondaryExplosionOf(*object) * lastExplosionFactor_;
    // Keeps the ratio of indirect to direct damage: hit 100 with indirect 40 and a strength of 50
    // gives 20. It has to run before hit.hit is overwritten, and a zero hit is kept out of the
    // division.
    hit.indirectHit = hit.hit != 0.0f ? hit.indirectHit * strength / hit.hit : 0.0f;
    hit.hit = strength;
  }
  lastExplosionHit_ = hit.hit;
  // A strength of exactly 50 does nothing, and the negated test turns NaN away as well. The
  // strength is recorded above first, so a copy that is not local knows it too but applies no
  // damage.
  if (!(hit.hit > 50.0f) || !IsLocal()) return;
  ++fuelExplosionsApplied_;
  Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return;
  landscape->ExplosionDamage(owner_.Get(), Vector3(), object, Vector3(), hit, nullptr, -1, 1.0f, 0.3f, 0.0f);
}

// Needs the sea above both the object's centre of mass and the ground there. With the sea at 0 and
// the centre at -2, ground at -10 means underwater, while ground at 5 does not.
bool DestructionEffects::Underwater(const Object& object) const {
  const Vector3 centre = object.GetCenterOfMass(object.GetVisualState());
  const ObjectLandscape& landscape = CurrentObjectLandscape();
  const float sea = landscape.SeaLevel();
  return sea > centre.y && sea > landscape.SurfaceY(centre.x, centre.z);
}

// Only lights, particles and sounds keep the entity alive. With none of them it is deleted in the
// same Simulate that explodes.
bool DestructionEffects::AnyItemRunning() const {
  for (const EffectLightItem& item : lights_) {
    if (item.timeToLive > 0.0f) return true;
  }
  for (const EffectParticlesItem& item : particles_) {
    if (item.timeToLive > 0.0f) return true;
  }
  for (const EffectSoundItem& item : sounds_) {
    if (item.timeToLive > 0.0f) return true;
  }
  return false;
}

// Reports once per entity, although Simulate asks at every step.
void DestructionEffects::CheckRuins() {
  if (ruins_.empty() || ruinsReported_) return;
  ruinsReported_ = true;
  ErrF("Ruins no longer supported in Vorn");
}

void DestructionEffects::RemoveRuins() {
  for (RuinItem& item : ruins_) {
    Object* const ruin = item.ruinObject.Get();
    if (ruin == nullptr) continue;
    if (ruin->IsKindOf(NetworkObjectKind::Entity)) static_cast<Entity*>(ruin)->SetDelete();
    item.ruinObject = ObjectLink();
  }
}

// The steps depend on their order: the move gives the blast its place, and the return before the
// item loops keeps lifetimes whole until the explosion. The step that explodes already takes its
// deltaT off them.
void DestructionEffects::Simulate(float deltaT, int32_t listIndex) {
  Object* const object = object_.Get();
  if (object == nullptr) {
    SetDelete();
    return;
  }
  {
    const ProfilerScope scope("dsefS", "DestructionEffects::Simulate");
    Move(object->GetVisualState().Transform());
  }
  Explode();
  const bool underwater = Underwater(*object);
  if (!exploded_) return;
  const Matrix4 transform = object->GetTransform();
  for (EffectLightItem& item : lights_) {
    // Water ends an item for good unless it is marked to run there; coming up again does not
    // restore its time.
    item.timeToLive = underwater && !item.doUnderWater ? 0.0f : item.timeToLive - deltaT;
    if (!(item.timeToLive > 0.0f)) {
      item.light = nullptr;
    } else if (item.light != nullptr) {
      item.light->Frame().SetPosition(transform.TransformPoint(item.position));
    }
  }
  for (EffectParticlesItem& item : particles_) {
    item.timeToLive = underwater && !item.doUnderWater ? 0.0f : item.timeToLive - deltaT;
    if (item.timeToLive > 0.0f) item.source.Simulate(this, deltaT);
  }
  Entity* const carrier = object->IsKindOf(NetworkObjectKind::Entity) ? static_cast<Entity*>(object) : nullptr;
  // Unlike the two loops above, this tests the time before subtracting: with 0.05 left and a step
  // of 0.1 the sound is still simulated once. It needs an entity to carry it; on any other object
  // its time just runs down.
  for (EffectSoundItem& item : sounds_) {
    if (underwater && !item.doUnderWater) item.timeToLive = 0.0f;
    if (item.timeToLive > 0.0f) {
      item.timeToLive -= deltaT;
      if (item.sound != nullptr && carrier != nullptr) item.sound->Simulate(*carrier, deltaT, listIndex);
    } else {
      item.sound = nullptr;
    }
  }
  CheckRuins();
  // Ends once nothing has time left, so that its lights and sounds run out
  // first.
  if (!AnyItemRunning()) SetDelete();
}

// Sets the flag directly instead of calling Explode, so no lights are registered, no damage is
// done and no later call can set off the blast.
void DestructionEffects::Finish() {
  exploded_ = true;
  for (EffectLightItem& item : lights_) item.timeToLive = 0.0f;
  for (EffectParticlesItem& item : particles_) item.timeToLive = 0.0f;
  for (EffectSoundItem& item : sounds_) item.timeToLive = 0.0f;
  damageAround_.clear();
  for (DestructPosItem& item : destructPos_) {
    item.delay = 0.0f;
    item.time = 0.0f;
  }
  CheckRuins();
  SetDelete();
}

// The base class goes first, and the first error ends the whole call, so a failed load can leave
// the entity partly filled.
LSError DestructionEffects::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  if (const LSError error = archive.SerializeFloat("minExplosionFactor", minExplosionFactor_, 1); error != LSOK) {
    return error;
  }
  if (const LSError error = archive.SerializeFloat("maxExplosionFactor", maxExplosionFactor_, 1); error != LSOK) {
    return error;
  }
  if (const LSError error = archive.SerializeTime("explosionTime", explosionTime_, 1); error != LSOK) return error;
  if (const LSError error = archive.SerializeBool("exploded", exploded_, 1); error != LSOK) return error;
  if (const LSError error = SerializeLink(archive, "object", object_); error != LSOK) return error;
  if (const LSError error = SerializeLink(archive, "owner", owner_); error != LSOK) return error;
  if (const LSError error = SerializeEffectItems(archive, "particleSources", particles_); error != LSOK) return error;
  if (const LSError error = SerializeEffectItems(archive, "sounds", sounds_); error != LSOK) return error;
  if (const LSError error = SerializeEffectItems(archive, "destructPos", destructPos_); error != LSOK) return error;
  // A loaded exploded_ makes Explode return at once, so lights of an effect that had already
  // exploded must be registered here. Testing for the second pass keeps that to one of the load's
  // passes.
  if (archive.IsLoading() && archive.GetPass() == 2 && exploded_) RegisterLights();
  return LSOK;
}

EntityType* DestructionEffectsType() { return GVehicleTypeBank().New("#destructioneffects"); }

// The key has no leading '#', unlike the type's name in the bank.
void RegisterDestructionEffectsCreation() {
  InternalCreationRows().Register("destructioneffects", destruction_effects::MakeDestructionEffects);
  PlainCreationRows().Register("destructioneffects", destruction_effects::MakeDestructionEffects);
}

// Null both when the object has no effect entity and when that entity is of another class. The
// caller does not own the result.
IExplosion* FindDestructionExplosion(Object& object) {
  return dynamic_cast<DestructionEffects*>(object.EffectEntity());
}
