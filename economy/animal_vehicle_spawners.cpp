// The animal spawner's herds and the vehicle spawner's event objects.

#include <algorithm>

#include "core/profiler/profiler.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "economy/economy_ai_spawner.h"
#include "economy/economy_tracker.h"
#include "economy/economy_variables.h"
#include "economy/event_spawner.h"
#include "economy/log_with_flags.h"
#include "economy/loot_models.h"

namespace {

constexpr int32_t kAnimalsEntry = 3;
constexpr int32_t kVehiclesEntry = 5;
// The log flag of the vehicle respawn lines.
constexpr int32_t kLogVehicleRespawn = 0x4;
// Attempts per missing object.
constexpr int32_t kAttemptsPerObject = 3;

// An event without a separate config serves as its own, so callers get a usable reference either
// way.
DynamicEventType& ConfigOf(DynamicEventType* config, DynamicEventType& event) {
  return config != nullptr ? *config : event;
}

}  // namespace

int32_t WRSpawnerAnimals::SettingsEntry() const { return kAnimalsEntry; }

// Asks the AI spawner for herds one by one and returns the animals placed over all of them.
// SpawnInitial passes the event's whole maximum, Respawn a single herd.
int32_t WRSpawnerAnimals::SpawnHerds(DynamicEventType& event, int32_t herds) {
  if (LogFlag(kLogAnimalSpawner))
    LogWithFlags(4, "AnimalRespawner: %s, spawning herds: %d", event.name.c_str(), herds);
  IEconomyAiSpawner& ai = TheEconomyAiSpawner();
  if (!ai.HasHerdEntry(KindName())) {
    LogWithFlags(4, "AnimalRespawner: !!! Not found config class for :%s", KindName().c_str());
    // Clearing configFound makes Respawn return at once from then on, so a kind without a herd
    // entry is not looked up and logged again on each restock.
    configFound = 0;
    return 0;
  }
  int32_t animals = 0;
  for (int32_t herd = 0; herd < herds; ++herd) {
    animals += ai.SpawnHerd(KindName(), event);
    if (animals > 0) ++herdCount;
  }
  return animals;
}

void WRSpawnerAnimals::SpawnInitial(DynamicEventType& event) {
  if (!TakeInitialSpawn(event)) return;
  // The target is set before spawning and stays at the full maximum even if fewer herds find a
  // place; Respawn later works towards it one herd at a time.
  herdTarget = event.maximum;
  const int32_t spawned = SpawnHerds(event, event.maximum);
  if (LogFlag(kLogAnimalSpawner))
    LogWithFlags(4, "AnimalRespawner: Initial Spawn:%d animals %d herds", spawned, herdCount);
}

void WRSpawnerAnimals::Respawn(DynamicEventType& event) {
  if (configFound == 0 || herdCount >= herdTarget) return;
  const int32_t animals = SpawnHerds(event, 1);
  if (LogFlag(kLogAnimalSpawner))
    LogWithFlags(4, "AnimalRespawner: Respawned:%d animals %d herds", animals, 1);
}

void WRSpawnerAnimals::OnUpdate(DynamicEventType& event, float timeStep) {
  const ProfilerScope scope("WRSpawnerAnimals::OnUpdate", "ceDEUpdate_SpawnerAnimal");
  if (enabled == 0 || !KindFlag(EconomyCategoryEntry::kRespawn)) return;
  // Animals restock whatever the event's restock mode.
  if (event.currentInRoundRobin && event.restock <= event.timer && !event.spawnedSinceCount)
    Respawn(event);
  // The timer runs on whether or not a herd was just respawned. Adding the period instead of
  // assigning it carries the overshoot into the next round, so recounts do not drift with the
  // frame time.
  recountTimer -= timeStep;
  if (recountTimer <= 0.0f) {
    recountTimer += kRecountPeriod;
    // The AI spawner's count replaces the running herdCount, so herds that are gone open room
    // below herdTarget and Respawn can act again.
    herdCount = TheEconomyAiSpawner().CountHerds(ConfigOf(configEvent, event).nameHash);
  }
}

bool WRSpawnerAnimals::ReadGlobals(const EconomyVariables& globals) {
  respawnLimit = globals.GetInt("RespawnLimit", 50);
  return true;
}

int32_t WRSpawnerVehicle::SettingsEntry() const { return kVehiclesEntry; }

