/*
 * Executes queued clean-up requests, each by one walk in which the World hands over entities one
 * at a time. Process starts the walk for the head request, Visit judges each entity by that
 * request's mode, and the counts gather in the head itself. Marking only writes a lifetime of -1
 * into the economy link; deletion happens in Remove, which VisitLifetime alone calls. Remove may
 * append a request in mid-walk, so a reference into requests_ must be taken afresh after it.
 */
#include "economy/cleanup_queue.h"

#include <algorithm>
#include <limits>

#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_tracker.h"
#include "economy/economy_variables.h"
#include "economy/economy_world.h"
#include "economy/infected_spawner.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"

namespace {

std::string StatisticsTypeNameOf(const Entity& entity) {
  return std::string(TheEconomyWorld().StatisticsTypeName(entity));
}

double X(const Vector3& position) { return static_cast<double>(position.x); }
double Z(const Vector3& position) { return static_cast<double>(position.z); }

bool CleanupLogged() { return GetCentralEconomySettings().LogFlag(kLogCleanup); }

// What a lifetime pass found of an object.
enum class LifetimeStatus { kAlive, kMarked, kDepletedNow };

}  // namespace

// The limit is copied when the pass is queued, so a later ReadGlobals leaves waiting passes as
// they are. Other modes keep 0, no limit.
void CleanupQueue::PushPass(int32_t mode, float timeStep) {
  CleanupRequest request;
  request.mode = mode;
  request.timeStep = timeStep;
  if (mode == kLifetime) request.limit = lifetimeLimit_;
  requests_.push_back(request);
}

void CleanupQueue::PushRequest(int32_t mode, const Vector3& position, float value,
                               int32_t eventSpawnId) {
  CleanupRequest request;
  request.mode = mode;
  request.position = position;
  request.value = value;
  request.eventSpawnId = eventSpawnId;
  if (mode == kLifetime) request.limit = lifetimeLimit_;
  requests_.push_back(request);
}

void CleanupQueue::PushZoneRequest(int32_t mode, const Vector3& position, float value,
                                   InfectedZone* zone, int32_t limit) {
  CleanupRequest request;
  request.mode = mode;
  request.position = position;
  request.value = value;
  request.zone = zone;
  request.limit = limit;
  requests_.push_back(request);
}

// The margin travels in the request's value; this mode does not read the position. Process takes
// the head, so the new request runs within this call when the queue was empty before, and
// otherwise waits its turn.
void CleanupQueue::RemoveOutsideMap(float margin) {
  PushRequest(kOutsideMap, Vector3(0.0f, 0.0f, 0.0f), margin, -1);
  Process();
}

void CleanupQueue::RemoveDamaged(float threshold) {
  PushRequest(kDamaged, Vector3(0.0f, 0.0f, 0.0f), threshold, -1);
  Process();
}

void CleanupQueue::TrimZone(const Vector3& position, float radius, InfectedZone* zone,
                            int32_t limit) {
  PushZoneRequest(kZoneSurplus, position, radius, zone, limit);
  Process();
}

// Without an economy no walk takes place, yet the request still leaves the queue and the answer is
// true, so ProcessUntilEmpty comes to an end.
bool CleanupQueue::Process() {
  if (requests_.empty()) return false;
  CentralEconomy* const economy = CentralEconomy::Get();
  // The head stays at index 0 while the walk appends requests; the array
  // may move, so it is always reached by its index.
  constexpr size_t kHead = 0;
  const bool lifetimePass = requests_[kHead].mode == kLifetime;
  // Pending time goes to one lifetime pass only: with 10 pending and a step of 2 this pass ages by
  // 12, the next by its own step again.
  if (lifetimePass && pendingTime_ > 0.0f) {
    requests_[kHead].timeStep += pendingTime_;
    pendingTime_ = 0.0f;
  }
  if (economy != nullptr) {
    const float size = economy->WorldSize();
    // The other modes walk everything: objects off the map are what the
    // outside-map request looks for. The lifetime pass's first and last
    // slices take what lies below 0 and beyond the edge, so that every
    // object ages in one slice.
    // The World hands each entity of the strip to CentralEconomy::CleanupLifetimes.
    const bool wholeWorld = !lifetimePass;
    constexpr float kOpen = std::numeric_limits<float>::infinity();
    // In a world of 1000 a slice from 0.25 to 0.5 covers 250 to 500, while one from 0 to 0.25
    // covers everything up to 250, negative coordinates included.
    const float lower = wholeWorld || sliceStart_ <= 0.0f ? -kOpen : size * sliceStart_;
    const float upper = wholeWorld || sliceEnd_ >= 1.0f ? kOpen : size * sliceEnd_;
    TheEconomyWorld().CleanupLifetimesInStrip(lower, upper);
  }
  const CleanupRequest& executed = requests_[kHead];
  if (CleanupLogged() && executed.visited > 0) {
    LogWithFlags(1,
                 lifetimePass ? "  Items deleted: %d, of: %d"
                              : "  Items batched for deletion: %d, of: %d",
                 executed.deleted, executed.visited);
  }
  // The last request takes the place of the finished one, which saves shifting the array but
  // changes the order: of A, B, C, after A comes C, then B.
  requests_[kHead] = requests_.back();
  requests_.pop_back();
  return true;
}

