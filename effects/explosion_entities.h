#pragma once
// Two small effect entities: the visible and audible side of a blast (an
// effects source scaled by the blast's intensity, deleted once it has run
// out), and the collapse of a destroyed object, which raises the object's
// destruction phase along a fixed curve and updates the navigation mesh
// around it when complete.

#include <cstdint>

#include "core/strings/rstring.h"
#include "effects/effects_source.h"
#include "entities/entity.h"
#include "objects/object_link.h"

// The effects source's five factors for a blast of intensity I: 0.6 I,
// max(0.03 x 0.6 I, 0.001 min(I, 0.1)), 0.3 I, 0.03 x 0.3 I and I, each
// worked out in double precision.
struct ExplosionFactors {
  float intensity = 0.0f;
  float interval = 0.0f;
  float fireIntensity = 0.0f;
  float fireInterval = 0.0f;
  float lifeTime = 0.0f;

  static ExplosionFactors ForIntensity(float intensity);
};

class Explosion final : public Entity {
 public:
  // Of the "#explosion" type, stepped every 0.2 s; an empty class name
  // gives no effects.
  Explosion(EntityType* type, const RString& effectsClass, float intensity);

  // The effects of the class at that intensity, from now on; an empty name
  // gives none.
  void StartEffects(const RString& effectsClass, float intensity);

  // At a level above 2 the explosion goes at once, its effects not run.
  void Simulate(float deltaT, int32_t level) override;
  // The entity, then its effects as "effects".
  LSError Serialize(ParamArchive& archive) override;
  // Always stepped: its effects run out wherever it is.
  bool IsInActiveArea(int32_t listIndex) override { return true; }
  size_t MemorySize() const override { return sizeof(Explosion); }

  const EffectsSource& Effects() const { return effects_; }

 private:
  EffectsSource effects_;
};

class ObjectDestructed final : public Entity {
 public:
  // The factory form: nothing to collapse, progress 0.5 per second.
  explicit ObjectDestructed(EntityType* type);

  // The object collapses over that many seconds. A time that is not a
  // positive finite number completes the collapse in the first step: the
  // rate is never negative or undefined.
  void SetCollapse(Object* object, float collapseTime);

  void Simulate(float deltaT, int32_t level) override;
  // The entity, then "destroy", "anim" and "destSpeed".
  LSError Serialize(ParamArchive& archive) override;
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  size_t MemorySize() const override { return sizeof(ObjectDestructed); }

  Object* Collapsing() const { return destroy_.Get(); }
  float Anim() const { return anim_; }
  float DestSpeed() const { return destSpeed_; }
  float Radius() const { return radius_; }

 private:
  ObjectLink destroy_;
  float anim_ = 0.0f;
  float destSpeed_ = 0.5f;
  float radius_ = 0.0f;
};

// The phase of a collapse at that progress: 0.8 anim^2 + 0.19999999 anim.
float CollapsePhase(float anim);
// The rate of a collapse of that many seconds (see SetCollapse).
float CollapseSpeed(float collapseTime);

EntityType* ExplosionType();
EntityType* ObjectDestructedType();
// Enters "explosion", "objectdestructed", "smoke", "crater" and
// "crateronvehicle" in the creation rows.
void RegisterExplosionEntitiesCreation();
