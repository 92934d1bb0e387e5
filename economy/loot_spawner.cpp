// The loot spawner: the initial spawn that fills the map up to the types'
// nominal counts, the respawn of the most-missing types, and the filling of
// an event object's group.

#include <algorithm>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_tracker.h"
#include "economy/economy_variables.h"
#include "economy/economy_world.h"
#include "economy/event_spawner.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"
#include "economy/loot_spawn_index.h"
#include "platform/clock.h"

namespace {

// The settings' kind entry of the loot spawner.
constexpr int32_t kDynamicEntry = 1;

// The range the "range" command sets; a centre of exactly (0, 0, 0) means
// none.
float RangeSquared(const CentralEconomySettings& settings) {
  const Vector3& centre = settings.debugAreaCentre;
  // The zero returned here is what GroupHasRoom reads as no range limit.
  if (centre.x == 0.0f && centre.y == 0.0f && centre.z == 0.0f) return 0.0f;
  return settings.debugAreaRadius * settings.debugAreaRadius;
}

const char* ClassName(const WRStatItem& type) {
  return type.economyClass != nullptr ? type.economyClass->name.c_str() : "";
}

// Has to choose the category by the same rule as LootTypeSignature::Of; otherwise a group could be
// accepted for one category and its container picked for another.
int32_t CategoryOf(const WRStatItem& type, EconomyDataMode mode) {
  if (mode == EconomyDataMode::kUsageValue)
    return type.economyClass != nullptr ? type.economyClass->category : -1;
  return type.category;
}

// Whether the debug object analyses this type's searches.
bool Analysed(CentralEconomy& economy, const WRStatItem& type) {
  const EconomyDebug& debug = economy.Debug();
  return debug.spawnAnalysis && type.economyClass != nullptr &&
         type.economyClass->name == debug.analysedClass;
}

}  // namespace

WRSpawnerLoot::WRSpawnerLoot(const CentralEconomySettings* settings)
    : WRSpawner(EventCategory::kLoot, 2, settings), index_(std::make_unique<LootSpawnIndex>()) {}

WRSpawnerLoot::~WRSpawnerLoot() = default;

int32_t WRSpawnerLoot::SettingsEntry() const { return kDynamicEntry; }

// With the fallback values one Respawn call handles up to 10 types and makes up to 50 * 2 = 100
// attempts for each.
bool WRSpawnerLoot::ReadGlobals(const EconomyVariables& globals) {
  respawnLimit = globals.GetInt("RespawnLimit", 50);
  respawnTypes = globals.GetInt("RespawnTypes", 10);
  respawnAttempt = globals.GetInt("RespawnAttempt", 2);
  spawnInitial = globals.GetInt("SpawnInitial", 1200);
  return true;
}

bool WRSpawnerLoot::MaySpawnNow(const WRStatItem& type, EconomyDataMode mode) {
  // Bit 0x4 must be set and bit 0x1 clear; the other data mode also needs 0x80. Flags of 0x84 pass
  // in both modes, 0x04 only in this one, and 0x85 in neither.
  if (mode == EconomyDataMode::kUsageValue) return (type.flags & 0x5) == 0x4;
  return (type.flags & 0x85) == 0x84;
}

// Holds the part of the group test that can change from one spawn to the next, so its answer is
// asked afresh for every candidate and is not kept in the index.
bool WRSpawnerLoot::GroupHasRoom(const WRLoot_Group& group, const Vector3& centre,
                                 float rangeSquared, bool emptyOnly, bool skipFull) const {
  if (rangeSquared > 0.0f && LootHorizontalDistanceSquared(group.position, centre) > rangeSquared)
    return false;
  // emptyOnly takes precedence over skipFull and also turns down a group without slots, which
  // would otherwise count as empty. With both false the fill of the group is not looked at, which
  // is how ForceLootSpawn calls it.
  if (emptyOnly) {
    if (group.lootCount != 0 || group.slots < 1) return false;
  } else if (skipFull && group.lootCount >= group.slots) {
    return false;
  }
  CentralEconomy* const economy = CentralEconomy::Get();
  // Without an economy there is no tracker to ask, and the group counts as clear of players.
  return economy == nullptr || economy->Tracker().IsClearOfPlayers(group.position, kPlayerAvoidance);
}

