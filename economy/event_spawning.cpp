// The dynamic events' share of the economy: one object of an event placed in
// the world with its loot and infected zone, the refusals that keep events
// away from players and from each other, the round robin that drives the
// spawners, the counting cycle and the two listings.

#include <string>

#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_tracker.h"
#include "economy/economy_world.h"
#include "economy/event_spawner.h"
#include "economy/infected_spawner.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"

namespace {

// The storage categories of infected and animal classes.
constexpr int32_t kZombieStorage = 4;
constexpr int32_t kAnimalStorage = 3;
// Attempts per item a container may take.
constexpr int32_t kLootAttemptsPerItem = 10;
constexpr float kInfectedZoneRadius = 20.0f;

double PositionX(const Vector3& at) { return static_cast<double>(at.x); }
double PositionZ(const Vector3& at) { return static_cast<double>(at.z); }

// The loot classes one container definition takes.
class ContainerClassFilter final : public LootClassFilter {
 public:
  ContainerClassFilter(const WRLoot_ContainerDef& container, EconomyDataMode mode)
      : container_(container), mode_(mode) {}
  bool Accepts(int32_t category, const std::vector<int32_t>& tags) const override {
    return container_.Accepts(category, tags, mode_);
  }

 private:
  // Held by reference, so the filter must not outlive the definition; FillEventContainer builds it
  // as a temporary for a single call.
  const WRLoot_ContainerDef& container_;
  EconomyDataMode mode_;
};

// The names are indexed by EventCategory and must keep its order. A null spawner and a value
// outside the table both read as None.
const char* SpawnerCategoryName(const WRSpawner* spawner) {
  static constexpr const char* kNames[] = {"None",     "Vehicle", "Static", "Loot",
                                           "Infected", "Animal",  "Ambient"};
  if (spawner == nullptr) return kNames[0];
  const auto index = static_cast<size_t>(spawner->Category());
  return index < std::size(kNames) ? kNames[index] : kNames[0];
}

}  // namespace

bool DynamicEvents::EventLogging() const {
  return settings_ != nullptr && (settings_->backend.debugLogFlags & kLogEvents) != 0;
}

// Picks a child class, applies the refusals, makes the object and then adds contents, loot,
// infected zone and tallies. With force the child's limit and both distance tests are skipped, but
// an event without classes or a failed creation still gives false. The event's own maximum is not
// tested here; on the restock path RestockDue has done that before.
bool DynamicEvents::SpawnEvent(DynamicEventType& event, const Vector3& position, float angle,
                               bool force, bool checkOthers) {
  DynamicEventChild* const child = event.PickChild();
  if (child == nullptr) {
    LstF("!!! DynamicEvent  \"%s\" has no classes", event.name.c_str());
    // RestockDue turns the event away from now on, so the restock path does not repeat this
    // message tick after tick.
    event.noClasses = true;
    return false;
  }
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return false;
  const bool logging = EventLogging();
  if (!force) {
    const int32_t mode = event.flags & event_restock::kModeMask;
    // In the other modes the child's maximum is no limit. A full child ends this attempt instead
    // of leading to another child; the next attempt picks anew.
    if ((mode == event_restock::kAlways || mode == event_restock::kBelowMaxRespectingChild) &&
        child->count >= child->maximum) {
      return false;
    }
    if (!economy->Tracker().IsClearOfPlayers(position, event.safeRadius)) {
      if (logging) {
        LogWithFlags(1, "  DynamicEvent [%s] EventID:[%d] spawn refused... too close to player.",
                     event.name.c_str(), event.index);
      }
      return false;
    }
    if (checkOthers &&
        !economy->Tracker().IsClearOfEventObjects(position, event.distanceRadius, event.index)) {
      if (logging) {
        LogWithFlags(1,
                     "  DynamicEvent [%s] EventID:[%d] spawn refused... too close to another one.",
                     event.name.c_str(), event.index);
      }
      return false;
    }
  }
  float lifetime = 0.0f;
  // An override above 0 beats the event's settings. Otherwise flags 0x2 pass the event's lifetime
  // on, while 0x6 leaves it at 0. A 0 does not mean instant expiry: it tells the functions below
  // to leave the link's lifetime as it is.
  if (lifetimeOverride > 0.0f) {
    lifetime = lifetimeOverride;
  } else if ((event.flags & 0x2) != 0 && (event.flags & 0x4) == 0) {
    lifetime = event.lifetime;
  }
  WRClass* const economyClass = economy->FindClassByHash(child->type);
  // A null class makes CreateEventObject return null, so economyClass may be dereferenced freely
  // after the test that follows.
  Entity* const object = CreateEventObject(event, economyClass, position, angle, lifetime);
  if (object == nullptr) return false;
  economy->FillContents(*object, *economyClass);
  // Both counts rise at once instead of waiting for the next counting cycle, so the child's limit
  // above also holds for several spawns between two cycles.
  ++event.currentCount;
  ++child->count;
  if (event.primarySpawner != nullptr) event.primarySpawner->CountEntity(*object);
  // The two bounds only switch the loot on or off: 2 to 5 turns it on, 0 to 0 and 5 to 2 leave it
  // off. How many items are placed follows from the container definitions.
  if (child->lootMaximum >= child->lootMinimum && child->lootMaximum > 0)
    SpawnEventLoot(event, *child, *object, lifetime, position);
  if (event.HasInfectedZoneSpawner()) CreateInfectedZone(event, *object, position);
  economy->Tracker().TallyObject(*object, 0.0f);
  GetCentralEconomySettings().spawnedItemCounter += 1;
  if (logging) {
    LogWithFlags(1, "  Spawned DynamicEvent %s EventID:[%d] CurrentID:[%d] at [%0.0f,%0.0f]",
                 economyClass->name.c_str(), event.index, currentSpawnId, PositionX(position), PositionZ(position));
  }
  // Advanced last, and only on success, so the object, its loot and the log lines of one spawn
  // share the same id.
  ++currentSpawnId;
  return true;
}

