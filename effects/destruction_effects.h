#pragma once
// The effects of a destroyed object's type ("DestructionEffects"): they
// follow the object, wait for their explosion time, then switch their
// lights on, run their particle sources and sounds and, where the effect
// is local (the server), let a fuel explosion damage the surroundings with
// a strength drawn from the object's secondary-explosion value.

#include <cstdint>
#include <span>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "core/time.h"
#include "effects/effects_source.h"
#include "entities/entity.h"
#include "objects/destruction_entities.h"
#include "objects/explosion.h"
#include "objects/object_link.h"

struct DestructPosItem {
  bool doUnderWater = false;
  float delay = 0.0f;
  float duration = 0.0f;
  float time = 0.0f;

  // "doUnderWater", "delay", "duration", "time".
  LSError Serialize(ParamArchive& archive);
};

struct RuinItem {
  bool doUnderWater = false;
  RString model;
  ObjectLink ruinObject;
};

struct DamageAroundItem {
  bool doUnderWater = false;
  float radiusRatio = 0.0f;
  float indirectHit = 0.0f;
};

// The five factors a destruction scales its effects with.
struct DestructionFactors {
  float intensity = 0.0f;
  float interval = 0.0f;
  float fireIntensity = 0.0f;
  float fireInterval = 0.0f;
  float lifeTime = 0.0f;

  static DestructionFactors From(const DestructionParameters& parameters);
  bool IsFinite() const;
};

class DestructionEffects final : public Entity, public IExplosion {
 public:
  // An empty effect of the type ("#destructioneffects"): its items come
  // from Init or from a load.
  explicit DestructionEffects(EntityType* type);
  ~DestructionEffects() override;

  // The list's items on the object (none without one). `offset`, when
  // given, places entries that name no memory point.
  void Init(std::span<const DestructionEffectInfo> list, Object* owner, Object* object,
            const DestructionFactors& factors, const Vector3* offset);

  // An earlier time moves the explosion only by more than 30 seconds.
  void ExplodeAt(Time when) override;
  // Once, when the explosion time has come.
  void Explode();
  // Ends the effect at once, without a fuel explosion.
  void Finish();
  // The ruin objects are deleted.
  void RemoveRuins();

  void Simulate(float deltaT, int32_t listIndex) override;
  LSError Serialize(ParamArchive& archive) override;
  // Creation 100 with the destroyed object, the owner and the factors; no
  // damage update.
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  size_t MemorySize() const override { return sizeof(DestructionEffects); }

  Object* DestroyedObject() const { return object_.Get(); }
  Object* Owner() const { return owner_.Get(); }
  const DestructionFactors& Factors() const { return factors_; }
  bool Exploded() const { return exploded_; }
  Time ExplosionTime() const { return explosionTime_; }
  float MinExplosionFactor() const { return minExplosionFactor_; }
  float MaxExplosionFactor() const { return maxExplosionFactor_; }
  // The last fuel explosion's strength factor and hit (0 before one).
  float LastExplosionFactor() const { return lastExplosionFactor_; }
  float LastExplosionHit() const { return lastExplosionHit_; }
  // Fuel explosions handed to the landscape's damage.
  int32_t FuelExplosionsApplied() const { return fuelExplosionsApplied_; }
  const std::vector<EffectLightItem>& LightItems() const { return lights_; }
  const std::vector<EffectParticlesItem>& ParticleItems() const { return particles_; }
  const std::vector<EffectSoundItem>& SoundItems() const { return sounds_; }
  const std::vector<DestructPosItem>& DestructPos() const { return destructPos_; }
  const std::vector<RuinItem>& Ruins() const { return ruins_; }
  const std::vector<DamageAroundItem>& DamageAround() const { return damageAround_; }

 private:
  void FuelExplosion();
  void CheckRuins();
  bool Underwater(const Object& object) const;
  // Whether a light, particle or sound item still has time left.
  bool AnyItemRunning() const;
  void RegisterLights();

  float minExplosionFactor_ = 0.5f;
  float maxExplosionFactor_ = 0.75f;
  Time explosionTime_{Time::kMax};
  bool exploded_ = false;
  ObjectLink object_;
  ObjectLink owner_;
  DestructionFactors factors_;
  std::vector<EffectLightItem> lights_;
  std::vector<EffectParticlesItem> particles_;
  std::vector<EffectSoundItem> sounds_;
  std::vector<DestructPosItem> destructPos_;
  std::vector<RuinItem> ruins_;
  std::vector<DamageAroundItem> damageAround_;
  float lastExplosionFactor_ = 0.0f;
  float lastExplosionHit_ = 0.0f;
  int32_t fuelExplosionsApplied_ = 0;
  bool ruinsReported_ = false;
};

// The "#destructioneffects" type: internal, without model, made once.
EntityType* DestructionEffectsType();
// Enters "destructioneffects" in the creation rows.
void RegisterDestructionEffectsCreation();
// The destruction effects an entity attached to the object offers, or null.
IExplosion* FindDestructionExplosion(Object& object);
