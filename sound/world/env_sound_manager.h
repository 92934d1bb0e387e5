#pragma once
// The ambient sound of the world around the listener (rain, wind, insects,
// birds, the sea and random one-shots), driven by fourteen environment
// values at the listener each frame. A world's "EnvSounds" class gives
// either sound sets ("soundSetEnvironment") whose shaders read the values,
// or, in the older form, environment classes each with a looped sound, a
// volume expression and random sounds; map objects near the listener add
// the sounds of their models' emitter points.
//
// Shots within 500 m hush the shooting value, which recovers over 30 s.
// The step runs only where sound is simulated; the dedicated server makes
// and configures the manager but opens nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "config/readers/sound_pars.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/time.h"
#include "exprscript/simple_expression.h"
#include "sound/definitions/abstract_wave.h"
#include "sound/definitions/sound_object.h"
#include "sound/definitions/sound_params.h"
#include "sound/world/env_spatial_sound_manager.h"
#include "world/world_sounds.h"

class ParamEntry;

class WorldEnvSounds final : public EnvSoundManager {
 public:
  static constexpr int32_t kValueCount = 14;
  // "rain", "night", "meadow", "trees", "hills", "houses", "windy",
  // "deadBody", "sea", "forest", "altitudeGround", "altitudeSea",
  // "daytime", "shooting".
  static const char* const kVariableNames[kValueCount];
  static constexpr float kShootingRecovery = 30.0f;

  // Null: a world without environment sounds.
  explicit WorldEnvSounds(const ParamEntry* envSounds);
  ~WorldEnvSounds() override;
  WorldEnvSounds(const WorldEnvSounds&) = delete;
  WorldEnvSounds& operator=(const WorldEnvSounds&) = delete;

  void Simulate(float deltaT, const Vector3& listener) override;
  void NotifyShot(const Vector3& position) override;
  void Reset() override;

  // The fourteen values at the position (the last the shooting value).
  static void ValuesAt(const Vector3& position, float (&values)[kValueCount]);

  int32_t ClassCount() const { return static_cast<int32_t>(classes_.size()); }
  int32_t SetCount() const { return sets_.Size(); }
  // Program-wide: sound objects' expressions read it too.
  static float ShootingValue();
  float ShootingTimer() const { return shootingTimer_; }
  // The looped wave of the class or set, null when silent.
  AbstractWave* LoopWave(int32_t index) const;
  const EnvSpatialSoundManager& Spatial() const { return *spatial_; }

 private:
  struct RandomSound {
    SoundPars pars;
    float probability = 0.0f;
    float delayMin = 1.0f;
    float delayMid = 1.0f;
    float delayMax = 1.0f;
  };
  struct Class {
    SoundPars sound;
    SimpleExpressionCode volume;
    std::vector<RandomSound> random;
  };
  struct Entry {
    Ref<AbstractWave> loop;
    Ref<Sound::SoundObject> object;
    Time nextRandom{0};
    // The loop is unloaded before it is let go of.
    void Release();
  };

  static bool ReadClass(const ParamEntry& entry, Class& read);
  void StepSets(float deltaT, const float (&values)[kValueCount]);
  void StepClasses(const float (&values)[kValueCount], float altitudeFactor, float obstruction,
                   float occlusion);
  void PlayRandom(const Class& environment, Entry& entry, float volume, const Vector3& listener,
                  float obstruction, float occlusion) const;

  SoundSetList sets_;
  std::vector<Class> classes_;
  std::vector<Entry> entries_;
  float shootingTimer_ = kShootingRecovery;
  // The map objects' own sounds, of the class's "CfgEnvSpatialSounds".
  std::unique_ptr<EnvSpatialSoundManager> spatial_;
};
