#include "world/player_proximity.h"

#include <algorithm>
#include <limits>
#include <optional>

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

float NearestSquaredDistance(const Vector3& position, const std::vector<Vector3>& points) {
  float nearest = std::numeric_limits<float>::max();
  for (const Vector3& point : points) nearest = std::min(nearest, (point - position).SquaredSize());
  return nearest;
}

bool IsCorpseRemovable(float ageSeconds, const Vector3& position, float minimumAgeSeconds,
                       const std::vector<Vector3>& points) {
  if (!(ageSeconds > minimumAgeSeconds)) return false;
  return NearestSquaredDistance(position, points) >= kCorpseKeepDistanceSquared;
}

// --- the schedulers ----------------------------------------------------------------------------

namespace {

// A corpse is kept at least this long (game seconds).
constexpr float kCorpseMinimumAge = 600.0f;
// The passes' periods in game seconds: each next pass is due this long
// after the start of the last, however long that took.
constexpr float kLevelOfDetailPeriod = 2.0f;
constexpr float kCorpsePeriod = 13.0f;

void PlayerPoints(const World& world, std::vector<Vector3>& points) {
  std::vector<Entity*> players;
  CollectPlayers(world, players);
  ClusterPlayerPositions(players, points);
}

// Whether a pass is due now; if so the next is set.
bool PassDue(Time& next, float period) {
  if (!TheWorldNetwork().IsServer() || GlobalGameTime < next) return false;
  next = GlobalGameTime.AddSeconds(period);
  return true;
}

// The characters the passes look at: the vehicle lists, then the sleeping
// sets. A character switched off leaves its list for a sleeping set; this
// World keeps the ones of the AI kind among the sleeping items.
template <class Visit>
void VisitCharacterLists(World& world, Visit&& visit) {
  EntitiesDistributed& vehicles = world.Vehicles();
  for (int list = 0; list < EntitiesDistributed::kLists; ++list) {
    for (const Ref<Entity>& entity : vehicles[list]) visit(*entity);
  }
  // A decision only queues a change of set, so the sets stay as they are
  // while they are walked.
  world.SleepingVehicles().ForEach(visit);
  world.SleepingItems().ForEach(visit);
}

int32_t ListedCount(EntitiesDistributed& lists) {
  int32_t count = 0;
  for (int list = 0; list < EntitiesDistributed::kLists; ++list) count += lists[list].Size();
  return count;
}

void Count(const char* name, int32_t value) {
  ProfilerCounter(TheProfiler(), name, static_cast<float>(value), "count", false);
}

}  // namespace

void World::AISimulationLODScheduler(float) {
  const ProfilerScope scope("ZombieScheduler", "World::AISimulationLODScheduler");
  if (!PassDue(nextLODTime_, kLevelOfDetailPeriod)) return;
  std::vector<Vector3> points;
  PlayerPoints(*this, points);
  aliveCount_ = 0;
  sleepingCount_ = 0;
  WorldPopulation& population = TheWorldPopulation();
  VisitCharacterLists(*this, [&](Entity& entity) {
    switch (population.Schedule(entity, points)) {
      case WorldPopulation::Simulation::kAwake: ++aliveCount_; break;
      case WorldPopulation::Simulation::kAsleep: ++sleepingCount_; break;
      case WorldPopulation::Simulation::kNotScheduled: break;
    }
  });
  Count("alive Z", aliveCount_);
  Count("sleeping Z", sleepingCount_);
  Count("fastVeh", _fastVehicles.Size());
  Count("verySlowVeh", _verySlowVehicles.Size());
  Count("sleepingVeh", _sleepingVehicles.Size());
  Count("wakeyVeh", static_cast<int32_t>(_wakeyVehicles.size()));
  Count("sleepingItems", _sleepingItems.Size());
  Count("outVeh", OutVehicleCount());
  Count("slowVeh", ListedCount(_slowVehicles));
  Count("animalVeh", ListedCount(_animals));
  Count("Veh", ListedCount(_vehicles));
  population.ReportPass();
}

void World::PlayerCorpseScheduler() {
  const ProfilerScope scope("PlayerCorpseScheduler", "World::PlayerCorpseScheduler");
  if (!PassDue(nextCorpseTime_, kCorpsePeriod)) return;
  std::vector<Vector3> points;
  PlayerPoints(*this, points);
  waitingCorpses_ = 0;
  deletedCorpses_ = 0;
  WorldPopulation& population = TheWorldPopulation();
  std::vector<Ref<Entity>> removable;
  VisitCharacterLists(*this, [&](Entity& entity) {
    if (entity.IsDeleted()) return;
    const std::optional<float> age = population.CorpseAge(entity);
    if (!age) return;
    if (IsCorpseRemovable(*age, entity.GetVisualState().Position(), kCorpseMinimumAge, points)) {
      removable.emplace_back(&entity);
    } else {
      ++waitingCorpses_;
    }
  });
  // The contents go first, each out of the person that holds it, and
  // every client is told.
  for (const Ref<Entity>& corpse : removable) {
    corpse->DeleteWithContentsOrDestroy();
    ++deletedCorpses_;
  }
  Count("waiting corpses", waitingCorpses_);
  Count("deleted corpses", deletedCorpses_);
}
