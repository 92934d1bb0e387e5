/*
 * Keeps territory zones stocked with animals according to how far the players are. Each update
 * merges the players into a few points, then either fills the zones queued by entity notices or
 * sorts the zones by distance into touched, near and far ones. Near zones take animals from far
 * zones first, then get a new spawn or, at the global limit, a share of fuller near zones; what is
 * left in far zones is despawned. The agents themselves are made, moved and removed by the
 * registered delegates, while this code keeps the counts, targets and lock timers. The zone lists
 * hold pointers into zones_, so its elements must stay in place.
 */
#include "persistence/ai_gameplay/ambient_life_spawner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/ai_world.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_world.h"
#include "economy/loot_models.h"

namespace ambient_life_spawner {

// The kind entry of the animals in the economy settings.
constexpr size_t kAnimalsKind = 3;
// Tries of a spawn position around a zone without a spawning group, and
// the reach of the navigation query from each.
constexpr int kSpawnPositionTries = 10;
constexpr float kNavMeshExtent = 10.0f;

// value × factor truncated toward zero, kept within 32 bits.
int32_t Scaled(int32_t value, float factor) {
  // Computed in double and clamped before the cast, because casting a value outside the int32
  // range is undefined. For example 10 × 0.75 = 7.5 gives 7.
  const double scaled = static_cast<double>(value) * static_cast<double>(factor);
  // A product that is not a number fails the comparison and gives 0, as minus infinity does; plus
  // infinity gives the largest int.
  if (!std::isfinite(scaled)) return scaled > 0 ? std::numeric_limits<int32_t>::max() : 0;
  constexpr double kLowest = std::numeric_limits<int32_t>::min();
  constexpr double kHighest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(scaled, kLowest, kHighest));
}

// r × (max − min) + min truncated toward zero.
int32_t ZoneTarget(int32_t minimum, int32_t maximum) {
  // For the range 2 to 6, r = 0.9 gives 5.6 and so 5. Because of the truncation, the maximum comes
  // out only for r = 1 or when both limits are equal.
  const double target = static_cast<double>(RandomFloat()) *
                            (static_cast<double>(maximum) - static_cast<double>(minimum)) +
                        static_cast<double>(minimum);
  constexpr double kLowest = std::numeric_limits<int32_t>::min();
  constexpr double kHighest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(target, kLowest, kHighest));
}

float HorizontalSquared(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

float Squared(float value) { return value * value; }

bool AnimalsSpawnInitially() {
  return (GetCentralEconomySettings().backend.kinds[kAnimalsKind].flags &
          EconomyCategoryEntry::kInitialSpawn) != 0;
}

void OnEntityNotice(void* user, Entity& entity) {
  static_cast<VXSpawner::AmbientLifeSpawnerHelper*>(user)->MarkPriorityZone(entity);
}

void OnEntityFlagNotice(void* user, Entity& entity, bool flag) {
  // Only a notice whose flag is false marks a zone.
  if (!flag) OnEntityNotice(user, entity);
}

void OnGroupDeletedNotice(void* user, zrn::AIGroup& group) {
  static_cast<VXSpawner::AmbientLifeSpawnerHelper*>(user)->OnGroupDeleted(group);
}

// The spans come from lists that a delegate call can change, so loops that move or despawn agents
// walk a copy.
std::vector<zrn::AIAgent*> Copy(std::span<zrn::AIAgent* const> agents) {
  return std::vector<zrn::AIAgent*>(agents.begin(), agents.end());
}

}  // namespace ambient_life_spawner

