#pragma once
// What the loot manager needs to read loot places out of a building: the
// memory level of the object's model (its vertices, named selections and
// proxies) with the object's transform, and the landscape's surfaces below
// and above a point. The shape bank and the landscape install their own;
// the stand-ins know no model (no group is built) and no surface (no hit,
// height 0), and each says once in the report log that nothing is behind it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Entity;
class WRLoot_AreaFlagMap;

struct LootModelSelection {
  std::string name;
  std::vector<int32_t> vertices;
  std::vector<int32_t> faces;
};

struct LootModelProxy {
  // The selection that holds the proxy's face.
  int32_t selection = -1;
  std::string modelPath;
  Matrix4 transform = kIdentityMatrix4;
};

struct LootModelMemoryLevel {
  std::vector<Vector3> vertices;
  std::vector<LootModelSelection> selections;
  std::vector<LootModelProxy> proxies;
};

// An object as the loot manager sees it.
struct LootObject {
  // Null when the object has no model or its model no memory level.
  std::shared_ptr<const LootModelMemoryLevel> memoryLevel;
  Matrix4 transform = kIdentityMatrix4;
};

class IEconomyModels {
 public:
  virtual ~IEconomyModels() = default;
  virtual LootObject Describe(const Entity& object) const;
};

// The first hit of a collision line against the landscape's objects.
struct LootSurfaceHit {
  bool hit = false;
  Vector3 position{0.0f, 0.0f, 0.0f};
  // The surface hit carries a flag the placement check records.
  bool flagged = false;
};

class IEconomySurface {
 public:
  virtual ~IEconomySurface() = default;
  virtual LootSurfaceHit CollisionLine(const Vector3& from, const Vector3& to) const;
  // The terrain's height at a position.
  virtual float SurfaceY(float x, float z) const;
  // The height of the highest walkable surface at a position.
  virtual float RoadSurfaceY(float x, float z) const;
  // The landscape's area-flag map (area flag mode); null when it has none.
  virtual WRLoot_AreaFlagMap* LandscapeAreaFlags() const { return nullptr; }
};

// The installed ones; never null.
const IEconomyModels& TheEconomyModels();
const IEconomySurface& TheEconomySurface();
// Install one (null: the stand-in again) and return the previous.
const IEconomyModels* InstallEconomyModels(const IEconomyModels* models);
const IEconomySurface* InstallEconomySurface(const IEconomySurface* surface);
