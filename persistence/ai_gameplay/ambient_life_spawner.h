#pragma once
// The ambient-life spawner of one ambient entry: it keeps the zones of the
// entry's usable territories populated with small animals, but only around
// the players. Every update it merges nearby players, sorts the zones into
// far, near and touched ones, fills near zones (agents moved out of far
// zones first, then at most one new agent, else agents taken from crowded
// near zones), empties far zones and locks touched ones. A world notice
// near a zone makes it a priority zone, filled at once on the next update.
// Agents are made, moved and removed through the three delegate lists.

#include <cstdint>
#include <optional>
#include <vector>

#include "ai/agent/ai_listener_list.h"
#include "ai/territory.h"
#include "core/math/vector3.h"
#include "persistence/ai_gameplay/ai_spawner_config.h"

namespace zrn {
class AIAgent;
class AIGroup;
}  // namespace zrn
class Entity;
class IAiWorld;
class IEconomyWorld;

namespace VXSpawner {

class AmbientLifeSpawnerHelper;

struct AmbientZone {
  Ref<Territory::Zone> zone;
  // The AI group holding the zone's agents; null until one is made.
  zrn::AIGroup* group = nullptr;
  int32_t target = 0;
  int32_t despawnTally = 0;
  // Seconds the zone stays locked.
  float lockTimer = 0.0f;
};

// What a delegate is called with.
struct AmbientDelegateRecord {
  AmbientLifeSpawnerHelper* spawner = nullptr;
  zrn::AIAgent* agent = nullptr;
  AmbientZone* zone = nullptr;
  Vector3 position{0.0f, 0.0f, 0.0f};
};

class AmbientLifeSpawnerHelper {
 public:
  // A spawn delegate answers whether the economy made an entity.
  using SpawnDelegate = bool (*)(void* user, const AmbientDelegateRecord& record);
  using Delegate = void (*)(void* user, const AmbientDelegateRecord& record);

  // Players closer than this (metres) count as one point.
  static constexpr float kMergeDistance = 15.0f;

  // The limits are the entry's, times the economy entry's coefficient when
  // there is one; every zone gets its target drawn. Registers with the
  // world's two entity notice lists and the AI world's group-deleted list.
  AmbientLifeSpawnerHelper(IAiWorld& ai, const AmbientEntry& entry, const EconomyEntry* economy,
                           const std::vector<Ref<Territory::Zone>>& zones);
  ~AmbientLifeSpawnerHelper();
  AmbientLifeSpawnerHelper(const AmbientLifeSpawnerHelper&) = delete;
  AmbientLifeSpawnerHelper& operator=(const AmbientLifeSpawnerHelper&) = delete;

  // The per-frame step; only while the animals' kind has its initial spawn.
  void Update(float dt);

  // Calls the matching delegate list with the record.
  bool DelegeSpawnAgent(AmbientZone& zone, const Vector3& position);
  void DelegateMoveAgent(zrn::AIAgent& agent, AmbientZone& zone, const Vector3& position);
  void DelegeDespawnAgent(zrn::AIAgent& agent);

  AmbientZone* FindZoneInfo(const Territory::Zone* zone);
  std::optional<Vector3> GetSpawnPosition(const AmbientZone& zone);
  static int32_t GetSpawnChanceRandomIndex(const ChanceTable& table);
  // Makes the first zone near the position a priority zone, unless a player
  // is that near it too.
  void MarkPriorityZone(const Vector3& position);
  // The same at the entity's position (the World's notices).
  void MarkPriorityZone(const Entity& entity);
  void OnGroupDeleted(zrn::AIGroup& group);

  // Merges the positions into the merged player points, in order.
  void MergeNearbyPlayers(const std::vector<Vector3>& positions);

  // Present: the despawn tally plus the group's members and departed
  // members; missing: the target less that when above 0.
  int32_t Present(const AmbientZone& zone) const;
  int32_t Missing(const AmbientZone& zone) const;

  const AmbientEntry& Entry() const { return entry_; }
  int32_t AliveCount() const { return aliveCount_; }
  int32_t GlobalCountMax() const { return globalCountMax_; }
  int32_t ZoneCountMax() const { return zoneCountMax_; }
  int32_t ZoneCountMin() const { return zoneCountMin_; }
  std::vector<AmbientZone>& Zones() { return zones_; }
  const std::vector<Vector3>& MergedPlayers() const { return mergedPlayers_; }
  const std::vector<AmbientZone*>& PriorityZones() const { return priorityZones_; }

  ListenerList<SpawnDelegate> spawnDelegates;
  ListenerList<Delegate> moveDelegates;
  ListenerList<Delegate> despawnDelegates;

 private:
  std::vector<Vector3> GetPlayers() const;
  void ProcessPriorityZones();
  void UpdateZones(float dt);
  void SplitZones();
  void ProcessZones();
  void ProcessNearZones();
  void ProcessFarZones();
  void MoveFromFarZones(AmbientZone& zone, int32_t& missing);
  void MoveFromNearZones(AmbientZone& zone, int32_t& missing);
  void SpawnAmbientLife(AmbientZone& zone, int32_t& missing);
  void DespawnAmbientLife(AmbientZone& zone);
  // The smallest horizontal squared distance from the point to a merged
  // player point; the largest float without players.
  float NearestPlayerSquared(const Vector3& point) const;

  IAiWorld& ai_;
  // The world whose notice lists the spawner is on.
  IEconomyWorld& world_;
  const AmbientEntry& entry_;
  const EconomyEntry* economy_;
  std::vector<Vector3> mergedPlayers_;
  int32_t aliveCount_ = 0;
  int32_t globalCountMax_ = 0;
  int32_t zoneCountMax_ = 0;
  int32_t zoneCountMin_ = 0;
  std::vector<AmbientZone> zones_;
  std::vector<AmbientZone*> farZones_;
  std::vector<AmbientZone*> nearZones_;
  std::vector<AmbientZone*> touchedZones_;
  std::vector<AmbientZone*> priorityZones_;
};

}  // namespace VXSpawner