bool WRSpawnerLoot::GroupAccepts(const WRStatItem& type, const WRLoot_Group& group,
                                 const Vector3& centre, float rangeSquared, bool emptyOnly,
                                 bool skipFull) const {
  CentralEconomy* const economy = CentralEconomy::Get();
  const EconomyDataMode mode =
      economy != nullptr ? economy->Loot().DataMode() : EconomyDataMode::kUsageValue;
  // The lasting part is tested first, so the player check is made only for groups that fit the
  // type.
  return LootGroupLastinglyAccepts(LootTypeSignature::Of(type, mode), group) &&
         GroupHasRoom(group, centre, rangeSquared, emptyOnly, skipFull);
}

// Uses the economy without a null check, so the caller has to make sure that there is one, as
// TrySpawnType does. The returned index is into StaticGroups and is also left in searchCursor.
int32_t WRSpawnerLoot::FindGroup(const WRStatItem& type, const Vector3& centre,
                                 float rangeSquared, bool emptyOnly, bool skipFull) {
  WRLoot& loot = CentralEconomy::Get()->Loot();
  const WRLoot::GroupList& groups = loot.StaticGroups();
  const auto count = static_cast<int32_t>(groups.size());
  // The direction first, then the start.
  const bool forward = LootRandomStart(100, RandomFloat()) >= 50;
  // Both random values are drawn before the empty check, so a search takes the same number of them
  // whether or not there are groups.
  searchCursor = static_cast<int32_t>(LootRandomStart(groups.size(), RandomFloat()));
  if (count == 0) return -1;
  if (!indexedSearch) {
    for (int32_t step = 0; step < count; ++step) {
      // Adding count - 1 steps back without going negative: with 5 groups, cursor 0 becomes (0 +
      // 4) % 5 = 4. The step comes before the test, so the start itself is tested last, as in
      // LootSpawnIndex::Walk.
      searchCursor = forward ? (searchCursor + 1) % count : (searchCursor + count - 1) % count;
      if (GroupAccepts(type, *groups[static_cast<size_t>(searchCursor)], centre, rangeSquared,
                       emptyOnly, skipFull)) {
        return searchCursor;
      }
    }
    return -1;
  }
  // The list has already settled the lasting part, so the callback asks GroupHasRoom alone.
  // Visiting order and result match the plain loop above as long as the index is up to date.
  const std::vector<uint64_t>& candidates =
      index_->GroupsFor(loot, LootTypeSignature::Of(type, loot.DataMode()));
  const int32_t found =
      LootSpawnIndex::Walk(candidates, count, searchCursor, forward, [&](int32_t index) {
        return GroupHasRoom(*groups[static_cast<size_t>(index)], centre, rangeSquared, emptyOnly,
                            skipFull);
      });
  // A walk that found nothing went once round back to its start.
  if (found >= 0) searchCursor = found;
  return found;
}

// Makes one attempt: one search, one container, one item. A failure after the group was found does
// not move on to another group; the callers repeat the attempt instead.
bool WRSpawnerLoot::TrySpawnType(WRStatItem& type, bool emptyOnly, bool skipFull) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return false;
  const bool analysed = Analysed(*economy, type);
  if (analysed) {
    LstF(" [spawn_analyze] class: %s, start: %d, empty: %s", ClassName(type), searchCursor,
         emptyOnly ? "yes" : "no");
  }
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  const int32_t found =
      FindGroup(type, settings.debugAreaCentre, RangeSquared(settings), emptyOnly, skipFull);
  if (found < 0) return false;
  WRLoot& loot = economy->Loot();
  WRLoot_Group& group = *loot.StaticGroups()[static_cast<size_t>(found)];
  WRLoot_Container* const container =
      group.PickContainer(CategoryOf(type, loot.DataMode()), type.tags, loot.DataMode());
  // A group that accepts the type can still have no container for it, and then the attempt fails.
  if (container == nullptr) {
    if (analysed) LstF("                 failed to match category & tags");
    return false;
  }
  if (SpawnInContainer(*container, type) == nullptr) return false;
  if (analysed) {
    const std::string* const name = WRLoot::Entry(loot.GroupNames(), group.name);
    LstF("                 end: %d, group: %s", searchCursor, name != nullptr ? name->c_str() : "");
  }
  return true;
}