// Infected and animal classes are made as characters, where the angle is not used; the rest are
// made as vehicle objects. The link then ties the object to its event. An object that gets no link
// is still returned, so a non-null result does not prove that its event is recorded.
Entity* DynamicEvents::CreateEventObject(DynamicEventType& event, WRClass* economyClass,
                                         const Vector3& position, float angle, float lifetime) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economyClass == nullptr || economy == nullptr) return nullptr;
  Entity* object = nullptr;
  int32_t category = EconomyLink::kEventMainObject;
  if (economyClass->storageCategory == kZombieStorage) {
    object = economy->SpawnCharacter(position, economyClass->name, true, true);
    category = EconomyLink::kCharacter;
  } else if (economyClass->storageCategory == kAnimalStorage) {
    object = economy->SpawnCharacter(position, economyClass->name, true, true);
    category = EconomyLink::kAnimal;
  } else {
    // An angle of 0 or less gives a random heading.
    object = economy->SpawnVehicleObject(position, angle, economyClass->name, true, true);
  }
  if (object == nullptr) LstF("!!! ProxyVehicle, unable to create %s", economyClass->name.c_str());
  // A failed creation also ends with a null link, so it logs both messages and returns null
  // through the branch below.
  EconomyLink* const link =
      object != nullptr && TheEconomyWorld().IsKindOf(*object, EconomyEntityClass::kEntityAI)
          ? TheEconomyEntityStore().EnsureLink(*object)
          : nullptr;
  if (link == nullptr) {
    LstF("!!! DynamicEvent requires properly configured AI.");
    return object;
  }
  link->event = &event;
  link->sourceKind = category;
  link->eventSpawnIndex = currentSpawnId;
  // A lifetime of 0 means that none was chosen, and the value already on the link stays.
  if (lifetime > 0.0f) link->lifetime = lifetime;
  return object;
}

// Registers the object as a loot group under its class name and fills each container of the
// matching definition. The answer is the number of items placed, 0 when there is no group or no
// definition for it.
int32_t DynamicEvents::SpawnEventLoot(DynamicEventType& event, const DynamicEventChild& child,
                                      Entity& object, float lifetime, const Vector3& position) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return 0;
  WRLoot& loot = economy->Loot();
  const WRClass* const childClass = economy->FindClassByHash(child.type);
  const std::string childName = childClass != nullptr ? childClass->name : std::string();
  int32_t placed = 0;
  WRLoot_Group* const set = loot.AddGroupForObject(childName, object, false);
  if (set != nullptr) {
    if (EconomyLink* const link = TheEconomyEntityStore().EnsureLink(object)) link->lootGroup = set;
    // The group stores its name as an index, which has to be turned back into text before the
    // definition can be looked up.
    const std::string* const setName = WRLoot::Entry(loot.GroupNames(), set->name);
    const WRLoot_GroupDef* const definition =
        setName != nullptr ? loot.FindGroupDef(*setName) : nullptr;
    if (definition == nullptr) {
      LstF("!!! Attempt to spawn unknown class :: %s", setName != nullptr ? setName->c_str() : "");
    } else {
      for (const auto& container : definition->containers)
        placed += FillEventContainer(event, *container, *set, lifetime);
    }
  }
  if (EventLogging()) {
    LogWithFlags(1,
                 "  Loot for DynamicEvent \"%s\" EventID:[%d] CurrentID[%d] at [%0.2f,%0.2f]: %d "
                 "items added...",
                 childName.c_str(), event.index, currentSpawnId, PositionX(position), PositionZ(position), placed);
  }
  return placed;
}