// Counts on the head request without looking at its limit. An object marked earlier is marked and
// counted again.
bool CleanupQueue::Mark(Entity& entity) {
  EconomyLink* const link = TheEconomyEntityStore().EnsureLink(entity);
  if (link == nullptr) return false;
  link->lifetime = -1.0f;
  ++requests_.front().deleted;
  return true;
}

bool CleanupQueue::Visit(CentralEconomy& economy, Entity& entity, const Vector3& position) {
  if (requests_.empty()) return false;
  if (!TheEconomyWorld().IsKindOf(entity, EconomyEntityClass::kEntityAI)) return false;
  IEconomyEntityStore& store = TheEconomyEntityStore();
  CleanupRequest& request = requests_.front();
  switch (request.mode) {
    case kLifetime:
      return VisitLifetime(economy, entity, position);
    case kEventSpawnNear: {
      ++request.visited;
      // A negative id takes in every object in the circle; otherwise the link must carry the same
      // spawn id, so loot of a neighbouring event stays.
      if (request.eventSpawnId >= 0) {
        const EconomyLink* const link = store.Link(entity);
        if (link == nullptr || link->eventSpawnIndex != request.eventSpawnId) return false;
      }
      const float dx = position.x - request.position.x;
      const float dz = position.z - request.position.z;
      // Height plays no part, and the edge itself is outside: at radius 10, offsets of 6 and 7
      // give 85 and are marked, 6 and 8 give 100 and are not.
      if (dx * dx + dz * dz >= request.value * request.value) return false;
      return Mark(entity);
    }
    case kMarkAll: {
      ++request.visited;
      if (!Mark(entity)) return false;
      if (CleanupLogged()) {
        LogWithFlags(9, "Depleted lifetime for %s at %0.0f, %0.0f",
                     StatisticsTypeNameOf(entity).c_str(), X(position), Z(position));
      }
      return true;
    }
    case kOutsideMap: {
      ++request.visited;
      // A margin of 50 in a world of 1000 accepts -50 to 1050 on both axes, ends included.
      const float low = -request.value;
      const float high = economy.WorldSize() + request.value;
      const bool inside = position.x >= low && position.x <= high && position.z >= low &&
                          position.z <= high;
      return !inside && Mark(entity);
    }
    case kDamaged: {
      ++request.visited;
      const float damage = std::min(store.TotalDamage(entity), 1.0f);
      // Damage equal to the threshold is enough. Ruined objects are marked whatever their damage,
      // so a threshold above 1, which the capped damage cannot reach, picks them alone.
      if (damage < request.value && !store.IsRuined(entity)) return false;
      return Mark(entity);
    }
    case kZoneSurplus:
      return VisitZoneSurplus(entity, position);
    default:
      return false;
  }
}

// Marks characters of one zone in the order the walk meets them. With a limit of 3 and five
// unmarked ones in the zone, the first three are marked and later entities are turned away
// uncounted; a limit below 1 marks them all.
bool CleanupQueue::VisitZoneSurplus(Entity& entity, const Vector3& position) {
  CleanupRequest& request = requests_.front();
  if (request.limit >= 1 && request.deleted >= request.limit) return false;
  EconomyLink* const link = TheEconomyEntityStore().Link(entity);
  if (link == nullptr || link->sourceKind != EconomyLink::kCharacter) return false;
  ++request.visited;
  if (link->zone != request.zone) return false;
  // One marked earlier neither uses up the limit nor raises the zone's totalCleaned a second time.
  if (link->lifetime < 0.0f) return false;
  link->lifetime = -1.0f;
  if (link->event != nullptr && link->zone != nullptr) {
    LogWithFlags(9, "Depleted lifetime for %s at %0.0f, %0.0f DE: %s Zone index: %d",
                 StatisticsTypeNameOf(entity).c_str(), X(position), Z(position),
                 link->event->name.c_str(), link->zone->index);
  } else {
    LogWithFlags(9, "Depleted lifetime for %s at %0.0f, %0.0f",
                 StatisticsTypeNameOf(entity).c_str(), X(position), Z(position));
  }
  if (request.zone != nullptr) ++request.zone->totalCleaned;
  ++request.deleted;
  return true;
}

