#include "world/player_proximity.h"

#include <algorithm>
#include <limits>

#include "core/profiler/profiler.h"
#include "network/messages/network_object.h"
#include "world/world.h"
#include "world/world_network.h"
#include "world/world_population.h"

namespace {

// Players within this distance of a point join it.
constexpr float kClusterDistanceSquared = 15.0f * 15.0f;
// A corpse this near a point stays.
constexpr float kCorpseKeepDistanceSquared = 20.0f * 20.0f;

}  // namespace

void CollectPlayers(const World& world, std::vector<Entity*>& players) {
  players.clear();
  WorldNetwork& network = TheWorldNetwork();
  if (network.HasServer()) {
    std::vector<NetworkObject*> persons;
    network.CollectPlayerPersons(persons);
    for (NetworkObject* person : persons) {
      if (auto* const entity = dynamic_cast<Entity*>(person)) players.push_back(entity);
    }
    return;
  }
  if (Entity* const person = world.PlayerPerson()) players.push_back(person);
}

void ClusterPositions(const std::vector<Vector3>& positions, std::vector<Vector3>& points) {
  points.clear();
  for (const Vector3& position : positions) {
    bool joined = false;
    for (Vector3& point : points) {
      if ((point - position).SquaredSize() < kClusterDistanceSquared) {
        point = (point + position) * 0.5f;
        joined = true;
        break;
      }
    }
    if (!joined) points.push_back(position);
  }
}

void ClusterPlayerPositions(const std::vector<Entity*>& players, std::vector<Vector3>& points) {
  std::vector<Vector3> positions;
  positions.reserve(players.size());
  for (const Entity* player : players) positions.push_back(player->GetVisualState().Position());
  ClusterPositions(positions, points);
}

void CopyPoints(std::vector<Vector3>& destination, const std::vector<Vector3>& source) {
  destination.assign(source.begin(), source.end());
}

bool AnyNear(EntitiesDistributed& lists, ProximityDecision decide, void* context, const std::vector<Vector3>& points) {
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
    for (const Ref<Entity>& entity : lists[precision]) {
      if (decide(context, *entity, points)) return true;
    }
  }
  return false;
}

void VisitSleepingVehicles(const World& world, ProximityDecision decide, void* context,
                           const std::vector<Vector3>& points) {
  world.SleepingVehicles().ForEach([&](Entity& entity) { decide(context, entity, points); });
}

bool IsCorpseRemovable(CorpseAge& age, const Vector3& position, float minimumAgeSeconds,
                       const std::vector<Vector3>& points) {
  if (!age.deathTime.has_value()) age.deathTime = GlobalGameTime;
  const float ageSeconds = GlobalGameTime.DiffSeconds(*age.deathTime);
  if (!(ageSeconds > minimumAgeSeconds)) return false;
  if (points.empty()) return true;
  float nearest = std::numeric_limits<float>::max();
  for (const Vector3& point : points) nearest = std::min(nearest, (point - position).SquaredSize());
  return nearest >= kCorpseKeepDistanceSquared;
}

// --- the schedulers ----------------------------------------------------------------------------

namespace {

// A corpse is kept at least this long (game seconds).
constexpr float kCorpseMinimumAge = 600.0f;

void PlayerPoints(const World& world, std::vector<Vector3>& points) {
  std::vector<Entity*> players;
  CollectPlayers(world, players);
  ClusterPlayerPositions(players, points);
}

}  // namespace

void World::AISimulationLODScheduler(float) {
  aliveCount_ = 0;
  sleepingCount_ = 0;
  std::vector<Vector3> points;
  PlayerPoints(*this, points);
  WorldPopulation& population = TheWorldPopulation();
  ForEachEntity(kAnimals, [&](Entity& entity) {
    if (population.KeepSimulated(entity, points)) {
      ++aliveCount_;
    } else {
      ++sleepingCount_;
    }
  });
  ProfilerCounter(TheProfiler(), "alive Z", static_cast<float>(aliveCount_), nullptr, false);
  ProfilerCounter(TheProfiler(), "sleeping Z", static_cast<float>(sleepingCount_), nullptr, false);
}

void World::PlayerCorpseScheduler() {
  waitingCorpses_ = 0;
  deletedCorpses_ = 0;
  std::vector<Vector3> points;
  PlayerPoints(*this, points);
  WorldPopulation& population = TheWorldPopulation();
  std::vector<Ref<Entity>> removable;
  ForEachEntity(kAnimals, [&](Entity& entity) {
    CorpseAge* const corpse = population.Corpse(entity);
    if (corpse == nullptr || entity.IsDeleted()) return;
    if (IsCorpseRemovable(*corpse, entity.GetVisualState().Position(), kCorpseMinimumAge, points)) {
      removable.emplace_back(&entity);
    } else {
      ++waitingCorpses_;
    }
  });
  for (const Ref<Entity>& corpse : removable) {
    corpse->SetDelete();
    ++deletedCorpses_;
  }
  ProfilerCounter(TheProfiler(), "waiting corpses", static_cast<float>(waitingCorpses_), nullptr, false);
  ProfilerCounter(TheProfiler(), "deleted corpses", static_cast<float>(deletedCorpses_), nullptr, false);
}