// Places up to lootmax items by random tries. Each try draws a location, takes a free point there
// and then draws a class; a miss at any step uses up the try. With lootmax 3 there are at most 30
// tries, so a crowded group can end with fewer items. The economy pointer is dereferenced
// untested, so callers must have checked it, as SpawnEventLoot does.
int32_t DynamicEvents::FillEventContainer(DynamicEventType& event,
                                          const WRLoot_ContainerDef& container, WRLoot_Group& set,
                                          float lifetime) {
  CentralEconomy& economy = *CentralEconomy::Get();
  WRLoot& loot = economy.Loot();
  std::vector<WRClass*> candidates;
  economy.CollectLootClasses(ContainerClassFilter(container, loot.DataMode()), candidates);
  if (candidates.empty()) return 0;
  const int32_t wanted = container.lootmax;
  int32_t placed = 0;
  for (int32_t attempt = 0; attempt < kLootAttemptsPerItem * wanted; ++attempt) {
    if (container.locations.empty() || placed >= wanted) break;
    const size_t drawn = LootRandomStart(container.locations.size(), GlobalEventUniform());
    // The definition and the group meet through the index of the location's name. A drawn location
    // that this group does not have costs the try and nothing more.
    const int32_t nameIndex = loot.LocationNames().IndexOf(container.locations[drawn]->name);
    WRLoot_Container* const points = nameIndex >= 0 ? set.FindContainer(nameIndex) : nullptr;
    if (points == nullptr) continue;
    WRLoot_Point* const point = points->PickFreePoint();
    if (point == nullptr) continue;
    // Used from now on, even when no item is made there.
    point->flags |= kLootPointOccupied;
    WRClass* const chosen =
        candidates.size() == 1
            ? candidates.front()
            : candidates[LootRandomStart(candidates.size(), GlobalEventUniform())];
    const WRStatItem* const type = chosen->statItem;
    // A type already at its maximum costs the try, and the point drawn for it stays occupied. A
    // class without a stat item has no such limit.
    if (type != nullptr && WRClassHierarchy::Total(*type) >= type->maximum) continue;
    CentralEconomySettings& settings = GetCentralEconomySettings();
    settings.economySpawning = true;
    Entity* const item = economy.SpawnLootAt(*chosen, *point, true, false, false, true);
    // Lowered before the null test, because the continue of a failed spawn would otherwise leave
    // the mark set.
    settings.economySpawning = false;
    if (item == nullptr) continue;
    // The counters rise only for items really made, so occupied can be lower than the number of
    // points flagged as occupied.
    ++set.lootCount;
    ++points->occupied;
    if (EconomyLink* const link = TheEconomyEntityStore().EnsureLink(*item)) {
      link->event = &event;
      link->sourceKind = EconomyLink::kLoot;
      link->eventSpawnIndex = currentSpawnId;
      if (lifetime > 0.0f) link->lifetime = lifetime;
    }
    ++placed;
  }
  return placed;
}

void DynamicEvents::CreateInfectedZone(DynamicEventType& event, Entity& object,
                                       const Vector3& position) {
  // A dynamic_cast of a null pointer gives null, so an event without a secondary spawner stops
  // here just like one with a spawner of another kind.
  auto* const spawner = dynamic_cast<WRSpawnerZombies*>(event.secondarySpawner.get());
  if (spawner == nullptr) return;
  InfectedZone* const zone = spawner->CreateZone(position, kInfectedZoneRadius);
  if (zone == nullptr) return;
  zone->owner = spawner;
  zone->smin = 1;
  zone->smax = 1;
  zone->dmin = 0;
  zone->dmax = 5;
  zone->persistent = 1;
  if (EconomyLink* const link = TheEconomyEntityStore().EnsureLink(object)) {
    link->zone = zone;
    zone->AddEntity(*link);
  }
  if (EventLogging()) {
    LogWithFlags(1, "  Infected Zone for DynamicEvent \"%s\" ID[%d] at [%0.2f,%0.2f]...",
                 event.name.c_str(), currentSpawnId, PositionX(position), PositionZ(position));
  }
}