namespace VXSpawner {

AmbientLifeSpawnerHelper::AmbientLifeSpawnerHelper(IAiWorld& ai, const AmbientEntry& entry,
                                                   const EconomyEntry* economy,
                                                   const std::vector<Ref<Territory::Zone>>& zones)
    : ai_(ai), world_(TheEconomyWorld()), entry_(entry), economy_(economy) {
  using ambient_life_spawner::Scaled;
  // The limits are scaled before the zones are filled, since each zone's target is drawn once,
  // from the scaled range.
  globalCountMax_ = entry.globalCountMax;
  zoneCountMax_ = entry.zoneCountMax;
  zoneCountMin_ = entry.zoneCountMin;
  if (economy != nullptr) {
    globalCountMax_ = Scaled(globalCountMax_, economy->spawningCoefficient);
    zoneCountMax_ = Scaled(zoneCountMax_, economy->spawningCoefficient);
    zoneCountMin_ = Scaled(zoneCountMin_, economy->spawningCoefficient);
  }
  zones_.reserve(zones.size());
  for (const Ref<Territory::Zone>& zone : zones) {
    // Later code keeps pointers to these elements, so zones must not be added or removed after
    // construction.
    AmbientZone& added = zones_.emplace_back();
    added.zone = zone;
    added.target = ambient_life_spawner::ZoneTarget(zoneCountMin_, zoneCountMax_);
  }
  world_.AddEntityNotice(this, &ambient_life_spawner::OnEntityNotice);
  world_.AddEntityFlagNotice(this, &ambient_life_spawner::OnEntityFlagNotice);
  ai_.AddGroupDeletedListener(this, &ambient_life_spawner::OnGroupDeletedNotice);
}

AmbientLifeSpawnerHelper::~AmbientLifeSpawnerHelper() {
  // The notices were registered with this object as their user pointer and must be gone before it
  // is, or a later notice would reach a destroyed spawner.
  ai_.RemoveGroupDeletedListener(this);
  world_.RemoveEntityFlagNotice(this);
  world_.RemoveEntityNotice(this);
}

void AmbientLifeSpawnerHelper::Update(float dt) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::Update", "alshUpdate");
  // Without the flag the update does nothing at all: lock timers stand still and queued priority
  // zones wait.
  if (!ambient_life_spawner::AnimalsSpawnInitially()) return;
  mergedPlayers_.clear();
  MergeNearbyPlayers(GetPlayers());
  // Queued zones take the whole update. The lock timers do not count down in it, and no zone is
  // sorted, moved from or emptied.
  if (!priorityZones_.empty()) {
    ProcessPriorityZones();
    return;
  }
  UpdateZones(dt);
  ProcessZones();
}

std::vector<Vector3> AmbientLifeSpawnerHelper::GetPlayers() const {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::GetPlayers", "alshGetPlayers");
  std::vector<Vector3> positions;
  // The server looks at each connected player who has a living character; elsewhere only the local
  // character counts, and the list is empty without one.
  if (world_.IsServer()) {
    for (const EconomyNetworkPlayer& player : world_.Players()) {
      if (player.person == nullptr || player.dead) continue;
      positions.push_back(world_.Facts(*player.person).position);
    }
  } else if (Vector3 local; world_.LocalCharacterPosition(local)) {
    positions.push_back(local);
  }
  return positions;
}

void AmbientLifeSpawnerHelper::MergeNearbyPlayers(const std::vector<Vector3>& positions) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::MergeNearbyPlayers",
                            "alshMergeNearbyPlayers");
  constexpr float kMergeSquared = kMergeDistance * kMergeDistance;
  for (const Vector3& position : positions) {
    // The result depends on the order of the players, because each one joins the first point
    // within reach. The midpoint gives the newcomer as much weight as all earlier ones together:
    // 0, 4 and 8 along x, if close enough to merge, give 2 and then 5, not the mean 4.
    const auto near = std::find_if(mergedPlayers_.begin(), mergedPlayers_.end(),
                                   [&position](const Vector3& point) {
                                     const Vector3 d = point - position;
                                     return d.x * d.x + d.y * d.y + d.z * d.z < kMergeSquared;
                                   });
    if (near == mergedPlayers_.end()) {
      mergedPlayers_.push_back(position);
    } else {
      *near = Vector3((near->x + position.x) * 0.5f, (near->y + position.y) * 0.5f,
                      (near->z + position.z) * 0.5f);
    }
  }
}

