#pragma once
// What the Landscape's explosion damage and hit effects hand to the layers
// above: the network manager (the request forwarded to the server, the
// effects sent to clients), the entities' operations (impulses, blinding,
// the HitPart event, hit notification), the effect entities and sounds,
// the World's impact records. The layers install their own; until then the
// stand-in does nothing with what it is handed and says once per kind of
// thing that nothing is behind it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/hit_part.h"
#include "landscape/hit_info.h"

class Object;

// Every argument of one explosion, as the request to the server carries it.
struct ExplosionDamageRequest {
  Object* shooter = nullptr;
  Vector3 hitVector;
  Object* directHit = nullptr;
  Vector3 directHitComponentPosition;
  HitInfo hit;
  Object* hitEntity = nullptr;
  int32_t component = -1;
  float damageFactor = 1.0f;
  float effectsFactor = 0.3f;
  float extra = 0.0f;
};

// A hit point a fire component carries: its hit value and reference.
struct ComponentHitPoint {
  float hitValue = 0.0f;
  Ref<RefCount> reference;
};

// The effect variables handed to craters: the surface normal at 5, the
// projectile's velocity at 8 and the object hit's at 12.
using CraterVariables = std::array<float, 16>;

// A crater or a crater on a vehicle, as the effect entity is made.
struct CraterRecord {
  std::string type;  // "#crater" or "#crateronvehicle"
  std::string effects;
  CraterVariables variables{};
  float size = 0.0f;
  float lifetime = 0.0f;
  float scale = 0.0f;
  float alpha = 0.0f;
  Vector3 position;
  Matrix3 orientation;
  int64_t id = 0;
  Object* entity = nullptr;
};

// The item a hit leaves behind (an ammunition's decal class), as made.
struct HitDecalItem {
  Ref<Object> item;
  // Whether its model is marked to follow the flight (it points along the
  // projectile's velocity, else against it).
  bool followsFlight = false;
  // Whether its type allows a quantity, and whether it is a magazine.
  bool takesQuantity = false;
  bool magazine = false;
};

// A projectile's decal on a hit vehicle or person.
struct ProjectileDecalRecord {
  Object* entity = nullptr;
  std::string decalShape;
  Cartridge cartridge;
  float value = 0.0f;
  int32_t hitPoint = -1;
  Vector3 position;
  Vector3 direction;
  Vector3 secondDirection;
  int64_t id = 0;
  // A person carries the decal on itself.
  bool attachToPerson = false;
};

// The weights of an explosion sound's environments at its position.
struct ExplosionSoundEnvironment {
  float meadows = 0.0f;
  float forest = 0.0f;
  float houses = 0.0f;
  float trees = 0.0f;
  float sea = 0.0f;
};

class ExplosionWorld {
 public:
  virtual ~ExplosionWorld() = default;
  // Whether this process applies damage (the server).
  virtual bool IsAuthoritative() const;
  virtual void ForwardExplosionDamage(const ExplosionDamageRequest& request);
  // Whether the network component plays (its state 10).
  virtual bool IsPlaying() const;
  virtual void SendExplosionEffects(Object* shooter, Object* hitEntity, const HitInfo& hit, int32_t component,
                                    float damageFactor, float effectsFactor);

  virtual void AddImpulse(Object& entity, const Vector3& impulse, const Vector3& torque);
  virtual void Blind(Object& entity, float visibility, const HitInfo& hit, const Vector3& position);
  // Whether the entity listens to HitPart (event 19); the hit point of
  // its fire component (none: no record for it).
  virtual bool HasHitPartHandler(const Object& entity) const;
  virtual std::optional<ComponentHitPoint> HitPointOfComponent(const Object& entity, int32_t component) const;
  virtual void RaiseHitPart(Object& entity, const std::vector<HitPartInfo>& hits);
  virtual void NotifyHit(Object& entity, const HitInfo& hit, int32_t component);

  virtual void CreateExplosion(const std::string& effects, Object* shooter, float intensity, const Vector3& position);
  virtual void CreateCrater(const CraterRecord& crater);
  virtual void CreateDebris(const Vector3& position, const Vector3& velocity);
  virtual void PlayExplosionSound(const std::string& soundSet, const Vector3& position,
                                  const ExplosionSoundEnvironment& environment);
  virtual void PlayHitSound(const std::string& sound, const Vector3& position);
  virtual void AddImpact(const Vector3& position, const ObjectType* ammo);
  // Where the scene camera is; none on a server without one.
  virtual std::optional<Vector3> CameraPosition() const;
  // The scene's blood setting; impacts on persons bleed when above 0.
  virtual float BloodSetting() const;
  // The environment values at a position but the forest (which the
  // Landscape's cells give).
  virtual ExplosionSoundEnvironment Environment(const Vector3& position) const;

  // The World's new entity of the class (none: an empty item).
  virtual HitDecalItem NewVehicle(const std::string& className);
  // The quantity script variable, a magazine's one cartridge; the item in
  // the "loot" category at a ground location of its transform, in the
  // World's slow lists, published unless the World forbids it.
  virtual void SetQuantity(Object& item, float quantity);
  virtual void AddCartridge(Object& magazine, const Cartridge& cartridge);
  virtual void PlaceLootOnGround(Object& item, const Matrix4& transform);
  // The hit point of the greatest weight that covers the component; -1
  // for none.
  virtual int32_t HeaviestHitPointOfComponent(const Object& entity, int32_t component) const;
  virtual void CreateProjectileDecal(const ProjectileDecalRecord& decal);
};

// The installed one, or the stand-in; never null.
ExplosionWorld& TheExplosionWorld();
// Null: the stand-in again; returns the previous.
ExplosionWorld* InstallExplosionWorld(ExplosionWorld* world);