// Every check comes before the item is made and the counters are raised only after it exists, so a
// failed call leaves the group and the container as they were.
Entity* WRSpawnerLoot::SpawnInContainer(WRLoot_Container& container, WRStatItem& type) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return nullptr;
  WRLoot& loot = economy->Loot();
  // The container's own limit applies in this data mode only; in the other one the free points are
  // the limit here.
  if (loot.DataMode() == EconomyDataMode::kUsageValue && container.occupied >= container.lootmax)
    return nullptr;
  WRLoot_Group* const group = container.group;
  if (group == nullptr || group->definition == nullptr) return nullptr;
  WRLoot_Point* const point = container.PickFreePoint();
  if (point == nullptr) return nullptr;
  const std::string* const location = WRLoot::Entry(loot.LocationNames(), container.name);
  // The container's name must be known and the group's definition must have a location of that
  // name.
  if (location == nullptr || group->definition->FindLocation(*location) == nullptr) return nullptr;
  if (type.economyClass == nullptr) return nullptr;
  CentralEconomySettings& settings = GetCentralEconomySettings();
  // The flag is raised for this one call and lowered before the null check, so a failed spawn does
  // not leave it set.
  settings.economySpawning = true;
  Entity* const item = economy->SpawnLootAt(*type.economyClass, *point, true, false, false, true);
  settings.economySpawning = false;
  if (item == nullptr) return nullptr;
  if (markProxies != 0) point->flags |= kLootPointOccupied;
  // GroupHasRoom reads this count, so the very next search already sees the item.
  ++group->lootCount;
  ++container.occupied;
  economy->FillContents(*item, *type.economyClass);
  if (type.lifetime > 0.0f && TheEconomyWorld().IsKindOf(*item, EconomyEntityClass::kEntityAI)) {
    // The lifetime is the type's own plus a random share of it, so items spawned together do not
    // all run out together: 3600 with a random value of 0.25 gives 4500.
    if (EconomyLink* const link = TheEconomyEntityStore().EnsureLink(*item))
      link->lifetime = RandomFloat() * type.lifetime + type.lifetime;
  }
  return item;
}

// Copies the debug settings into the spawner; SpawnInContainer and SpawnInitial read the copies,
// so a later change to the debug object does not reach them until this runs again.
void WRSpawnerLoot::BeforeInitialSpawn() {
  if (CentralEconomy* const economy = CentralEconomy::Get()) {
    markProxies = economy->Debug().markProxies;
    startRestockOnInit = economy->Debug().startRestockOnInit;
  }
}

void WRSpawnerLoot::SpawnInitial(DynamicEventType& event) {
  if (!TakeInitialSpawn(event)) return;
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return;
  const uint64_t started = platform::TickCount64();
  // FindGroup does not check the index itself, so it is brought up to date once before the passes.
  index_->Revalidate(economy->Loot());
  const EconomyDataMode mode = economy->Loot().DataMode();
  int32_t placed = 0;
  // Each pass places at most one item of each type, so the types fill side by side and the early
  // ones cannot take all the room. With nominal counts of 3 and 1, the second type drops out once
  // its count is 1 while the first goes on.
  for (int32_t pass = 0; pass < spawnInitial; ++pass) {
    economy->ClassHierarchy().ForEachType([&](WRStatItem& type) {
      if (!MaySpawnNow(type, mode) || type.nominal <= 0 || type.count >= type.nominal) return;
      type.flags |= WRStatItem::kTouched;
      // Empty groups are tried first, which spreads the loot; only when none fits may a partly
      // filled group take the item.
      if (!TrySpawnType(type, true, true) && !TrySpawnType(type, false, true)) return;
      if (startRestockOnInit != 0 && type.restock > 0.0f) type.restockTimer = type.restock;
      ++placed;
    });
  }
  const auto seconds = static_cast<int>((platform::TickCount64() - started) / 1000);
  LogWithFlags(1, "LootRespawner[%s]: Initial loot:%d at %d (sec)", Name().c_str(), placed,
               seconds);
}

