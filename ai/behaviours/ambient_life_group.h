#pragma once
// The group behaviour of ambient life ("AmbientLifeGroup"): it tells the
// spawner where each new animal goes, so that they appear in small clusters
// inside their zone and apart from each other, gives every animal that
// zone, and makes a one-zone territory around an animal that arrives
// without one.

#include <cstdint>
#include <optional>

#include "ai/agent/ai_group_behaviour.h"
#include "ai/ai_world.h"
#include "ai/territory.h"
#include "core/math/vector3.h"

namespace zrn {

// The most animals of one cluster.
inline constexpr int32_t kMaxAmbientClusterSize = 32;

class BehaviourGroupAmbientLifeData final : public AIGroupBehaviourData {
 public:
  // Counts outside 1 .. 32 are brought inside with a report line.
  void Load(const ParamEntry& templateClass, AIWorld& world) override;

  int32_t groupMinCount = 1;
  // The cluster size is drawn below this bound (or is the smaller bound
  // when both are equal).
  int32_t groupMaxCount = 1;
  float groupRadius = 10.0f;
  float spawnMinDistanceBetweenAgents = 3.0f;
  float spawnMinDistanceSquared = 9.0f;
};

class BehaviourGroupAmbientLife final : public AIGroupBehaviour, public VXSpawner::SpawnableBehaviour {
 public:
  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void OnAgentAdded(AIAgent& agent) override;
  VXSpawner::SpawnableBehaviour* Spawnable() override { return this; }

  // A point for the next animal of the current cluster; none after five
  // points that fail the check (the next call starts a new cluster).
  std::optional<Vector3> GetSpawnPosition() override;
  // Its first zone becomes the group's; a territory without zones changes
  // nothing.
  void SetTerritory(const Ref<Territory>& territory) override;

  const Ref<Territory::Zone>& Zone() const { return zone_; }
  int32_t ClusterLeft() const { return clusterLeft_; }
  bool ClusterCentreChosen() const { return clusterCentreChosen_; }
  const Vector3& ClusterCentre() const { return clusterCentre_; }

 private:
  const BehaviourGroupAmbientLifeData& AmbientData() const;
  bool CheckSpawnPosition(const Vector3& point) const;

  Ref<Territory::Zone> zone_;
  int32_t clusterLeft_ = 0;
  bool clusterCentreChosen_ = false;
  Vector3 clusterCentre_;
};

}  // namespace zrn