// Ages one object, then removes it if its time ran out, gives it a lifetime if it is ruined and
// has none, or leaves it alone. The local lifetime is copied before the ageing, so the tests below
// see the value from before this pass.
bool CleanupQueue::VisitLifetime(CentralEconomy& economy, Entity& entity,
                                 const Vector3& position) {
  IEconomyEntityStore& store = TheEconomyEntityStore();
  EconomyLink* link = store.Link(entity);
  const DynamicEventType* const event = link != nullptr ? link->event : nullptr;
  const float lifetime = link != nullptr ? link->lifetime : 0.0f;
  const int32_t spawnId = link != nullptr ? link->eventSpawnIndex : -1;
  const bool ruined = store.IsRuined(entity);

  // Objects without an event age in each pass that meets them. Below maxLifetime_, an event's
  // object ages with flag 0x2, or with 0x4 once it is ruined or is marked and has no spawn id.
  bool runs = event == nullptr;
  if (event != nullptr && lifetime < static_cast<float>(maxLifetime_)) {
    runs = (event->flags & 0x2) != 0 ||
           ((event->flags & 0x4) != 0 && (ruined || (spawnId < 0 && lifetime < 0.0f)));
  }
  LifetimeStatus status = LifetimeStatus::kAlive;
  if (runs) {
    switch (DepleteLifetime(link, requests_.front().timeStep)) {
      case LifetimeDepletion::kDepletedNow:
        status = LifetimeStatus::kDepletedNow;
        break;
      case LifetimeDepletion::kDepletedBefore:
        status = LifetimeStatus::kMarked;
        break;
      case LifetimeDepletion::kNone:
        break;
    }
  }
  if (status == LifetimeStatus::kDepletedNow && CleanupLogged()) {
    if (event != nullptr) {
      LogWithFlags(9, "Depleted DE lifetime: \"%s\" at %0.0f, %0.0f id=%d", event->name.c_str(),
                   X(position), Z(position), spawnId);
    } else if (spawnId >= 0) {
      LogWithFlags(9, "Depleted DE Loot lifetime: %s at %0.0f, %0.0f id=%d",
                   StatisticsTypeNameOf(entity).c_str(), X(position), Z(position), spawnId);
    } else {
      LogWithFlags(9, "Depleted lifetime for %s at %0.0f, %0.0f",
                   StatisticsTypeNameOf(entity).c_str(), X(position), Z(position));
    }
  }
  CleanupRequest& request = requests_.front();
  // Counts what ran out even if the limit or a nearby player then keeps it, so the log may show 50
  // deleted of 60.
  if (status != LifetimeStatus::kAlive) ++request.visited;
  if (request.limit > 0 && request.deleted >= request.limit) status = LifetimeStatus::kAlive;

  if (status == LifetimeStatus::kAlive) {
    // Exactly 0 is taken as no lifetime set, which covers an entity without a link too. A value
    // other than 0 written below keeps this step from being repeated.
    if (!ruined || lifetime != 0.0f) return false;
    link = store.EnsureLink(entity);
    if (link == nullptr) return false;
    // The standard lifetime of a ruined object.
    if (event != nullptr) {
      const bool eventLifetime = (event->flags & 0x2) != 0 || (event->flags & 0x4) != 0;
      link->lifetime = eventLifetime ? event->lifetime : 0.0f;
    } else {
      link->lifetime = link->type != nullptr ? link->type->lifetime : 0.0f;
    }
    if (event != nullptr && event->HasInfectedZoneSpawner() && link->type != nullptr &&
        link->type->economyClass != nullptr) {
      economy.FillContents(entity, *link->type->economyClass);
    }
    const std::string name = StatisticsTypeNameOf(entity);
    if (link->lifetime != 0.0f) {
      LogWithFlags(9, "Event lifetime:%0.2f for %s at %0.0f, %0.0f",
                   static_cast<double>(link->lifetime), name.c_str(), X(position), Z(position));
    } else if (event != nullptr) {
      // Reached when the event has neither flag or its own lifetime is 0. The value 31622400 fails
      // the test against maxLifetime_ above, so the object does not age from then on.
      link->lifetime = static_cast<float>(maxLifetime_);
      LogWithFlags(9, "Max lifetime:%0.2f for %s at %0.0f, %0.0f",
                   static_cast<double>(link->lifetime), name.c_str(), X(position), Z(position));
    } else {
      link->lifetime = static_cast<float>(lifetimeDefault_);
      LogWithFlags(9, "Default lifetime:%0.2f for %s at %0.0f, %0.0f",
                   static_cast<double>(link->lifetime), name.c_str(), X(position), Z(position));
    }
    return false;
  }
  if (!economy.Tracker().IsClearOfPlayers(position, kRemovalAvoidance)) return false;
  return Remove(economy, entity, position);
}

