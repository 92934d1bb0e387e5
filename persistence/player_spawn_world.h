#pragma once
// What the spawn points ask of the world: the terrain height, the sea level
// and the objects near a place, sorted into infected, players, structures
// and the rest. The default reads the running server's Landscape and walks
// its object grid; tests install a heightfield and an object list.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"

// The kinds objects near a spawn point are sorted into.
enum class SpawnObjectKind : int32_t {
  kOther = 0,
  kInfected = 1,
  kPlayer = 2,
  kStructure = 3,
};

// The distance reported when a kind has no object, and the most ever.
inline constexpr float kNoSpawnObjectDistance = 4096.0f;

// The objects a world query found near a place, with their world boxes.
class NearObj {
 public:
  struct Record {
    SpawnObjectKind kind = SpawnObjectKind::kOther;
    Vector3 position;
    Vector3 boxMin;
    Vector3 boxMax;
  };

  // Records an object of that kind; the box corners are put in order per
  // axis. An object whose position or box is not finite is left out.
  bool Add(SpawnObjectKind kind, const Vector3& position, const Vector3& cornerA,
           const Vector3& cornerB);

  const std::vector<Record>& Records() const { return records_; }
  const std::vector<int32_t>& OfKind(SpawnObjectKind kind) const {
    return byKind_[static_cast<size_t>(kind)];
  }
  // The distance from the point to the nearest box of that kind (0 inside
  // one), at most kNoSpawnObjectDistance.
  float NearestDistance(SpawnObjectKind kind, const Vector3& point) const;
  // Whether the point lies inside the box of a structure or of an object of
  // no other kind.
  bool InsideStructureOrOther(const Vector3& point) const;

 private:
  std::vector<Record> records_;
  std::vector<int32_t> byKind_[4];
};

class IPlayerSpawnWorld {
 public:
  virtual ~IPlayerSpawnWorld() = default;
  virtual float SurfaceY(float x, float z) const = 0;
  virtual float SeaLevel() const = 0;
  // Every object standing in the horizontal box, once, at any height.
  virtual void CollectInBox(float minX, float minZ, float maxX, float maxZ,
                            NearObj& found) const = 0;
  // Every object within the radius of the centre, once.
  virtual void CollectInSphere(const Vector3& centre, float radius, NearObj& found) const = 0;
};

// The installed world, or the default.
IPlayerSpawnWorld& ThePlayerSpawnWorld();
// Null puts the default back.
void InstallPlayerSpawnWorld(IPlayerSpawnWorld* world);
