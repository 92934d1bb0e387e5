/*
 * Turns a compiled effects class into running lights, particle sources and sounds on one object,
 * then counts them down. Init fetches the class from the type bank, loads its entries with the
 * caller's variables, and stores a remaining time beside each item. Simulate takes the step off
 * those times, drives the items that have time left, sends the class's noise once and reports when
 * the effect is over. The object is held through a link, so it can vanish between steps, and
 * Simulate then reports the end.
 */
#include "effects/effects_source.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/profiler/profiler.h"
#include "core/time.h"
#include "effects/effect_item_archive.h"
#include "effects/effects_source_type.h"
#include "effects/particles/particle_source_type.h"
#include "entities/effect_variables.h"
#include "entities/entity.h"
#include "entities/lights/light_colors.h"
#include "entities/lights/scene_lights.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"

namespace effects_source {
namespace {

// Both intensities come from the entry's intensity and both intervals from its interval; only the
// scales differ. With intensity 2, a = 0.5 and c = 3, the intensity becomes 1 and the fire
// intensity 6.
void SetEntryVariables(EffectVariables& variables, const EffectsSourceEntry& entry, float a, float b, float c,
                       float d, float e) {
  variables.SetDestructionValues(entry.intensity * a, entry.interval * b, entry.intensity * c, entry.interval * d,
                                 entry.lifeTime * e);
}

// The marker is compared exactly, which works because the type reader copies it unchanged into the
// entry. A marked entry is looked up on this object's own shape, so one cached type can give
// different points on different models.
Vector3 EntryModelPosition(const EffectsSourceEntry& entry, Object& object) {
  const Vector3& p = entry.position;
  if (p.x == kEffectMemoryPointMarker.x && p.y == kEffectMemoryPointMarker.y && p.z == kEffectMemoryPointMarker.z) {
    return EffectPointPosition(object.GetShape(), entry.positionName.CStr(), nullptr);
  }
  return p;
}

// The source id the noise system files an effect's noise under.
int64_t NoiseSourceId(const Object& object) {
  // Clearing the top bit before the cast keeps the value non-negative, so the result is -1 or
  // more: id 5 gives 4 and id 0 gives -1.
  const uint64_t id = static_cast<uint64_t>(object.GetObjectIdValue()) & ~(uint64_t{1} << 63);
  return static_cast<int64_t>(id) - 1;
}

}  // namespace
}  // namespace effects_source

Vector3 EffectPointPosition(LODShape* model, const char* pointName, const Vector3* fallback) {
  if (model == nullptr) return Vector3();
  if (pointName == nullptr || pointName[0] == '\0') return fallback != nullptr ? *fallback : model->centerOfMass;
  if (model->memoryLevel < 0) return model->centerOfMass;
  Vector3 at;
  return model->FindNamedPoint(model->memoryLevel, pointName, nullptr, at) ? at : model->centerOfMass;
}

LSError EffectParticlesItem::Serialize(ParamArchive& archive) {
  if (const LSError error = archive.SerializeBool("doUnderWater", doUnderWater, 1); error != LSOK) return error;
  if (const LSError error = source.Serialize(archive); error != LSOK) return error;
  return archive.SerializeFloat("effectTTL", timeToLive, 1);
}

LSError EffectSoundItem::Serialize(ParamArchive& archive) {
  if (const LSError error = archive.SerializeBool("doUnderWater", doUnderWater, 1); error != LSOK) return error;
  // A copy is serialized so that soundName changes just in the first loading pass, together with
  // the sound made from it.
  RString name = soundName;
  if (const LSError error = archive.SerializeString("sound", name, 1); error != LSOK) return error;
  if (archive.IsLoading() && archive.GetPass() == 1) {
    soundName = name;
    sound = name.IsEmpty() ? nullptr : CurrentDynSoundObjects().Make(name);
  }
  return archive.SerializeFloat("effectTTL", timeToLive, 1);
}

