#pragma once
// A disc in which an infected spawner keeps its infected: a static
// population that holds whenever the zone exists and a dynamic one added
// while players are near, the ring its spawn points walk, the respawn timer
// and budget, and the economy links of the infected assigned to it. A zone
// made around an event object is persistent: it is stored with its
// infected and comes back with them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/math/vector3.h"

class ValuePackReader;
class ValuePackWriter;
class StoredObjectStream;
class WRSpawner;
struct EconomyLink;

struct InfectedZone {
  // The float just above a quarter, as the stored zones have it.
  static constexpr float kInnerRadiusFactor = 0.25000003f;
  static constexpr float kAngleStep = 54.0f;
  // From here the spawn angle starts afresh.
  static constexpr float kAngleLimit = 1080.0f;
  static constexpr int kFreePointTries = 5;
  // The stored state: the position, 18 four-byte values and the
  // persistent byte.
  static constexpr size_t kStoredStateBytes = 3 * 4 + 18 * 4 + 1;

  WRSpawner* owner = nullptr;
  Vector3 position{0.0f, 0.0f, 0.0f};
  float radius = 50.0f;
  float innerRadius = 50.0f * kInnerRadiusFactor;
  float outerRadius = 150.0f;
  // Degrees: the last angle a spawn point used.
  float angle = 0.0f;
  float respawnDelay = 20.0f;
  float respawnTimer = 0.0f;
  float zoneSpawnDist = 100.0f;
  int32_t alive = 0;
  int32_t dead = 0;
  int32_t smin = 0;
  int32_t smax = 0;
  int32_t dmin = 0;
  int32_t dmax = 0;
  int32_t staticCount = 0;
  int32_t dynamicCount = 0;
  int32_t respawnBudget = 0;
  int32_t playersInside = 0;
  int32_t playersNear = 0;
  int32_t index = -1;
  int32_t totalSpawned = 0;
  int32_t totalCleaned = 0;
  int32_t playersInsideTotal = 0;
  int32_t playersNearTotal = 0;
  int32_t categoryIndex = -1;
  uint8_t persistent = 0;
  uint8_t trimArmed = 0;
  std::vector<EconomyLink*> entities;

  using Uniform = std::function<float()>;

  // A point on the ring between the inner radius and the radius, 54
  // degrees on from the last one.
  Vector3 NextPoint(const Uniform& uniform);
  // Up to five points; with a safe radius above 0 the first that no player
  // is within. False when all were refused.
  bool FindFreePoint(float safeRadius, const Uniform& uniform, Vector3& point);
  void RollCounts(const Uniform& uniform);
  // The static count, plus the dynamic one while players are near.
  int32_t Target() const;
  // How many the target lacks, never below 0.
  int32_t Missing() const;
  // Runs the respawn timer down; one more may respawn when it expires.
  void Tick(float timeStep);

  void AddEntity(EconomyLink& link);
  void RemoveEntity(EconomyLink& link);
  // Every assigned link forgets the zone.
  void DetachAll();

  void WriteStoredState(ValuePackWriter& out) const;
  // False, with the zone unchanged, when the state is cut or holds a
  // position or distance that is not a finite number.
  [[nodiscard]] bool ReadStoredState(ValuePackReader& in);
  [[nodiscard]] bool ReadStoredState(StoredObjectStream& in);
};

// An entity's record going with its entity leaves the zone it was assigned
// to: installed as the entities' record release.
void TakeLinkOffItsZone(EconomyLink& link);