// The timer and the mark change only on success. A refused attempt leaves the event due, so it is
// tried again on a later update, while a successful one makes it wait both for the timer to reach
// restock and for EndCount.
bool DynamicEvents::RestockSpawn(const Vector3& position, float angle, DynamicEventType& event,
                                 bool checkOthers) {
  if (!SpawnEvent(event, position, angle, false, checkOthers)) return false;
  event.timer = 0.0f;
  event.spawnedSinceCount = true;
  return true;
}

// Does the same bookkeeping as RestockSpawn, so a forced spawn also puts off the event's next
// restock.
bool DynamicEvents::ForceSpawn(std::string_view eventName, const Vector3& position, float angle) {
  DynamicEventType* const event = FindType(eventName);
  if (event == nullptr || !SpawnEvent(*event, position, angle, true, false)) return false;
  event->timer = 0.0f;
  event->spawnedSinceCount = true;
  return true;
}

// Borrows the first event whose primary spawner is a Loot one, since the object needs an event to
// belong to. True means that at least one item was placed; an object that got no loot gives false
// and is not removed here.
bool DynamicEvents::SpawnTestGroup(std::string_view className, const Vector3& position,
                                   float angle) {
  CentralEconomy* const economy = CentralEconomy::Get();
  WRClass* const root = economy != nullptr ? economy->RootClass() : nullptr;
  WRClass* const economyClass = root != nullptr ? root->FindByName(className) : nullptr;
  if (economyClass == nullptr) return false;
  DynamicEventType* lootEvent = nullptr;
  for (const auto& type : types_) {
    if (type->primarySpawner != nullptr &&
        type->primarySpawner->Category() == EventCategory::kLoot) {
      lootEvent = type.get();
      break;
    }
  }
  if (lootEvent == nullptr) {
    LstF("!!! Cannot spawn group \"%s\" - There is no Loot Spawner present.",
         economyClass->name.c_str());
    return false;
  }
  Entity* const object = CreateEventObject(*lootEvent, economyClass, position, angle, 0.0f);
  if (object == nullptr) return false;
  auto* const spawner = dynamic_cast<WRSpawnerLoot*>(lootEvent->primarySpawner.get());
  WRLoot_Group* const set = economy->Loot().AddGroupForObject(economyClass->name, *object, false);
  int32_t placed = 0;
  if (spawner != nullptr && set != nullptr) {
    // ForceLootSpawn answers only whether it placed anything, so the number is read from the
    // group.
    placed = spawner->ForceLootSpawn(*lootEvent, *set, currentSpawnId) ? set->lootCount : 0;
    // Replaces the source kind CreateEventObject wrote with kLoot and sets the lifetime to 0
    // outright, where the other spawns would leave it alone.
    if (EconomyLink* const link = TheEconomyEntityStore().EnsureLink(*object)) {
      link->event = lootEvent;
      link->sourceKind = EconomyLink::kLoot;
      link->eventSpawnIndex = currentSpawnId;
      link->lifetime = 0.0f;
      link->lootGroup = set;
    }
  }
  if (EventLogging()) {
    LogWithFlags(1, "  Loot for TestEvent \"%s\" ID[%d] at [%0.2f,%0.2f]: %d items added...",
                 economyClass->name.c_str(), currentSpawnId, PositionX(position), PositionZ(position), placed);
  }
  return placed > 0;
}

// Gives the event at the cursor its turn and advances the timers of all events. A turn lasts
// Repeat() ticks: with 3 the countdown is loaded and falls to 2, then 1, then 0, and the cursor
// moves on at the end of that third tick. An event without a primary spawner holds the turn for
// one tick.
void DynamicEvents::Tick(float dt) {
  bool done = true;
  const auto count = static_cast<int32_t>(types_.size());
  // Every mark first: a secondary spawner updates the chained event, which
  // may come later in the list.
  for (int32_t i = 0; i < count; ++i) types_[static_cast<size_t>(i)]->currentInRoundRobin = i == cursor_;
  if (cursor_ < count) {
    if (WRSpawner* const primary = types_[static_cast<size_t>(cursor_)]->primarySpawner.get()) {
      if (primary->repeatCountdown <= 0) primary->repeatCountdown = primary->Repeat();
      --primary->repeatCountdown;
      done = primary->repeatCountdown <= 0;
    }
  }
  // The common update restocks only the current event; a kind whose own
  // update does more says so and is asked every tick.
  const auto asks = [](const WRSpawner* spawner, const DynamicEventType& event) {
    return spawner != nullptr && (event.currentInRoundRobin || spawner->updatesEveryTick);
  };
  for (const auto& type : types_) {
    DynamicEventType& event = *type;
    event.timer += dt;
    if (asks(event.primarySpawner.get(), event)) event.primarySpawner->OnUpdate(event, dt);
    // It is the chained event's mark that is tested, so a secondary spawner is normally asked when
    // the cursor stands on the chained event, not on the event that owns the spawner.
    if (event.chainedEvent != nullptr && asks(event.secondarySpawner.get(), *event.chainedEvent))
      event.secondarySpawner->OnUpdate(*event.chainedEvent, dt);
  }
  // The test for an empty list avoids a modulo by zero; otherwise the cursor wraps from the last
  // event to the first.
  if (done) cursor_ = count > 0 ? (cursor_ + 1) % count : 0;
}

