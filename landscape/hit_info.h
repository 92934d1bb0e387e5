#pragma once
// What a hit is: the ammunition's damage values, the cartridge it came
// from, where it happened and how fast the projectile and the object hit
// moved. The weapon code fills it; the Landscape applies it.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "objects/object_type.h"

// A round: its value (a wear or fill in [0, 1]) and its ammunition type.
struct Cartridge {
  float value = 0.0f;
  Ref<ObjectType> ammo;
};
// A number and a counted reference: moved between blocks as bytes.
template <>
struct IsTriviallyRelocatable<Cartridge> : std::true_type {};

// The values of an ammunition type's configuration class a hit uses.
struct AmmoValues {
  std::string className;
  float hit = 0.0f;
  float indirectHit = 0.0f;
  float indirectHitRange = 0.0f;
  float explosive = 0.0f;
  float blindingHitRange = 0.0f;
  // Run for a player the explosion blinds; the script text of the class.
  std::string blindingScript;
  std::string explosionEffects;
  std::string craterEffects;
  std::string decalClass;
  // The model of the decal a projectile leaves on a vehicle.
  std::string decalShape;
  std::string soundSetExplosion;
  // Impact name to effects class ("HitEffects").
  std::vector<std::pair<std::string, std::string>> hitEffects;
  // The sounds by a surface's impact index: 0 "hitDefault" to 15
  // "hitMetalplate".
  std::array<std::vector<std::string>, 16> hitSounds;

  // The effects class of the impact name; empty for none.
  const std::string* HitEffectsFor(const std::string& impact) const;
};

// What the ammunition types say (the weapons' layer installs its own;
// until then no type has values, said once in the report log).
class AmmoValuesSource {
 public:
  virtual ~AmmoValuesSource() = default;
  // Null for a type without values.
  virtual const AmmoValues* Find(const ObjectType& ammo) const = 0;
  // The ammunition type of a configuration class name; null for none.
  virtual Ref<ObjectType> FindType(const char* name) const { return nullptr; }
};
const AmmoValuesSource& TheAmmoValues();
// Null: the stand-in again; returns the previous.
AmmoValuesSource* InstallAmmoValues(AmmoValuesSource* source);
// The type's values, null without a type or values.
const AmmoValues* AmmoValuesOf(const ObjectType* ammo);

struct HitInfo {
  float hit = 0.0f;
  float indirectHit = 0.0f;
  float indirectHitRange = 0.0f;
  float explosive = 0.0f;
  const void* unused = nullptr;
  float value = 0.0f;
  Ref<ObjectType> ammo;
  Vector3 position;
  Vector3 surfaceNormal;
  Vector3 projectileVelocity;
  Vector3 hitObjectVelocity;

  HitInfo() = default;
  // The four damage values from the cartridge's ammunition type (0
  // without one).
  HitInfo(const Cartridge& cartridge, const Vector3& position, const Vector3& surfaceNormal,
          const Vector3& projectileVelocity, const Vector3& hitObjectVelocity);
};