void AmbientLifeSpawnerHelper::UpdateZones(float dt) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::UpdateZones", "alshUpdateZones");
  for (AmbientZone& zone : zones_) {
    // The timer may end slightly below zero, so the tests elsewhere use <= 0.
    if (zone.lockTimer > 0.0f) zone.lockTimer -= dt;
  }
  SplitZones();
}

float AmbientLifeSpawnerHelper::NearestPlayerSquared(const Vector3& point) const {
  // Without players this huge value is returned, so zones count as far and the unlocked ones are
  // emptied.
  float nearest = std::numeric_limits<float>::max();
  for (const Vector3& player : mergedPlayers_)
    nearest = std::min(nearest, ambient_life_spawner::HorizontalSquared(point, player));
  return nearest;
}

void AmbientLifeSpawnerHelper::SplitZones() {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::SplitZones", "alshSplitZones");
  using ambient_life_spawner::Squared;
  farZones_.clear();
  nearZones_.clear();
  touchedZones_.clear();
  // With a radius of 50, a near radius of 20 and a far radius of 100, a zone is far beyond 150
  // from the nearest player, touched up to 70, and near in between. Distances stay squared to
  // spare the roots. A locked zone that is not touched enters no list, so it is neither refilled
  // nor emptied until its timer runs out.
  for (AmbientZone& zone : zones_) {
    const float distance = NearestPlayerSquared(zone.zone->centre);
    const float radius = zone.zone->radius;
    if (distance > Squared(radius + entry_.playerSpawnRadiusFar)) {
      if (zone.lockTimer <= 0.0f) farZones_.push_back(&zone);
    } else if (distance <= Squared(radius + entry_.playerSpawnRadiusNear)) {
      touchedZones_.push_back(&zone);
    } else if (zone.lockTimer <= 0.0f) {
      nearZones_.push_back(&zone);
    }
  }
}

void AmbientLifeSpawnerHelper::ProcessZones() {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::ProcessZones", "alshProcessZones");
  // Touched zones restart their timer on each regular update, locked or not, so the full period
  // begins when the player leaves the near radius.
  for (AmbientZone* zone : touchedZones_) zone->lockTimer = entry_.zoneTouchDisableEditPeriod;
  // Near zones go first, so that they can take over animals from far zones before those are
  // despawned.
  ProcessNearZones();
  ProcessFarZones();
}

void AmbientLifeSpawnerHelper::ProcessNearZones() {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::ProcessNearZones",
                            "alshProcessNearZones");
  for (AmbientZone* zone : nearZones_) {
    int32_t missing = Missing(*zone);
    if (missing <= 0) continue;
    // Moving comes before spawning because it leaves the number of living animals unchanged.
    MoveFromFarZones(*zone, missing);
    if (missing <= 0) continue;
    if (aliveCount_ < globalCountMax_) {
      // At most one new agent per update.
      SpawnAmbientLife(*zone, missing);
      // Ends the pass over the near zones even if the spawn failed; the far zones are still
      // processed afterwards.
      return;
    }
    // Reached only when the global limit rules out a new spawn.
    MoveFromNearZones(*zone, missing);
  }
}

void AmbientLifeSpawnerHelper::MoveFromFarZones(AmbientZone& zone, int32_t& missing) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::MoveFromFarZones",
                            "alshMoveFromFarZones");
  for (AmbientZone* far : farZones_) {
    if (missing <= 0) return;
    if (far->group == nullptr) continue;
    // Moving takes the member out of the list being walked.
    const std::vector<zrn::AIAgent*> members = ambient_life_spawner::Copy(ai_.Members(*far->group));
    for (auto member = members.rbegin(); member != members.rend() && missing > 0; ++member) {
      const std::optional<Vector3> position = GetSpawnPosition(zone);
      // Without a position this agent stays where it is, and the next one gets a fresh try.
      if (!position) continue;
      DelegateMoveAgent(**member, zone, *position);
      --missing;
    }
  }
}