void DynamicEvents::InitSpawners() {
  for (const auto& type : types_) {
    if (type->primarySpawner != nullptr) type->primarySpawner->OnInit(*type);
    // As in the other calls, the secondary spawner works on the chained event and is passed over
    // without one.
    if (type->secondarySpawner != nullptr && type->chainedEvent != nullptr)
      type->secondarySpawner->OnInit(*type->chainedEvent);
  }
}

void DynamicEvents::ReadSpawnerGlobals(const EconomyVariables& globals, bool secondaryToo) {
  for (const auto& type : types_) {
    if (type->primarySpawner != nullptr) type->primarySpawner->ReadGlobals(globals);
    if (secondaryToo && type->secondarySpawner != nullptr)
      type->secondarySpawner->ReadGlobals(globals);
  }
}

// Opens a counting cycle, to be followed by CountObject for the objects and then EndCount. In
// between currentCount holds a partial number, which the cleared countComplete tells readers.
void DynamicEvents::BeginCount() {
  for (const auto& type : types_) {
    type->currentCount = 0;
    type->countComplete = false;
    for (DynamicEventChild& child : type->children) child.count = 0;
    if (type->primarySpawner != nullptr) type->primarySpawner->BeginCount();
    if (type->secondarySpawner != nullptr) type->secondarySpawner->BeginCount();
  }
  if (CentralEconomy* const economy = CentralEconomy::Get()) {
    economy->Debug().ResetCycleCount();
    economy->Tracker().ResetTally();
  }
}

void DynamicEvents::CountObject(Entity& entity) {
  if (!TheEconomyWorld().IsKindOf(entity, EconomyEntityClass::kEntityAI)) return;
  const EconomyLink* const link = TheEconomyEntityStore().Link(entity);
  if (link == nullptr || link->event == nullptr) return;
  DynamicEventType& event = *link->event;
  // Both spawners are asked before anything is decided, so each can keep its own tally. An object
  // that neither claims still counts for the event, as the base CountEntity answers false; one
  // that only the secondary claims does not.
  const bool primary = event.primarySpawner != nullptr && event.primarySpawner->CountEntity(entity);
  const bool secondary =
      event.secondarySpawner != nullptr && event.secondarySpawner->CountEntity(entity);
  // The infected of the event's zone are the zone's, not the event's.
  if (!(secondary && !primary)) ++event.currentCount;
}

// Closes the cycle. Clearing spawnedSinceCount lets RestockDue consider the event again, now with
// complete counts. lastCounted keeps the full number while the next cycle starts currentCount over
// from 0.
void DynamicEvents::EndCount() {
  for (const auto& type : types_) {
    type->spawnedSinceCount = false;
    if (type->primarySpawner != nullptr) type->primarySpawner->EndCount();
    if (type->secondarySpawner != nullptr) type->secondarySpawner->EndCount();
    type->countComplete = true;
    type->lastCounted = type->currentCount;
  }
  if (CentralEconomy* const economy = CentralEconomy::Get()) economy->Tracker().FinishTally();
  DumpEventCounts();
}

void DynamicEvents::DumpEventCounts() const {
  if (!EventLogging()) return;
  LstF("[&] DynamicEvent Types (%d):", TypeCount());
  for (const auto& type : types_) LstF("  %s (%d)", type->name.c_str(), type->currentCount);
}

// Listed whether or not event logging is on, unlike the counts above. An event without a primary
// spawner shows type None, inactive and repeat 1, which matches the single tick that Tick gives
// it.
void DynamicEvents::DumpEvent() const {
  for (const auto& type : types_) {
    const WRSpawner* const primary = type->primarySpawner.get();
    LogWithFlags(1, "  name:%s, type:%s, active:%s, repeat:%d", type->name.c_str(),
                 SpawnerCategoryName(primary),
                 primary != nullptr && primary->enabled != 0 ? "yes" : "no",
                 primary != nullptr ? primary->Repeat() : 1);
  }
}
