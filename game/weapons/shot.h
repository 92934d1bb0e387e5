#pragma once
// The projectile base: every bullet, shell and spread shot is a Shot, an
// entity of the ammunition type that remembers who fired it, how long it
// may still fly and the seed its hits carry. A shot travels to the other
// machines only in its creation message (49); they fly their own copy,
// which is not local and deals nothing.

#include <cstdint>
#include <memory>

#include "core/math/vector3.h"
#include "entities/entity.h"
#include "objects/object_link.h"

class AmmoType;
class EntityAIFull;
class NetworkMessageContext;
class NetworkMessageFormat;
class ParamArchive;
class PlayingSound;

// The caps on live projectiles: a shot beyond either is not made.
inline constexpr int32_t kMaxShotsPerShooter = 256;
inline constexpr int32_t kMaxShotsInWorld = 20000;
// The life a shot's archive and creation message take when none is given.
inline constexpr float kDefaultShotTimeToLive = 10.0f;

class Shot : public Entity {
 public:
  Shot(EntityAIFull* shooter, const AmmoType& ammo);
  ~Shot() override;

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Shot || Entity::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Shot); }

  const AmmoType& Ammo() const { return *ammo_; }
  Object* Parent() const { return parent_.Get(); }
  // The shooter as the census counted it; only compared, never followed.
  const void* CountedShooter() const { return countedShooter_; }
  float GetTimeToLive() const { return timeToLive_; }
  void SetTimeToLive(float seconds) { timeToLive_ = seconds; }
  uint32_t Seed() const { return seed_; }
  // The microsecond timer's low 32 bits: even for every shot, odd for
  // spread shots.
  virtual void AssignSeed();
  void SetSeed(uint32_t seed) { seed_ = seed; }
  virtual bool IsIneffective() const { return false; }

  // Projectiles are simulated wherever they are.
  bool IsInActiveArea(int32_t) override { return true; }
  // Line and collision queries never meet a flying projectile; nor is it
  // filed in the Landscape's object grid, where every line query of every
  // other shot would walk past it.
  void Move(const Matrix4& transform) override { SetTransform(transform); }
  bool IsCollidable() const override { return false; }
  bool TestsView() const override { return false; }
  bool TestsFire() const override { return false; }
  // The flying sound, through the sound scene (silent on the server).
  void Sound(bool cameraEntity, float deltaT) override;
  // Whether a renderer draws the shot for a camera moving at the speed:
  // with a model and within 400 m/s of the camera's speed. The server
  // draws nothing and never asks.
  virtual bool IsDrawn(const Vector3& cameraSpeed) const;
  static constexpr float kDrawnSpeedSquared = 160000.0f;

  // Creation 49 and no update of its own; the other classes as an entity.
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  // Creation (-1): 49's items; the update class (0): the entity's.
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  LSError Serialize(ParamArchive& archive) override;

  // The view time of the shooter's screen the shot was aimed in (server
  // milliseconds); the hit pass tests characters and vehicles where they
  // stood then. 0: the present.
  int64_t ViewTimeMs() const { return viewTimeMs_; }
  void SetViewTimeMs(int64_t ms) { viewTimeMs_ = ms; }

 protected:
  // Ends a shot whose state is no longer a number: one line naming the
  // ammunition, then deleted. True when it was ended.
  bool EndIfNotFinite();
  void EndAsNotFinite();
  // The flying sound ends (a burning flare plays its own instead).
  void StopFlyingSound();
  // The flight's own setters: a shot's orientation stays as it was fired,
  // so neither needs the inverse of its transform worked out again.
  void SetFlightPosition(const Vector3& position) { CurrentState().SetPosition(position); }
  void SetFlightVelocity(const Vector3& velocity) {
    const Matrix3& axes = CurrentState().Orientation();
    CurrentState().SpeedRef() = velocity;
    CurrentState().SetModelSpeed(
        Vector3(velocity.Dot(axes.Aside()), velocity.Dot(axes.Up()), velocity.Dot(axes.Direction())));
  }

  float timeToLive_ = kDefaultShotTimeToLive;

 private:
  // The entity's type holds the ammunition alive.
  const AmmoType* ammo_;
  std::unique_ptr<PlayingSound> flySound_;
  ObjectLink parent_;
  const void* countedShooter_ = nullptr;
  uint32_t seed_ = 0;
  int64_t viewTimeMs_ = 0;
};

// How many shots live, in all and of one shooter (main thread only).
int32_t LiveShotCount();
int32_t LiveShotCountOf(const void* shooter);

// Who and what caused a hit, for the object damage code.
struct HitSource {
  const AmmoType* ammo = nullptr;
  EntityAIFull* owner = nullptr;
  Vector3 position;
  bool counts = false;
  bool fromShot = false;
  Vector3 direction;

  // With a shot: its ammunition, whether it is local and against its
  // heading. Without: a collision of the object, which counts when there
  // is no owner or a local one.
  HitSource(const Shot* shot, EntityAIFull* owner, const Object& object, const Vector3& vector);
};

class ShotBullet;
class ShotSpread;
// The shot as a bullet (spread shots included) or a spread shot; null
// for anything else.
ShotBullet* CastToShotBullet(Object* object);
ShotSpread* CastToShotSpread(Object* object);
