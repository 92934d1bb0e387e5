#pragma once
// What an entity listening to "HitPart" learns of each hit: the record of
// one hit, the description a shot hands in, and what the record reads of
// an ammunition type. Single shots build one record from the hit
// component of the entity's geometry level; the explosion query builds one
// per component it reaches and raises them together.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/entity_ai_damage_info.h"

class Object;
class ObjectType;

// One hit of a "HitPart" event.
struct HitPartInfo {
  // Null: no ammunition type; the fallback hit value stands for it.
  Ref<ObjectType> ammo;
  Object* shooter = nullptr;
  // As the caller gives it: model space of a shot, world space of an
  // explosion's component centre.
  Vector3 position;
  // The hit entity's velocity at the hit.
  Vector3 velocity;
  AutoArray<RString> selections;
  // Normalised.
  Vector3 direction;
  float radius = 1.0f;
  RString surface;
  float fallbackHitValue = 0.0f;
  bool directHit = false;
  EntityDamageInfo boneWeights;
};

// A single shot's hit: model-space position and direction, the hit
// vertex of the geometry level and its component (-1: none).
struct HitPartHit {
  Vector3 position;
  Vector3 direction;
  int32_t point = -1;
  int32_t component = -1;
};

// The ammunition's damage values a hit record shows.
struct HitPartAmmunition {
  float hit = 0.0f;
  float indirectHit = 0.0f;
  float indirectHitRange = 0.0f;
  float explosive = 0.0f;
};

// Where the ammunition values come from: the layer that reads ammunition
// types installs its own; the stand-in knows none (all zero).
class HitPartAmmunitionSource {
 public:
  virtual ~HitPartAmmunitionSource() = default;
  virtual std::optional<HitPartAmmunition> Find(const ObjectType& ammo) const { return std::nullopt; }
};
const HitPartAmmunitionSource& TheHitPartAmmunition();
// Null: the stand-in again; returns the previous.
HitPartAmmunitionSource* InstallHitPartAmmunition(HitPartAmmunitionSource* source);

// The most hits one raise carries; more are cut with one report line.
inline constexpr int32_t kMaxHitPartHits = 64;
