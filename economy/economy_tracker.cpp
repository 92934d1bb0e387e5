/*
 * Keeps each player record in three linked places: records_ owns it, table_ finds it by id, and
 * order_ with cursor_ decides whose turn is next, so adding and removing must touch all three.
 * RefreshPlayerPositions feeds the distance tests, which ignore height and compare squares to
 * avoid a root. A counting cycle runs as ResetTally, TallyObject for the objects, then
 * FinishTally. The event object positions gathered on the way are what IsClearOfEventObjects tests
 * against.
 */
#include "economy/economy_tracker.h"

#include <algorithm>
#include <utility>

#include "economy/central_economy.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_world.h"
#include "economy/log_with_flags.h"

namespace {

float HorizontalDistanceSquared(const Vector3& point, float x, float z) {
  const float dx = x - point.x;
  const float dz = z - point.z;
  return dx * dx + dz * dz;
}

// -1 covers both an entity without a link and a link without an event, matching the default index
// of EconomyEventObject.
int32_t EventIndexOf(Entity& entity) {
  const EconomyLink* const link = TheEconomyEntityStore().Link(entity);
  return link != nullptr && link->event != nullptr ? link->event->index : -1;
}

}  // namespace

EconomyTracker::EconomyTracker() {
  // AddEventObject stops at the same limit and ResetTally's clear keeps the storage, so the vector
  // does not reallocate during a cycle.
  eventObjects_.reserve(kMaxEventObjects);
}

EconomyTracker::~EconomyTracker() = default;

void EconomyTracker::AddPlayer(int32_t networkId) {
  if (table_.Find(networkId) != nullptr) return;
  auto record = std::make_unique<EconomyPlayer>();
  record->networkId = networkId;
  // The table holds a bare pointer to the heap record. Moving the unique_ptr, or growing records_,
  // leaves that address valid.
  table_.Insert(networkId, record.get());
  records_.push_back(std::move(record));
  order_.push_back(networkId);
  // The newcomer is served next: with three ids tracked, a fourth sets the cursor to 3, NextPlayer
  // answers it and moves to 4, and the following call wraps to 0.
  cursor_ = static_cast<int32_t>(order_.size()) - 1;
}

void EconomyTracker::RemovePlayer(int32_t networkId) {
  if (EconomyPlayer* const record = table_.Remove(networkId)) {
    const auto owned = std::find_if(records_.begin(), records_.end(),
                                    [record](const auto& held) { return held.get() == record; });
    if (owned != records_.end()) {
      // Swapping with the last and popping avoids shifting the rest, but changes the order of
      // records_. Once popped, the record is destroyed, so pointers from NextPlayer or FindPlayer
      // to it are dead.
      std::swap(*owned, records_.back());
      records_.pop_back();
    }
  }
  const auto place = std::find(order_.begin(), order_.end(), networkId);
  if (place != order_.end()) {
    *place = order_.back();
    order_.pop_back();
  }
  // With one id left the cursor may stand past the end; NextPlayer's range check brings it back to
  // 0.
  if (order_.size() >= 2) {
    SortOrderByEventSpawns();
    cursor_ = 0;
  }
}