// Evens out the near zones. If they hold 1, 5 and 6 animals, the average is 12 / 3 + 1 = 5, so the
// first zone may receive up to 4. Only the zone with 6 is above the average, and it gives one
// animal, which leaves 2, 5 and 5.
void AmbientLifeSpawnerHelper::MoveFromNearZones(AmbientZone& zone, int32_t& missing) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::MoveFromNearZones",
                            "alshMoveFromNearZones");
  const size_t count = nearZones_.size();
  if (count == 0) return;
  std::vector<int32_t> present(count);
  int64_t sum = 0;
  size_t target = count;
  for (size_t i = 0; i < count; ++i) {
    present[i] = Present(*nearZones_[i]);
    sum += present[i];
    if (nearZones_[i] == &zone) target = i;
  }
  if (target == count) return;
  const int64_t average = sum / static_cast<int64_t>(count) + 1;
  if (present[target] >= average) return;
  const int64_t limit = std::min<int64_t>(average - present[target], missing);
  int64_t moved = 0;
  // Each pass takes at most one animal from each zone, which spreads the loss. A pass that moves
  // nothing ends the loop; otherwise missing positions or empty donors would keep it running
  // forever.
  for (bool movedInPass = true; movedInPass && moved < limit;) {
    movedInPass = false;
    for (size_t i = 0; i < count && moved < limit; ++i) {
      AmbientZone& other = *nearZones_[i];
      if (i == target || present[i] <= average || other.group == nullptr) continue;
      // Fetched anew for each move, since the move before may have changed the list. It can be
      // empty although the count is above average, because Present also counts departed members
      // and the despawn tally.
      const std::span<zrn::AIAgent* const> members = ai_.Members(*other.group);
      if (members.empty()) continue;
      zrn::AIAgent& first = *members.front();
      const std::optional<Vector3> position = GetSpawnPosition(zone);
      if (!position) continue;
      DelegateMoveAgent(first, zone, *position);
      // The counts are adjusted by hand, so a donor stops giving as soon as it is down to the
      // average.
      --present[i];
      ++present[target];
      ++moved;
      movedInPass = true;
    }
  }
  missing -= static_cast<int32_t>(moved);
}

void AmbientLifeSpawnerHelper::ProcessFarZones() {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::ProcessFarZones",
                            "alshProcessFarZones");
  for (AmbientZone* zone : farZones_) DespawnAmbientLife(*zone);
}

void AmbientLifeSpawnerHelper::DespawnAmbientLife(AmbientZone& zone) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::DespawnAmbientLife",
                            "alshDespawnAmbientLife");
  if (zone.group == nullptr) return;
  const std::vector<zrn::AIAgent*> departed = ambient_life_spawner::Copy(ai_.DepartedMembers(*zone.group));
  for (auto agent = departed.rbegin(); agent != departed.rend(); ++agent) DelegeDespawnAgent(**agent);
  // A despawn may end the group (its listener drops the link).
  const std::vector<zrn::AIAgent*> members =
      zone.group != nullptr ? ambient_life_spawner::Copy(ai_.Members(*zone.group))
                            : std::vector<zrn::AIAgent*>();
  for (auto agent = members.rbegin(); agent != members.rend(); ++agent) DelegeDespawnAgent(**agent);
  // Departed members stay counted in the zone through the tally and are not replaced, while the
  // other despawned members can be spawned again. With a target of 5, 3 members and 2 departed
  // ones, an emptied zone is missing 3 afterwards.
  zone.despawnTally += static_cast<int32_t>(departed.size());
  aliveCount_ -= static_cast<int32_t>(departed.size() + members.size());
}

