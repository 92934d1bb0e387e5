#pragma once
// The live form of an effects class on one object (an explosion's, a
// crater's): each light, particle source and sound of the class runs for
// its lifetime scaled by the effect's strength, the lights move with the
// object, and the class's AI noise is heard once. The three item records
// are shared with the destruction effects.

#include <cstdint>
#include <memory>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "config/serialize_class.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "effects/particles/particle_source_base.h"
#include "entities/ai_noise.h"
#include "entities/dyn_sound_source.h"
#include "entities/lights/light_point_visible.h"
#include "objects/object_link.h"

class EffectVariables;
class LODShape;
class Object;
class ParamArchive;

// The model-space position of the memory point of that name; the fallback
// (else the centre of mass) for an empty name; the centre of mass when the
// model has no memory level or not that point; zero without a model.
Vector3 EffectPointPosition(LODShape* model, const char* pointName, const Vector3* fallback);

struct EffectLightItem {
  bool doUnderWater = false;
  Ref<LightPointOnVehicle> light;
  // Model space of the object.
  Vector3 position;
  float timeToLive = 0.0f;
};

struct EffectParticlesItem {
  bool doUnderWater = false;
  CParticleSourceBase source;
  float timeToLive = 0.0f;

  // "doUnderWater", the source record's entries, "effectTTL".
  LSError Serialize(ParamArchive& archive);
};

struct EffectSoundItem {
  bool doUnderWater = false;
  std::unique_ptr<DynSoundObject> sound;
  // The dynamic sound's name, kept where no sound engine makes the sound
  // so that a save still names it.
  RString soundName;
  float timeToLive = 0.0f;

  // "doUnderWater", "sound" (the name; a first-pass load makes the sound
  // again), "effectTTL".
  LSError Serialize(ParamArchive& archive);
};

class EffectsSource : public SerializeClass {
 public:
  // Variables 0 to 4 (intensity, interval, fire intensity, fire interval,
  // lifetime) are set to each entry's values times the scales before the
  // entry's classes are evaluated. No object: nothing is built.
  void Init(const RString& name, Object* object, EffectVariables& variables, float intensityScale,
            float intervalScale, float fireIntensityScale, float fireIntervalScale, float lifeTimeScale);
  // One step; true once nothing has time left (or the object is gone).
  bool Simulate(float deltaT, int32_t level);
  // "entity", "particleSources", "sounds"; lights are not saved, and the
  // ones held are registered with the scene again in a load's second pass.
  LSError Serialize(ParamArchive& archive) override;

  Object* GetObject() const { return entity_.Get(); }
  const std::vector<EffectLightItem>& LightItems() const { return lights_; }
  const std::vector<EffectParticlesItem>& ParticleItems() const { return particles_; }
  const std::vector<EffectSoundItem>& SoundItems() const { return sounds_; }
  bool NoiseDone() const { return noiseDone_; }

 private:
  void PropagateNoise(Object& object);

  ObjectLink entity_;
  std::vector<EffectLightItem> lights_;
  std::vector<EffectParticlesItem> particles_;
  std::vector<EffectSoundItem> sounds_;
  AINoiseParams noise_;
  bool noiseDone_ = false;
};