// Each pass carries the greatest count to the end, so the next pass can stop one place earlier.
// Ids A, B, C with counts 3, 1, 1 become B, C, A. An id without a record sorts as 0.
void EconomyTracker::SortOrderByEventSpawns() {
  const auto spawnsOf = [this](int32_t id) {
    const EconomyPlayer* const record = table_.Find(id);
    return record != nullptr ? record->eventSpawns : 0;
  };
  // A bubble sort that stops at the first pass without a swap: equal counts
  // keep their order.
  for (size_t end = order_.size(); end > 1; --end) {
    bool swapped = false;
    for (size_t i = 1; i < end; ++i) {
      if (spawnsOf(order_[i - 1]) > spawnsOf(order_[i])) {
        std::swap(order_[i - 1], order_[i]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

EconomyPlayer* EconomyTracker::NextPlayer() {
  // Taking the smaller of the two counts keeps the index inside order_ even if table and order
  // differ in size.
  const auto count = static_cast<int32_t>(std::min<size_t>(table_.Used(), order_.size()));
  if (count == 0) return nullptr;
  if (cursor_ >= count || cursor_ < 0) cursor_ = 0;
  EconomyPlayer* const record = table_.Find(order_[static_cast<size_t>(cursor_)]);
  ++cursor_;
  return record;
}

void EconomyTracker::RefreshPlayerPositions(float dt) {
  refreshTimer_ -= dt;
  if (refreshTimer_ > 0.0f) return;
  // Adding the period instead of setting it carries the overshoot: 0.1 left and a dt of 0.15 give
  // -0.05, then 0.406. After a dt longer than the period the timer can stay at or below 0, so the
  // next call refreshes again.
  refreshTimer_ += kRefreshPeriod;
  const IEconomyWorld& world = TheEconomyWorld();
  if (world.IsServer()) {
    for (const std::unique_ptr<EconomyPlayer>& record : records_) {
      if (record->networkId == 0) continue;
      Vector3 position;
      // A player without a character keeps the last known position.
      if (!world.ControlledCharacterPosition(record->networkId, position)) continue;
      record->x = position.x;
      record->z = position.z;
    }
    return;
  }
  Vector3 position;
  if (world.LocalCharacterPosition(position)) localPosition_ = position;
}

void EconomyTracker::ClearPlayerClaims() {
  for (const std::unique_ptr<EconomyPlayer>& record : records_) record->claimed = false;
}

// Claims last across calls until ClearPlayerClaims, so a player inside one point's inner circle is
// not counted again for the next point. With radii 50 and 100, a player at 30 m raises both counts
// and is claimed, while one at 70 m raises the outer count only and stays available. Off the
// server nothing is claimed.
int32_t EconomyTracker::CountPlayersNear(const Vector3& point, float innerRadius,
                                         float outerRadius, int32_t& innerCount,
                                         int32_t& outerCount) {
  innerCount = 0;
  outerCount = 0;
  const float inner = innerRadius * innerRadius;
  const float outer = outerRadius * outerRadius;
  if (TheEconomyWorld().IsServer()) {
    for (const std::unique_ptr<EconomyPlayer>& record : records_) {
      if (record->claimed) continue;
      const float distance = HorizontalDistanceSquared(point, record->x, record->z);
      // Both limits are exclusive: a player exactly on the outer radius is not counted.
      if (distance >= outer) continue;
      if (distance < inner) {
        record->claimed = true;
        ++innerCount;
      }
      ++outerCount;
    }
  } else if (LocalPositionKnown()) {
    const float distance = HorizontalDistanceSquared(point, localPosition_.x, localPosition_.z);
    if (distance < outer) {
      if (distance < inner) ++innerCount;
      ++outerCount;
    }
  }
  return std::max(innerCount, outerCount);
}

bool EconomyTracker::IsClearOfPlayers(const Vector3& point, float radius) const {
  if (!avoidance_) return true;
  const float limit = radius * radius;
  // A local position of exactly (0, 0, 0) means not yet known and blocks nothing.
  if (LocalPositionKnown() && !TheEconomyWorld().IsServer() &&
      HorizontalDistanceSquared(point, localPosition_.x, localPosition_.z) < limit) {
    return false;
  }
  for (const std::unique_ptr<EconomyPlayer>& record : records_) {
    if (HorizontalDistanceSquared(point, record->x, record->z) < limit) return false;
  }
  return true;
}

// The distance depends on the event. With radius 50, a record of the same event 30 m away blocks
// the point (900 < 2500), while one of another event at 30 m does not (900 against 400).
bool EconomyTracker::IsClearOfEventObjects(const Vector3& point, float radius,
                                           int32_t eventIndex) const {
  const float own = radius * radius;
  constexpr float kOther = kOtherEventDistance * kOtherEventDistance;
  for (const EconomyEventObject& record : eventObjects_) {
    const float limit = record.eventIndex == eventIndex ? own : kOther;
    if (HorizontalDistanceSquared(point, record.x, record.z) < limit) return false;
  }
  return true;
}

void EconomyTracker::ToggleAvoidance() {
  const bool before = avoidance_;
  avoidance_ = !avoidance_;
  LogWithFlags(1, "  [avoidance] Player Avoidance:%s", before ? "Enabled" : "Disabled");
}

bool EconomyTracker::AddEventObject(const Vector3& position, int32_t eventIndex) {
  if (eventObjects_.size() >= kMaxEventObjects) return false;
  eventObjects_.push_back(EconomyEventObject{position.x, position.z, eventIndex});
  if (CentralEconomy* const economy = CentralEconomy::Get()) economy->Debug().AddSpawnMapPoint(position);
  return true;
}

// The class tests run in order and the first match ends the call, so an object enters one tally at
// most. Without an economy, filing is skipped but cars, infected, animals and items are still
// counted.
void EconomyTracker::TallyObject(Entity& entity, float time) {
  IEconomyWorld& world = TheEconomyWorld();
  if (!world.IsKindOf(entity, EconomyEntityClass::kEntityAI)) return;
  CentralEconomy* const economy = CentralEconomy::Get();
  const auto file = [&](Entity& holder, int32_t contentsCode) {
    if (economy != nullptr) economy->ClassHierarchy().FileContents(holder, contentsCode, time);
  };
  if (world.IsKindOf(entity, EconomyEntityClass::kCar)) {
    // A car refused because the list is full is neither filed nor tallied, which keeps the tally
    // in step with the records. Its crew is filed all the same.
    if (AddEventObject(world.Facts(entity).position, EventIndexOf(entity))) {
      file(entity, WRClassHierarchy::kVehicleContents);
      ++vehicles_;
    }
    for (Entity* person : world.HumanCrew(entity)) file(*person, WRClassHierarchy::kPlayerContents);
    return;
  }
  if (world.IsKindOf(entity, EconomyEntityClass::kHumanCharacter)) {
    file(entity, WRClassHierarchy::kPlayerContents);
    return;
  }
  if (world.IsKindOf(entity, EconomyEntityClass::kBuilding)) {
    // Only buildings that belong to a dynamic event type count; ordinary ones stop here.
    if (economy == nullptr || economy->Events().FindTypeOfEntity(entity, world) == nullptr) return;
    if (AddEventObject(world.Facts(entity).position, EventIndexOf(entity))) ++eventObjectCount_;
    return;
  }
  if (world.IsKindOf(entity, EconomyEntityClass::kZombie)) {
    file(entity, WRClassHierarchy::kInfectedContents);
    ++infected_;
    return;
  }
  if (world.IsKindOf(entity, EconomyEntityClass::kAnimal)) {
    file(entity, WRClassHierarchy::kAnimalContents);
    ++animals_;
    return;
  }
  if (world.IsKindOf(entity, EconomyEntityClass::kInventoryItem)) ++items_;
}

void EconomyTracker::ResetTally() {
  eventObjects_.clear();
  vehicles_ = 0;
  eventObjectCount_ = 0;
  infected_ = 0;
  animals_ = 0;
  items_ = 0;
}

void EconomyTracker::FinishTally() {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return;
  // Without a server the local player is the one player, although no record exists for it.
  const int32_t players = TheEconomyWorld().IsServer() ? PlayerCount() : 1;
  economy->ClassHierarchy().SetTrackerCounts(players, items_);
}