void AmbientLifeSpawnerHelper::SpawnAmbientLife(AmbientZone& zone, int32_t& missing) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::SpawnAmbientLife",
                            "alshSpawnAmbientLife");
  if (const std::optional<Vector3> position = GetSpawnPosition(zone)) {
    // Only an agent that exists counts: a spawn the economy refused (water,
    // no ground) would otherwise hold the count up for good.
    if (DelegeSpawnAgent(zone, *position)) {
      ++aliveCount_;
      // One line when a zone is filled, for the admin watching the animals.
      const int32_t present = Present(zone);
      // Tested for equality, so the line appears when a spawn brings the zone exactly to its
      // target.
      if (present == zone.target) {
        LstF("Ambient life: %d animals in the zone at [%.1f, %.1f], %d alive", static_cast<int>(present),
             static_cast<double>(zone.zone->centre.x), static_cast<double>(zone.zone->centre.z),
             static_cast<int>(aliveCount_));
      }
    }
  } else {
    // A zone that offers no position lowers its target, so it asks for fewer animals from then on
    // instead of failing at each update.
    --zone.target;
  }
  // Counts down whether or not an agent was made, which guarantees that the filling loop for
  // priority zones ends.
  --missing;
}

void AmbientLifeSpawnerHelper::ProcessPriorityZones() {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::ProcessPriorityZones",
                            "alshProcessPriorityZones");
  for (AmbientZone* zone : priorityZones_) {
    // The lock keeps the regular updates from refilling or emptying the zone right after it was
    // filled.
    zone->lockTimer = entry_.zoneTouchDisableEditPeriod;
    // Computed anew for each list item: a zone that was marked twice is listed twice, and the
    // second turn asks only for what is still missing.
    int32_t missing = Missing(*zone);
    while (missing > 0 && aliveCount_ < globalCountMax_) SpawnAmbientLife(*zone, missing);
  }
  priorityZones_.clear();
}

void AmbientLifeSpawnerHelper::MarkPriorityZone(const Vector3& position) {
  using ambient_life_spawner::HorizontalSquared;
  using ambient_life_spawner::Squared;
  // Only the first zone in reach of the position is considered, even if others overlap it.
  for (AmbientZone& zone : zones_) {
    const float reach = Squared(zone.zone->radius + entry_.playerSpawnRadiusNear);
    if (!(HorizontalSquared(zone.zone->centre, position) < reach)) continue;
    // The player points are those of the last update. A zone with a player already in reach is not
    // queued, so its animals do not appear all at once around that player.
    const bool playerNear =
        std::any_of(mergedPlayers_.begin(), mergedPlayers_.end(), [&](const Vector3& player) {
          return HorizontalSquared(zone.zone->centre, player) < reach;
        });
    if (!playerNear) priorityZones_.push_back(&zone);
    return;
  }
}

void AmbientLifeSpawnerHelper::MarkPriorityZone(const Entity& entity) {
  MarkPriorityZone(world_.Facts(entity).position);
}

void AmbientLifeSpawnerHelper::OnGroupDeleted(zrn::AIGroup& group) {
  for (AmbientZone& zone : zones_) {
    if (zone.group != &group) continue;
    // Clears the link so that the zone no longer asks the AI world about a deleted group; from
    // here on only its tally counts as present.
    zone.group = nullptr;
    return;
  }
}

// Adds up in 64 bits and caps the result, so that the sum of the three counts cannot overflow.
int32_t AmbientLifeSpawnerHelper::Present(const AmbientZone& zone) const {
  int64_t present = zone.despawnTally;
  if (zone.group != nullptr) {
    present += static_cast<int64_t>(ai_.Members(*zone.group).size()) +
               static_cast<int64_t>(ai_.DepartedMembers(*zone.group).size());
  }
  return static_cast<int32_t>(std::min<int64_t>(present, std::numeric_limits<int32_t>::max()));
}

int32_t AmbientLifeSpawnerHelper::Missing(const AmbientZone& zone) const {
  // A zone above its target is missing 0, so callers need not handle negative numbers.
  const int64_t missing = static_cast<int64_t>(zone.target) - Present(zone);
  return missing > 0 ? static_cast<int32_t>(missing) : 0;
}