// The variables are one shared record, overwritten for each light and particle entry, so they must
// be set before that entry's classes are loaded. The caller is left with the values of the last
// such entry. Calling again replaces the earlier items.
void EffectsSource::Init(const RString& name, Object* object, EffectVariables& variables, float a, float b,
                         float c, float d, float e) {
  if (object == nullptr) return;
  entity_ = ObjectLink(object);
  const ProfilerScope typeScope("fxScN", "EffectsSource::Init");
  const Ref<EffectsSourceType> type = EffectsSourceTypeBank::FindOrNew(name);
  const ProfilerScope loadScope("fxScL", "EffectsSource::Init");
  Entity* const vehicle = dynamic_cast<Entity*>(object);
  const ParamEntryPtr lightClasses = GlobalConfig().FindEntry("CfgLights");

  lights_.clear();
  lights_.resize(type->Lights().size());
  for (size_t i = 0; i < lights_.size(); ++i) {
    const EffectsSourceEntry& entry = type->Lights()[i];
    EffectLightItem& item = lights_[i];
    effects_source::SetEntryVariables(variables, entry, a, b, c, d, e);
    // The light is raised by 0.1 along the model's y axis, and Simulate reuses this raised
    // position when it moves the light.
    item.position = effects_source::EntryModelPosition(entry, *object) + Vector3(0.0f, 0.1f, 0.0f);
    item.light = Ref<LightPointOnVehicle>(new LightPointOnVehicle(vehicle, item.position));
    if (lightClasses && lightClasses->IsClass()) {
      const ParamEntryPtr lightClass = lightClasses->GetEntry(entry.type.CStr());
      if (lightClass && lightClass->IsClass() && !lightClass->IsError()) LoadLightColors(*item.light, variables, *lightClass);
    }
    // An entry lifetime of 4 with e = 0.5 leaves 2 to run.
    item.timeToLive = e * entry.lifeTime;
    item.light->SetDayLight(true);
    TheSceneLights().AddLight(*item.light);
    TheSceneLights().AddLightSecondary(*item.light);
  }

  particles_.clear();
  particles_.resize(type->Particles().size());
  for (size_t i = 0; i < particles_.size(); ++i) {
    const EffectsSourceEntry& entry = type->Particles()[i];
    EffectParticlesItem& item = particles_[i];
    effects_source::SetEntryVariables(variables, entry, a, b, c, d, e);
    const Vector3 p = effects_source::EntryModelPosition(entry, *object);
    // A newer engine's particle effect ("particleZrn") runs as an entity of
    // its own, which this server does not make: the item stays empty.
    ParticleSourceType* const sourceType =
        TheParticleSourceTypeBank().FindOrNew({entry.type, variables.Kind()});
    // timeToLive stays 0 here, so Simulate passes over the item and it does not hold the effect
    // open.
    if (sourceType != nullptr && !sourceType->particleZrn.IsEmpty()) continue;
    item.source.Load(entry.type.CStr(), variables);
    item.source.AttachObject(object, p);
    item.timeToLive = e * entry.lifeTime;
  }

  sounds_.clear();
  sounds_.resize(type->Sounds().size());
  for (size_t i = 0; i < sounds_.size(); ++i) {
    const EffectsSourceSoundEntry& entry = type->Sounds()[i];
    EffectSoundItem& item = sounds_[i];
    item.soundName = entry.type;
    item.sound = CurrentDynSoundObjects().Make(entry.type);
    item.timeToLive = e * entry.lifeTime;
  }

  // Without a noise the flag starts out true, so Simulate has nothing to send.
  noise_ = type->Noise();
  noiseDone_ = !type->HasNoise();
}

bool EffectsSource::Simulate(float deltaT, int32_t level) {
  Object* const object = entity_.Get();
  if (object == nullptr) return true;
  bool done = true;
  const Matrix4 transform = object->GetTransform();
  for (EffectLightItem& item : lights_) {
    item.timeToLive -= deltaT;
    // The negated comparison makes a NaN time count as over too. A step that uses up the time
    // exactly ends the light: 0.5 left less a step of 0.5 is 0.
    if (!(item.timeToLive > 0.0f)) {
      item.light = nullptr;
      continue;
    }
    if (item.light == nullptr) continue;
    item.light->Frame().SetPosition(transform.TransformPoint(item.position));
    done = false;
  }
  for (EffectParticlesItem& item : particles_) {
    item.timeToLive -= deltaT;
    if (!(item.timeToLive > 0.0f)) continue;
    item.source.Simulate(object, deltaT);
    done = false;
  }
  // Sounds need an Entity to play from. On another kind of object their times still run down, but
  // they neither play nor keep the effect going.
  Entity* const carrier = sounds_.empty() ? nullptr : dynamic_cast<Entity*>(object);
  for (EffectSoundItem& item : sounds_) {
    item.timeToLive -= deltaT;
    if (!(item.timeToLive > 0.0f)) {
      item.sound = nullptr;
      continue;
    }
    if (item.sound == nullptr || carrier == nullptr) continue;
    item.sound->Simulate(*carrier, deltaT, level);
    done = false;
  }
  // This does not depend on the countdowns above, so a class whose items have no lifetime is still
  // heard at its first step.
  if (!noiseDone_) PropagateNoise(*object);
  return done;
}

void EffectsSource::PropagateNoise(Object& object) {
  AINoiseRecord noise;
  noise.position = object.GetTransform().position;
  noise.sourceId = effects_source::NoiseSourceId(object);
  noise.value = -1;
  noise.timeMs = GlobalGameTime.Milliseconds();
  noise.strength = noise_.strength;
  noise.params = noise_;
  TheAINoiseSink().Propagate(noise, nullptr, 1.0f);
  noiseDone_ = true;
}

LSError EffectsSource::Serialize(ParamArchive& archive) {
  if (const LSError error = SerializeLink(archive, "entity", entity_); error != LSOK) return error;
  if (const LSError error = SerializeEffectItems(archive, "particleSources", particles_); error != LSOK) return error;
  if (const LSError error = SerializeEffectItems(archive, "sounds", sounds_); error != LSOK) return error;
  if (archive.IsLoading() && archive.GetPass() == 2) {
    for (EffectLightItem& item : lights_) {
      if (item.light == nullptr) continue;
      TheSceneLights().AddLight(*item.light);
      TheSceneLights().AddLightSecondary(*item.light);
    }
  }
  return LSOK;
}
