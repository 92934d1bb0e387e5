#pragma once
// The entity of a burning wreck: a smoke column rising from it and a fuel
// explosion that goes off once at its scheduled time, with two bursts of
// fire, a two-second flash, the engine-hit sound, a long burn anew and
// damage to what is around it. The form on a vehicle follows a point of
// the vehicle and takes its explosion's strength from it.

#include <cstdint>
#include <memory>

#include "core/time.h"
#include "effects/smoke/cloudlet_source.h"
#include "effects/smoke/smoke_source.h"
#include "entities/attached_on_vehicle.h"
#include "entities/entity.h"
#include "objects/explosion.h"
#include "objects/sound_scene.h"

class SmokeSourceVehicle : public Entity, public IExplosion {
 public:
  // The column of the class at the size (its density too); the owner is
  // who caused the fire, the shooter of the explosion's damage.
  SmokeSourceVehicle(const ParamEntryPtr& cls, float size, Object* owner)
      : SmokeSourceVehicle(cls, size, size, owner) {}
  // A column whose density differs from its size.
  SmokeSourceVehicle(const ParamEntryPtr& cls, float density, float size, Object* owner);
  ~SmokeSourceVehicle() override;

  // An earlier time moves the explosion only by more than 30 seconds.
  void ExplodeAt(Time when) override;
  // Once, when its time has come.
  void Explode();
  // The explosion, the column, the fire bursts and the flash; deleted
  // once it has exploded and both the bursts and the column are over.
  void Simulate(float deltaT, int32_t level) override;
  LSError Serialize(ParamArchive& archive) override;
  bool IsInActiveArea(int32_t) override { return true; }
  size_t MemorySize() const override { return sizeof(SmokeSourceVehicle); }
  // The vehicle the explosion's strength comes from; none here.
  virtual Entity* BurningVehicle() const { return nullptr; }

  SmokeSource& Column() { return smoke_; }
  const WeaponCloudsSource& Fire() const { return fire_; }
  const WeaponCloudsSource& DarkFire() const { return darkFire_; }
  const LightPoint* Flash() const { return light_.Get(); }
  float FlashTime() const { return lightTime_; }
  bool Exploded() const { return exploded_; }
  Time ExplosionTime() const { return explosionTime_; }
  // The hit of the last explosion (0 before one).
  float LastExplosionHit() const { return lastHit_; }
  // Explosions handed to the landscape's damage.
  int32_t DamageApplied() const { return damageApplied_; }
  int32_t SoundsPlayed() const { return soundsPlayed_; }

 private:
  void BurnAnew(float hit);
  void PlayEngineHit();
  void SimulateFlash(float deltaT, int32_t level);

  SmokeSource smoke_;
  Ref<LightPoint> light_;
  float lightTime_ = 0.0f;
  ObjectLink owner_;
  WeaponCloudsSource fire_;
  WeaponCloudsSource darkFire_;
  float minExplosionFactor_ = 0.5f;
  float maxExplosionFactor_ = 0.75f;
  Time explosionTime_{Time::kMax};
  bool exploded_ = false;
  float lastHit_ = 0.0f;
  int32_t damageApplied_ = 0;
  int32_t soundsPlayed_ = 0;
  std::unique_ptr<PlayingSound> sound_;
};

class SmokeSourceOnVehicle final : public SmokeSourceVehicle, public AttachedOnVehicle {
 public:
  // On the vehicle's model-space point, facing along its z axis.
  SmokeSourceOnVehicle(const ParamEntryPtr& cls, float density, float size, Object* owner, Entity* vehicle,
                       const Vector3& position);

  Entity* BurningVehicle() const override { return Vehicle(); }
  // At the vehicle's point, along its direction with its up axis; a
  // vehicle gone leaves it where it is.
  void UpdatePosition(const Matrix4& vehicleTransform) override;
  size_t MemorySize() const override { return sizeof(SmokeSourceOnVehicle); }
};

// The smoke of a destroyed vehicle's engine at its model-space point, from
// "DestructedEngineSmoke": a burn of 24 to 36 s after a fade-in of a fifth
// of that, a fade-out as long, a random dark tint; it joins the World.
// None without the class.
Ref<SmokeSourceOnVehicle> CreateDestructedEngineSmoke(Entity& vehicle, Object* killer, float density, float size,
                                                  const Vector3& modelPoint);

// The "#smokesource" type: internal, without model.
EntityType* SmokeSourceType();
// Enters "smokesource" in the creation rows: "DefaultSmoke", size 1, no
// owner.
void RegisterSmokeSourceCreation();
