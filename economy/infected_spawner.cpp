/*
 * Populates the circular zones of one dynamic event with infected. OnInit makes the zones from
 * territory data, SpawnInitial fills them to their static counts, and OnUpdate later trims and
 * restocks them. The counters it works from are rebuilt by a count pass: BeginCount clears them,
 * CountEntity adds one entity at a time, and EndCount adds the players and arms timers and trims;
 * spawns raise them in between. Entity links and zones point at each other, so a zone has to let
 * go of its links before it is destroyed.
 */
#include "economy/infected_spawner.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/math/vector3.h"
#include "core/name_hash_crc.h"
#include "core/profiler/profiler.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/economy_ai_spawner.h"
#include "economy/economy_class.h"
#include "economy/economy_entity_store.h"
#include "economy/economy_tracker.h"
#include "economy/economy_variables.h"
#include "economy/economy_world.h"
#include "economy/log_with_flags.h"
#include "economy/spawn_area.h"
#include "entities/economy_link.h"

namespace {

constexpr int32_t kZombiesEntry = 4;
// Attempts per wanted infected and child.
constexpr int32_t kAttemptsPerSpawn = 3;

// The attribute makes the compiler check the arguments against the format: the format is parameter
// 2, the values start at 3.
void AppendReportLine(std::string& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void AppendReportLine(std::string& out, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  // A longer line is cut to 511 characters and stays terminated; the line break is added
  // afterwards and so is never lost.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
  out += "\r\n";
}

}  // namespace

WRSpawnerZombies::WRSpawnerZombies(const CentralEconomySettings* settings)
    : WRSpawner(EventCategory::kInfected, 1, settings) {
  // The zones' timers and trims run on every tick.
  updatesEveryTick = true;
}

WRSpawnerZombies::~WRSpawnerZombies() {
  // The infected outlive their spawner; their links must not keep a zone.
  for (const auto& zone : zones_) zone->DetachAll();
}

int32_t WRSpawnerZombies::SettingsEntry() const { return kZombiesEntry; }

// The configured event, when there is one, supplies the safe radius and takes the running count in
// SpawnInGivenZone; otherwise the event passed in does both.
DynamicEventType& WRSpawnerZombies::ConfigOf(DynamicEventType& event) const {
  return configEvent != nullptr ? *configEvent : event;
}

InfectedZone* WRSpawnerZombies::FindZone(const Vector3& position) {
  if (zones_.empty()) return nullptr;
  // The first zone is the starting candidate without a radius test. A position outside all zones
  // therefore yields the first one, and null is returned only when there are no zones.
  InfectedZone* nearest = zones_.front().get();
  float nearestDistance = HorizontalDistanceSquared(nearest->position, position);
  for (size_t i = 1; i < zones_.size(); ++i) {
    InfectedZone& zone = *zones_[i];
    const float distance = HorizontalDistanceSquared(zone.position, position);
    // A zone counts only around its own radius; a tie keeps the earlier.
    if (distance <= zone.radius * zone.radius && distance < nearestDistance) {
      nearest = &zone;
      nearestDistance = distance;
    }
  }
  return nearest;
}

InfectedZone* WRSpawnerZombies::FindZoneAt(const Vector3& position) {
  // Two centres count as the same up to 0.01 apart on the ground. The limit is squared, 0.0001, to
  // match the squared distance.
  constexpr float kSameCentreSquared = 0.01f * 0.01f;
  for (const auto& zone : zones_) {
    if (HorizontalDistanceSquared(zone->position, position) <= kSameCentreSquared)
      return zone.get();
  }
  return nullptr;
}

// With a radius of 100 and a spawn distance of 600 the outer radius is 700. The distance is taken
// over now, so a later ReadGlobals does not alter this zone. The returned pointer survives further
// calls, as a growing vector moves the owning pointers and not the zones.
InfectedZone* WRSpawnerZombies::CreateZone(const Vector3& position, float radius) {
  auto zone = std::make_unique<InfectedZone>();
  InitSpawnArea(*zone, position, uniform());
  zone->radius = radius;
  zone->innerRadius = radius * InfectedZone::kInnerRadiusFactor;
  zone->zoneSpawnDist = static_cast<float>(zoneSpawnDist);
  zone->outerRadius = radius + zone->zoneSpawnDist;
  zone->categoryIndex = categoryIndex;
  zone->index = static_cast<int32_t>(zones_.size());
  zones_.push_back(std::move(zone));
  return zones_.back().get();
}

// Compares addresses only and never reads through the argument, so a pointer to a zone that is
// gone is harmless here and gives null.
InfectedZone* WRSpawnerZombies::FindKeptZone(const InfectedZone* zone) const {
  for (const auto& kept : zones_) {
    if (kept.get() == zone) return kept.get();
  }
  return nullptr;
}

// Destroys the zone when it returns true; the caller's reference must not be used afterwards.
// False means that the zone is not one of this spawner's, and nothing has changed.
bool WRSpawnerZombies::RemoveZone(InfectedZone& zone) {
  const auto found = std::find_if(zones_.begin(), zones_.end(),
                                  [&zone](const auto& kept) { return kept.get() == &zone; });
  if (found == zones_.end()) return false;
  // Its infected have ten seconds left.
  for (EconomyLink* link : zone.entities) {
    link->zone = nullptr;
    link->lifetime = 10.0f;
  }
  zone.entities.clear();
  *found = std::move(zones_.back());
  // The last zone has taken the freed place, which avoids shifting the rest but changes the order:
  // removing zone 1 of 0 to 3 puts the former zone 3 at 1. The indices are therefore written anew,
  // and a cursor past the shorter list goes back to 0.
  zones_.pop_back();
  for (size_t i = 0; i < zones_.size(); ++i) zones_[i]->index = static_cast<int32_t>(i);
  if (zoneCursor >= static_cast<int32_t>(zones_.size())) zoneCursor = 0;
  return true;
}

void WRSpawnerZombies::OnInit(DynamicEventType& event) {
  // Only a spawner whose secondary is 0 takes zones from the territories.
  if (secondary == 0) {
    const std::vector<EconomyTerritory>* const territories =
        TheEconomyAiSpawner().FindTerritoryFile(CalcNameHash("zombie_territories"));
    if (territories != nullptr) {
      const uint32_t eventHash = CalcNameHash(event.name.c_str());
      for (const EconomyTerritory& territory : *territories) {
        for (const EconomyTerritoryZone& source : territory.zones) {
          // A territory file can hold zones for several events; a zone belongs to the event whose
          // name has the same hash.
          if (source.nameHash != eventHash) continue;
          // The height is left at 0, as the zone searches compare horizontal distances only.
          InfectedZone* const zone = CreateZone(Vector3(source.x, 0.0f, source.z), source.r);
          zone->owner = this;
          zone->smin = source.smin;
          zone->smax = source.smax;
          zone->dmin = source.dmin;
          zone->dmax = source.dmax;
        }
      }
    }
  }
  if (LogFlag(kLogRespawner)) LogStatus();
}

void WRSpawnerZombies::LogStatus() const {
  if (zones_.empty()) {
    LogWithFlags(4, "ZombieRespawner[%s]: Zones:%d Respawner Function DISABLED !!!",
                 Name().c_str(), 0);
    return;
  }
  int32_t unpopulated = 0;
  int32_t smin = 0;
  int32_t smax = 0;
  int32_t dmin = 0;
  int32_t dmax = 0;
  for (const auto& zone : zones_) {
    // A zone counts as unpopulated when both of its maxima are below 1, whatever its minima say.
    if (zone->smax < 1 && zone->dmax < 1) ++unpopulated;
    smin += zone->smin;
    smax += zone->smax;
    dmin += zone->dmin;
    dmax += zone->dmax;
  }
  int32_t typeLimit = 0;
  int32_t mapLimit = 0;
  if (configEvent != nullptr) {
    mapLimit = configEvent->maximum;
    for (const DynamicEventChild& child : configEvent->children) typeLimit += child.maximum;
  }
  LogWithFlags(4, "ZombieRespawner[%s]", Name().c_str());
  LogWithFlags(4, "  Zones:%d, Unpopulated:%d", GetZoneCount(), unpopulated);
  LogWithFlags(4, "  SMin:%d, SMax:%d", smin, smax);
  LogWithFlags(4, "  DMin:%d, DMax:%d", dmin, dmax);
  LogWithFlags(4, "  Map Limit:%d, Type Limit:%d", mapLimit, typeLimit);
}

// Each step that can fail comes before the first counter is touched, so a false leaves all counts
// as they were and the caller can simply try again.
bool WRSpawnerZombies::SpawnInGivenZone(DynamicEventType& event, DynamicEventChild& child,
                                        InfectedZone& zone) {
  DynamicEventType& config = ConfigOf(event);
  Vector3 point;
  if (!zone.FindFreePoint(config.safeRadius, uniform, point)) return false;
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return false;
  WRStatItem* const type = economy->ClassHierarchy().FindTypeById(static_cast<int32_t>(child.type));
  if (type == nullptr || type->economyClass == nullptr) return false;
  Entity* const entity = economy->SpawnCharacter(point, type->economyClass->name, true, false);
  if (entity == nullptr) return false;
  IEconomyEntityStore& store = TheEconomyEntityStore();
  if (EconomyLink* const link = store.EnsureLink(*entity)) {
    link->event = ownerEvent;
    link->sourceKind = EconomyLink::kCharacter;
    // The link and the zone's entity list are set together. RemoveZone and the destructor find the
    // links through that list, and an entity missing from it would keep a pointer to a destroyed
    // zone.
    link->zone = &zone;
    zone.AddEntity(*link);
  }
  store.AssignInfectedZone(*entity, &zone);
  // Raised at once and not left to the next count pass, so that Respawn's test of a child's count
  // against its maximum already includes this spawn.
  ++zone.alive;
  ++zone.totalSpawned;
  ++child.count;
  ++config.currentCount;
  return true;
}

void WRSpawnerZombies::SpawnInitial(DynamicEventType& event) {
  if (!TakeInitialSpawn(event)) return;
  awaitingInitialSpawn = 0;
  const auto children = static_cast<int32_t>(event.children.size());
  int32_t total = 0;
  for (size_t i = 0; i < zones_.size(); ++i) {
    InfectedZone& zone = *zones_[i];
    // The counts are rolled before staticCount is read for the test and the number of attempts.
    zone.RollCounts(uniform);
    if (zone.alive >= zone.staticCount) continue;
    // Bounds the loop when no free point or child is found. A static count of 4 with two children
    // allows 4 * 2 * 3 = 24 attempts; without children there are none. The respawn limit does not
    // apply to this first filling.
    const int32_t attempts = zone.staticCount * children * kAttemptsPerSpawn;
    int32_t spawned = 0;
    for (int32_t attempt = 0; attempt < attempts && spawned < zone.staticCount; ++attempt) {
      DynamicEventChild* const child = event.PickChild(uniform);
      if (child != nullptr && SpawnInGivenZone(event, *child, zone)) ++spawned;
    }
    total += spawned;
  }
  if (LogFlag(kLogRespawner))
    LogWithFlags(4, "ZombieRespawner[%s]: Initial Spawn:%d", Name().c_str(), total);
}

void WRSpawnerZombies::TrimZone(InfectedZone& zone) {
  // The alive counter includes the dead, so they are taken off first. With 12 alive, 3 of them
  // dead, and a target of 6, living is 9 and the cleanup is asked for 3.
  const int32_t living = zone.alive - zone.dead;
  const int32_t target = zone.Target();
  if (target >= living) return;
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return;
  economy->Cleanup().TrimZone(zone.position, kTrimRadiusFactor * zone.radius, &zone,
                              living - target);
}

void WRSpawnerZombies::OnUpdate(DynamicEventType& event, float timeStep) {
  const ProfilerScope scope("WRSpawnerZombies::OnUpdate", "ceDEUpdate_SpawnerZombie");
  if (enabled == 0 || !KindFlag(EconomyCategoryEntry::kRespawn)) return;
  for (size_t i = 0; i < zones_.size(); ++i) {
    InfectedZone& zone = *zones_[i];
    zone.Tick(timeStep);
    // Trims only while no player is near. The trim does not lower the zone's counters here, so
    // without disarming it each tick would ask for the same removal again; EndCount arms it anew
    // from fresh counts.
    if (zone.playersNear <= 0 && zone.staticCount < zone.alive - zone.dead &&
        zone.trimArmed != 0) {
      TrimZone(zone);
      zone.trimArmed = 0;
    }
  }
  // Tested after the loop, so that the zones' timers and trims also run on updates where no
  // restocking is due.
  if (!RestockDue(event)) return;
  CentralEconomy* const economy = CentralEconomy::Get();
  const int32_t counted =
      economy != nullptr ? economy->ClassHierarchy().PreviousTotal(kZombiesKind) : 0;
  // The cap is tested once per round and not per spawn: with 499 counted and the default limits, a
  // round may still add up to 50.
  if (counted < zombieMaxCount) Respawn(event);
}

void WRSpawnerZombies::Respawn(DynamicEventType& event) {
  const auto zoneCount = static_cast<int32_t>(zones_.size());
  const auto children = static_cast<int32_t>(event.children.size());
  int32_t spawnedInCall = 0;
  for (int32_t taken = 0; taken < zoneCount && spawnedInCall < respawnLimit; ++taken) {
    // The cursor outlives the call, so a round cut short by the limit is continued at the
    // following zone and the first zones are not always favoured. With five zones and the cursor
    // at 3 the order is 4, 0, 1, 2, 3.
    zoneCursor = zoneCursor + 1 < zoneCount ? zoneCursor + 1 : 0;
    InfectedZone& zone = *zones_[static_cast<size_t>(zoneCursor)];
    const int32_t missing = zone.Missing();
    if (missing == 0 || zone.respawnBudget <= 0) continue;
    // A budget of 3 with 5 missing gives 3 wanted, and with two children 18 attempts. What is left
    // of the budget stays with the zone for a later round.
    const int32_t wanted = std::min(zone.respawnBudget, missing);
    const int32_t attempts = wanted * children * kAttemptsPerSpawn;
    int32_t spawned = 0;
    for (int32_t attempt = 0;
         attempt < attempts && spawned < wanted && spawnedInCall < respawnLimit; ++attempt) {
      DynamicEventChild* const child = event.PickChild(uniform);
      // A child at its maximum costs an attempt but does not end the loop, since the next pick may
      // be another one.
      if (child == nullptr || child->count >= child->maximum) continue;
      if (!SpawnInGivenZone(event, *child, zone)) continue;
      zone.respawnBudget = std::max(zone.respawnBudget - 1, 0);
      ++spawned;
      ++spawnedInCall;
    }
  }
}

bool WRSpawnerZombies::ReadGlobals(const EconomyVariables& globals) {
  respawnLimit = globals.GetInt("RespawnLimit", 50);
  zombieMaxCount = globals.GetInt("ZombieMaxCount", 500);
  zoneSpawnDist = globals.GetInt("ZoneSpawnDist", 600);
  return true;
}

// Has to run before the first CountEntity of a pass, or old and new counts would add up. Trims are
// disarmed until EndCount, so an update in between does not act on half-finished numbers.
void WRSpawnerZombies::BeginCount() {
  orphans = 0;
  invalidCounts = 0;
  for (const auto& zone : zones_) {
    zone->alive = 0;
    zone->dead = 0;
    zone->trimArmed = 0;
  }
}

void WRSpawnerZombies::CountPlayers() {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return;
  EconomyTracker& tracker = economy->Tracker();
  // Cleared once for the whole pass and not per zone, so claims made for one zone still stand when
  // the next is counted.
  tracker.ClearPlayerClaims();
  for (const auto& zone : zones_) {
    int32_t inside = 0;
    int32_t near = 0;
    tracker.CountPlayersNear(zone->position, zone->radius, zone->outerRadius, inside, near);
    // The totals add up rises only, so the old value must be compared before it is overwritten.
    // Counts of 2, 5, 1 and 2 in a row add 3, 0 and 1.
    if (inside > zone->playersInside) zone->playersInsideTotal += inside - zone->playersInside;
    if (near > zone->playersNear) zone->playersNearTotal += near - zone->playersNear;
    zone->playersInside = inside;
    zone->playersNear = near;
  }
}

void WRSpawnerZombies::EndCount() {
  CountPlayers();
  for (const auto& zone : zones_) {
    // A timer is started only when none is running and the budget falls short of what is missing;
    // restarting a running one on each pass would keep pushing the respawn back.
    if (zone->respawnTimer <= 0.0f && zone->respawnBudget < zone->Missing())
      zone->respawnTimer = zone->respawnDelay;
    zone->trimArmed = 1;
  }
  awaitingInitialSpawn = 0;
}

// True only when the entity was added to one of this spawner's zones. Something that is not an AI
// entity counts as invalid, while one without a character link is passed over silently.
bool WRSpawnerZombies::CountEntity(Entity& entity) {
  if (!TheEconomyWorld().IsKindOf(entity, EconomyEntityClass::kEntityAI)) {
    ++invalidCounts;
    return false;
  }
  IEconomyEntityStore& store = TheEconomyEntityStore();
  const EconomyLink* const link = store.Link(entity);
  if (link == nullptr || link->sourceKind != EconomyLink::kCharacter) return false;
  // A negative lifetime counts as dead too, even when the entity is not ruined.
  const bool dead = store.IsRuined(entity) || link->lifetime < 0.0f;
  if (awaitingInitialSpawn != 0) ++invalidCounts;
  // The link's zone is looked up among the kept zones before it is used. An infected whose zone
  // was removed has a null there and ends up among the orphans.
  InfectedZone* const zone = FindKeptZone(link->zone);
  if (zone == nullptr) {
    ++orphans;
    return false;
  }
  // The dead are counted in both numbers: five infected with two dead give alive 5 and dead 2,
  // which is why other methods subtract.
  ++zone->alive;
  if (dead) ++zone->dead;
  return true;
}

// Appends to the text and leaves the counters alone. The infected figures include the dead, and
// the lines for orphans and invalid counts appear only when there are some.
void WRSpawnerZombies::WriteZoneReport(std::string& out) const {
  AppendReportLine(out, "ZombieRespawner[%s]: zones:%d", Name().c_str(), GetZoneCount());
  int32_t alive = 0;
  int32_t smax = 0;
  int32_t dmax = 0;
  for (const auto& zone : zones_) {
    AppendReportLine(
        out, "  zone[%d] infected:%d smin:%d smax:%d dmin:%d dmax:%d players:%d trigger: %s",
        zone->index, zone->alive, zone->smin, zone->smax, zone->dmin, zone->dmax,
        zone->playersInside, zone->alive < zone->Missing() ? "yes" : "no");
    alive += zone->alive;
    smax += zone->smax;
    dmax += zone->dmax;
  }
  AppendReportLine(out, "ZombieRespawner[%s]: current:%d, smax:%d, dmax:%d", Name().c_str(), alive,
                   smax, dmax);
  if (orphans > 0)
    AppendReportLine(out, "ZombieRespawner[%s]: orphans:%d", Name().c_str(), orphans);
  if (invalidCounts > 0)
    AppendReportLine(out, "ZombieRespawner[%s]: invalid counts:%d", Name().c_str(), invalidCounts);
  out += "\r\n";
}