void WRSpawnerVehicle::SpawnInitial(DynamicEventType& event) {
  if (!TakeInitialSpawn(event)) return;
  // Events placed around players get nothing at the start; Respawn serves them once there are
  // players to place them near.
  if ((event.flags & kPositionModeMask) == kAroundPlayers) return;
  // Adding 0.5 before the cast rounds to the nearest whole number. With minimum 2 and maximum 5, a
  // draw of 0 gives 2.5 and so 2, a draw of 0.9 gives 5.2 and so 5.
  const int32_t count =
      (event.flags & kRandomInitialCount) != 0
          ? static_cast<int32_t>(uniform() * static_cast<float>(event.maximum - event.minimum) +
                                 static_cast<float>(event.minimum) + 0.5f)
          : event.nominal;
  DynamicEvents* const registry = event.registry;
  if (registry == nullptr) return;
  for (int32_t placed = 0; placed < count && !event.noClasses; ++placed) {
    const DynamicEventPosition* const position = event.PickPosition(uniform);
    // A pass without a position still counts towards the total, so the loop ends even when no
    // position can be picked.
    if (position == nullptr) continue;
    // A refused spawn is not tried again.
    static_cast<void>(registry->SpawnEvent(
        event, Vector3(position->x, position->y, position->z), position->angle, false, true));
  }
}

Vector3 WRSpawnerVehicle::PointNearPlayer(const DynamicEventType& event, float playerX,
                                          float playerZ) {
  const float half = event.cleanupRadius;
  const float shift = event.safeRadius;
  const auto axis = [half, shift](float player, float draw) {
    // Maps a draw of 0..1 to player - half..player + half. For a player at 500 and half 100, a
    // draw of 0.25 gives 450.
    float candidate = draw * 2.0f * half + (player - half);
    // The distance is taken once, before either shift. With shift 20 and the player at 500, a
    // candidate of 490 moves to 470, while one of 560 is shifted down and up again and stays at
    // 560.
    const float away = player - candidate;
    if (away < shift) candidate -= shift;
    if (away < -shift) candidate += shift;
    return candidate;
  };
  // The x draw comes before the z draw; swapping the two lines would change the points a given
  // random sequence yields.
  const float x = axis(playerX, uniform());
  const float z = axis(playerZ, uniform());
  return Vector3(x, TheEconomySurface().SurfaceY(x, z), z);
}

void WRSpawnerVehicle::Respawn(DynamicEventType& event) {
  // Nothing is restocked from a partial count, since objects not yet counted would look missing
  // and be placed twice.
  if (!event.countComplete || event.currentCount > event.nominal) return;
  int32_t missing = event.nominal - event.currentCount;
  if (missing == 0) return;
  DynamicEvents* const registry = event.registry;
  CentralEconomy* const economy = CentralEconomy::Get();
  if (registry == nullptr || economy == nullptr) return;
  // Fixed from the shortage at the start: nominal 5 with 3 present gives 2 missing and 6 attempts.
  // Around players, each player visited gets that many.
  const int32_t attempts = kAttemptsPerObject * missing;
  // Captures missing by reference, so each success shortens the loops below, which stop as soon as
  // it reaches 0.
  const auto placedOne = [this, &event, &missing] {
    if (LogFlag(kLogVehicleRespawn)) LogWithFlags(4, "VehicleRespawner[%s]:", event.name.c_str());
    --missing;
  };
  switch (event.flags & kPositionModeMask) {
    case kOwnPositions:
      for (int32_t attempt = 0; attempt < attempts && missing > 0 && !event.noClasses;
           ++attempt) {
        const DynamicEventPosition* const position = event.PickPosition(uniform);
        if (position == nullptr) continue;
        if (registry->RestockSpawn(Vector3(position->x, position->y, position->z),
                                   position->angle, event, true)) {
          placedOne();
        }
      }
      break;
    case kAroundPlayers: {
      EconomyTracker& tracker = economy->Tracker();
      const int32_t players = std::min(tracker.PlayerCount(), kMaxPlayersPerRespawn);
      for (int32_t taken = 0; taken < players && missing > 0; ++taken) {
        EconomyPlayer* const player = tracker.NextPlayer();
        if (player == nullptr) break;
        for (int32_t attempt = 0; attempt < attempts && missing > 0; ++attempt) {
          const Vector3 point = PointNearPlayer(event, player->x, player->z);
          // The navmesh test comes before the spawn, so a point off the mesh costs one attempt and
          // creates nothing.
          if (!economy->IsOnNavMesh(point)) continue;
          if (!registry->RestockSpawn(point, 0.0f, event, false)) continue;
          ++player->eventSpawns;
          placedOne();
        }
      }
      break;
    }
    default:
      break;
  }
}
