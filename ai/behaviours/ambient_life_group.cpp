/*
 * Hands out spawn points cluster by cluster and ties the animals to one zone. GetSpawnPosition
 * keeps its progress between calls in clusterLeft_, clusterCentreChosen_ and clusterCentre_: it
 * draws a size, then a centre, then one point per call, which CheckSpawnPosition tests against the
 * zone and the animals present. The zone comes from SetTerritory, or from a territory generated in
 * OnAgentAdded when an animal joins and no zone is set; either way it is passed on to the animal's
 * high-level behaviour.
 */
#include "ai/behaviours/ambient_life_group.h"

#include <algorithm>
#include <cmath>

#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_class_registry.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_spatial.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/ambient_life_behaviour_hl.h"
#include "ai/behaviours/animal_territories.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"

namespace zrn {
namespace ambient_life_group {

constexpr int32_t kPointTries = 10;
constexpr int32_t kClusterPointTries = 5;

int32_t CountOr(const ParamEntry& templateClass, const char* key, int32_t fallback) {
  const ParamEntryPtr entry = templateClass.FindEntry(key);
  // A missing key takes the fallback without a report; a value of 40 is reported and becomes 32,
  // and 0 becomes 1.
  if (!entry) return fallback;
  const int32_t value = entry->GetInt();
  const int32_t kept = std::clamp(value, 1, kMaxAmbientClusterSize);
  if (kept != value) {
    LstF("%s: \"%s\" = %d is outside 1 .. %d, %d is used", templateClass.GetContext().CStr(), key,
         static_cast<int>(value), static_cast<int>(kMaxAmbientClusterSize), static_cast<int>(kept));
  }
  return kept;
}

float HorizontalSquared(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

const BehaviourGroupAmbientLifeData kDefaults;

}  // namespace ambient_life_group

void BehaviourGroupAmbientLifeData::Load(const ParamEntry& templateClass, AIWorld&) {
  using ambient_life_group::CountOr;
  groupMinCount = CountOr(templateClass, "groupMinCount", 1);
  groupMaxCount = CountOr(templateClass, "groupMaxCount", 1);
  groupRadius = FloatOr(templateClass, "groupRadius", 10.0f);
  spawnMinDistanceBetweenAgents = FloatOr(templateClass, "spawnMinDistanceBetweenAgents", 3.0f);
  // CheckSpawnPosition compares squared distances with this product, so it has to be renewed
  // whenever the distance changes.
  spawnMinDistanceSquared = spawnMinDistanceBetweenAgents * spawnMinDistanceBetweenAgents;
}

const AIGroupBehaviour::Entry& BehaviourGroupAmbientLife::FactoryEntry() {
  static const Entry entry =
      Entry::Init("AmbientLifeGroup", MakeAIClass<AIGroupBehaviourData, BehaviourGroupAmbientLifeData>,
                  MakeAIClass<AIGroupBehaviour, BehaviourGroupAmbientLife>);
  return entry;
}

const BehaviourGroupAmbientLifeData& BehaviourGroupAmbientLife::AmbientData() const {
  return data_ != nullptr && data_->typeId == FactoryEntry().id
             ? static_cast<const BehaviourGroupAmbientLifeData&>(*data_)
             : ambient_life_group::kDefaults;
}

std::optional<Vector3> BehaviourGroupAmbientLife::GetSpawnPosition() {
  const ProfilerScope scope("BehaviourGroupAmbientLife::GetSpawnPosition", "AIbgalGetSpawnPosition");
  if (group_ == nullptr) return std::nullopt;
  const BehaviourGroupAmbientLifeData& data = AmbientData();
  const AIWorld& world = group_->World();
  if (clusterLeft_ < 1) {
    // The cast cuts the fraction off: with bounds 2 and 5, a draw of 0.5 gives 1.5, cut to 1, and
    // a cluster of 3.
    clusterLeft_ = static_cast<int32_t>(RandomFloat() * static_cast<float>(data.groupMaxCount - data.groupMinCount)) +
                   data.groupMinCount;
    clusterCentreChosen_ = false;
  }
  if (!clusterCentreChosen_) {
    const Vector3 zoneCentre = zone_ != nullptr ? zone_->centre : group_->Position();
    // The centre is drawn within the zone radius less the cluster radius, for example 30 - 10 =
    // 20, which keeps most of the cluster inside the zone. Points that still fall outside are
    // refused by CheckSpawnPosition.
    const float zoneRadius = zone_ != nullptr ? zone_->radius : 0.0f;
    // A zone narrower than a cluster asks for a negative half size: the
    // square is then drawn mirrored, the same size.
    if (const std::optional<Vector3> centre =
            FindRandomNavPoint(zoneCentre, zoneRadius - data.groupRadius, world.PathGraphWorld(), world.Perception(),
                               ambient_life_group::kPointTries, AINavFilter())) {
      clusterCentre_ = *centre;
    }
    // Set even when no centre was found: the tries below then use the centre held before, and if
    // they fail the flag is cleared again.
    clusterCentreChosen_ = true;
  }
  for (int32_t attempt = 0; attempt < ambient_life_group::kClusterPointTries; ++attempt) {
    const std::optional<Vector3> point =
        FindRandomNavPoint(clusterCentre_, data.groupRadius, world.PathGraphWorld(), world.Perception(),
                           ambient_life_group::kPointTries, AINavFilter());
    if (!point || !CheckSpawnPosition(*point)) continue;
    // Counted when the point is handed out, not when an animal appears there.
    --clusterLeft_;
    return point;
  }
  // clusterLeft_ stays as it is, so the next call looks for a new centre for the animals still due
  // in this cluster.
  clusterCentreChosen_ = false;
  return std::nullopt;
}

// Heights are ignored, and the bounds themselves pass. With a least distance of 3, squared 9, an
// offset of (2, 2) gives 8 and is refused, while (3, 0) gives 9 and is accepted. In a group
// without animals the zone alone decides. The caller must have checked group_.
bool BehaviourGroupAmbientLife::CheckSpawnPosition(const Vector3& point) const {
  const ProfilerScope scope("BehaviourGroupAmbientLife::CheckSpawnPosition", "AIbgalCheckSpawnPosition");
  using ambient_life_group::HorizontalSquared;
  if (zone_ != nullptr && HorizontalSquared(point, zone_->centre) > zone_->radius * zone_->radius) return false;
  const float leastSquared = AmbientData().spawnMinDistanceSquared;
  return std::none_of(group_->Agents().begin(), group_->Agents().end(), [&](const AIAgent* agent) {
    return HorizontalSquared(point, agent->GetPosition()) < leastSquared;
  });
}

void BehaviourGroupAmbientLife::SetTerritory(const Ref<Territory>& territory) {
  if (territory == nullptr || territory->zones.empty()) return;
  zone_ = territory->zones.front();
}

void BehaviourGroupAmbientLife::OnAgentAdded(AIAgent& agent) {
  // Once a zone is found, later animals share it; if generation fails, the next animal that joins
  // tries again.
  if (zone_ == nullptr) {
    const int32_t kinds[] = {AINameId("Zone")};
    if (const Ref<Territory> generated =
            GenerateTerritory(&agent.World(), agent.GetPosition(), kinds, std::nullopt, AINavFilter())) {
      SetTerritory(generated);
    }
  }
  // Sent even when zone_ is still null, which the receiver's message defines as having no zone.
  agent.SendToHL(AIBehaviourHLAmbientLife::AIMsgSetZone(zone_));
}

}  // namespace zrn