bool AmbientLifeSpawnerHelper::DelegeSpawnAgent(AmbientZone& zone, const Vector3& position) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::DelegeSpawnAgent",
                            "alshDelegeSpawnAgent");
  const AmbientDelegateRecord record{this, nullptr, &zone, position};
  bool made = false;
  spawnDelegates.CallLastToFirst([&record, &made](void* user, SpawnDelegate delegate) {
    // The delegate must stand before the || so that it is called even after an earlier one has
    // made an agent; the other way round, the short circuit would skip it.
    made = delegate(user, record) || made;
  });
  return made;
}

void AmbientLifeSpawnerHelper::DelegateMoveAgent(zrn::AIAgent& agent, AmbientZone& zone,
                                                 const Vector3& position) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::DelegateMoveAgent",
                            "alshDelegeMoveAgent");
  // The zone in the record is the destination; the one the agent leaves is not passed.
  const AmbientDelegateRecord record{this, &agent, &zone, position};
  moveDelegates.CallLastToFirst([&record](void* user, Delegate delegate) { delegate(user, record); });
}

void AmbientLifeSpawnerHelper::DelegeDespawnAgent(zrn::AIAgent& agent) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::DelegeDespawnAgent",
                            "alshDelegeDespawnAgent");
  // A despawn has no zone and no meaningful position, so delegates must expect a null zone here.
  const AmbientDelegateRecord record{this, &agent, nullptr, Vector3()};
  despawnDelegates.CallLastToFirst(
      [&record](void* user, Delegate delegate) { delegate(user, record); });
}

AmbientZone* AmbientLifeSpawnerHelper::FindZoneInfo(const Territory::Zone* zone) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::FindZoneInfo", "alshFindZoneInfo");
  for (AmbientZone& kept : zones_) {
    // Compares the zone objects by address, so an equal copy of a zone is not found.
    if (kept.zone.Get() == zone) return &kept;
  }
  return nullptr;
}

std::optional<Vector3> AmbientLifeSpawnerHelper::GetSpawnPosition(const AmbientZone& zone) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::GetSpawnPosition",
                            "alshGetSpawnPosition");
  // For an ambient-life group its behaviour alone decides on the position; if it has none to give,
  // the random tries below are not used as a substitute.
  if (zone.group != nullptr && ai_.IsAmbientLifeGroup(*zone.group)) {
    SpawnableBehaviour* const behaviour = ai_.Spawnable(*zone.group);
    return behaviour != nullptr ? behaviour->GetSpawnPosition() : std::nullopt;
  }
  const Vector3& centre = zone.zone->centre;
  const float half = zone.zone->radius;
  RandomGenerator& random = GlobalRandomGenerator();
  const IEconomySurface& surface = TheEconomySurface();
  for (int attempt = 0; attempt < ambient_life_spawner::kSpawnPositionTries; ++attempt) {
    const float x = random.RandomCentered(centre.x, half);
    const float z = random.RandomCentered(centre.z, half);
    // The height comes from the surface at that spot, so the navigation query starts at ground
    // level rather than at the height of the zone's centre.
    const Vector3 point(x, surface.SurfaceY(x, z), z);
    if (std::optional<Vector3> found =
            ai_.NearestNavMeshPoint(point, ambient_life_spawner::kNavMeshExtent))
      return found;
  }
  // After the last failed try the caller gets no position: a spawn then lowers the zone's target,
  // and a move leaves the agent in its old zone.
  return std::nullopt;
}

int32_t AmbientLifeSpawnerHelper::GetSpawnChanceRandomIndex(const ChanceTable& table) {
  const ProfilerScope scope("VXSpawner::AmbientLifeSpawnerHelper::GetSpawnChanceRandomIndex",
                            "alshGetSpawnChanceRandomIndex");
  // Gives -1 for a table that is empty or has only zero chances, so callers must test the index
  // before using it.
  return table.Draw(RandomFloat());
}

}  // namespace VXSpawner