// Order matters here: the link is read first, then the zone, the economy and the loot group let go
// of the entity, and DeleteWithContents comes last because the link goes with its entity.
bool CleanupQueue::Remove(CentralEconomy& economy, Entity& entity, const Vector3& position) {
  IEconomyEntityStore& store = TheEconomyEntityStore();
  EconomyLink* const link = store.Link(entity);
  DynamicEventType* const event = link != nullptr ? link->event : nullptr;
  const int32_t spawnId = link != nullptr ? link->eventSpawnIndex : -1;
  if (link != nullptr && link->type != nullptr) ++link->type->cleanedUp;
  if (link != nullptr && link->sourceKind == EconomyLink::kEventMainObject && spawnId >= 0) {
    // The event's loot follows its object.
    PushRequest(kEventSpawnNear, position,
                event != nullptr ? event->cleanupRadius : kEventlessCleanupRadius, spawnId);
  }
  if (CleanupLogged()) {
    if (event != nullptr) {
      LogWithFlags(9, "Removing DE: \"%s\" at %0.0f, %0.0f id=%d", event->name.c_str(),
                   X(position), Z(position), spawnId);
    } else if (spawnId >= 0) {
      LogWithFlags(9, "Removing DE Loot: %s at %0.0f, %0.0f id=%d",
                   StatisticsTypeNameOf(entity).c_str(), X(position), Z(position), spawnId);
    } else {
      LogWithFlags(9, "Removing %s at %0.0f, %0.0f", StatisticsTypeNameOf(entity).c_str(),
                   X(position), Z(position));
    }
  }
  if (link != nullptr && link->zone != nullptr && link->sourceKind == EconomyLink::kCharacter) {
    // The zone keeps the links of its infected; this one goes with its entity.
    link->zone->RemoveEntity(*link);
    link->zone = nullptr;
  }
  // Characters have left their zone above. For other event objects the zone is taken from the
  // secondary spawner instead.
  if (link != nullptr && event != nullptr && link->zone != nullptr &&
      link->sourceKind != EconomyLink::kCharacter) {
    WRSpawner* const spawner = event->secondarySpawner.get();
    if (spawner != nullptr && spawner->RemoveZone(*link->zone)) {
      LogWithFlags(9, "Removing assigned zone of spawner %s", spawner->Name().c_str());
    }
    link->zone = nullptr;
  }
  economy.OnObjectRemoved(entity);
  if (link != nullptr && link->lootGroup != nullptr) {
    economy.Loot().RemoveDynamicGroup(link->lootGroup);
    link->lootGroup = nullptr;
  }
  store.DeleteWithContents(entity);
  // Fetched again because the push above may have moved the array. This count is held against the
  // request's limit, while totalDeleted_ runs on across passes until it is reset.
  ++requests_.front().deleted;
  ++totalDeleted_;
  return true;
}

// A CleanupLifetimeLimit of 0 or less lifts the limit for the passes pushed from then on.
void CleanupQueue::ReadGlobals(const EconomyVariables& globals) {
  avoidance_ = globals.GetInt("CleanupAvoidance", kAvoidance);
  lifetimeLimit_ = globals.GetInt("CleanupLifetimeLimit", kLifetimeLimit);
  lifetimeDefault_ = globals.GetInt("CleanupLifetimeDefault", kDefaultLifetime);
}