void WRSpawnerLoot::Respawn(DynamicEventType&) {
  if (!KindFlag(EconomyCategoryEntry::kRespawn)) return;
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return;
  index_->Revalidate(economy->Loot());
  const bool logged = LogFlag(kLogLootRespawn);
  for (int32_t turn = 0; turn < respawnTypes; ++turn) {
    WRStatItem* const type = economy->ClassHierarchy().NextRespawnCandidate();
    if (type == nullptr) break;
    // A candidate without the missing flag gets 0 here, so the attempt loop below does not run for
    // it, but it still uses up a turn.
    const int32_t missing =
        (type->flags & WRStatItem::kMissing) != 0 ? type->nominal - type->count : 0;
    if (logged) {
      LogWithFlags(9, "LootRespawner: [RESPAWN CANDIDATE] %s missing:%d [cnt:%d, nom:%d, min:%d, max:%d]",
                   ClassName(*type), missing, type->count, type->nominal, type->minimum,
                   type->maximum);
    }
    // With nominal 80, count 20 and the fallback limits, missing is 60, wanted is min(50, 60) =
    // 50, and up to 100 attempts are made.
    const int32_t wanted = std::min(respawnLimit, missing);
    int32_t placed = 0;
    for (int32_t attempt = 0; attempt < wanted * respawnAttempt; ++attempt) {
      // A failed attempt uses up one of the tries but does not end the turn, since the next search
      // starts from another random place.
      if (!TrySpawnType(*type, false, true)) continue;
      ++respawnedCount;
      ++placed;
      if (type->restock > 0.0f) type->restockTimer = type->restock;
      // A type with a restock time has just had its timer set, so it gets one item in this turn;
      // the others go on until wanted is reached.
      if (placed >= wanted || type->restockTimer > 0.0f) break;
    }
    if (logged) {
      LogWithFlags(9, "LootRespawner: %s respawned:%d missing:%d", ClassName(*type), placed,
                   missing - placed);
    }
  }
}

// Offers every spawnable type once to this one group. Neither the group's slots nor the type's
// current count hold it back, only the range, the players, the lasting test and what
// SpawnInContainer checks. The index is not used, so no Revalidate is needed.
bool WRSpawnerLoot::ForceLootSpawn(DynamicEventType& event, WRLoot_Group& group, int32_t) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return false;
  WRLoot& loot = economy->Loot();
  const std::string* const groupName = WRLoot::Entry(loot.GroupNames(), group.name);
  LstF("ForceLootSpawn: \"%s\"", groupName != nullptr ? groupName->c_str() : "");
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  const float rangeSquared = RangeSquared(settings);
  const EconomyDataMode mode = loot.DataMode();
  int32_t placed = 0;
  economy->ClassHierarchy().ForEachType([&](WRStatItem& type) {
    if (!MaySpawnNow(type, mode) || type.nominal <= 0) return;
    if (!GroupAccepts(type, group, settings.debugAreaCentre, rangeSquared, false, false)) return;
    WRLoot_Container* const container = group.PickContainer(CategoryOf(type, mode), type.tags, mode);
    if (container == nullptr) return;
    Entity* const item = SpawnInContainer(*container, type);
    if (item == nullptr) return;
    ++placed;
    // The link ties the item to the event that caused it; only entities of this class get one, and
    // the others still count as placed.
    if (TheEconomyWorld().IsKindOf(*item, EconomyEntityClass::kEntityAI)) {
      if (EconomyLink* const link = TheEconomyEntityStore().EnsureLink(*item)) {
        link->event = &event;
        link->sourceKind = EconomyLink::kLoot;
      }
    }
    LstF("  %s", ClassName(type));
  });
  LstF("  total items spawned: %d", placed);
  return placed > 0;
}
