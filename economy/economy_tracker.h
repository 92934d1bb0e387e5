#pragma once
// The economy's table of players and tallies: where the players are (so that
// spawns keep away from them), the positions of the counted vehicles and
// event objects (so that dynamic events keep away from each other), the
// players one by one for the spawners, and what the current counting cycle
// found of vehicles, event objects, infected, animals and items.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"
#include "economy/int_key_hash_map.h"

class Entity;

// One player as the economy tracks it.
struct EconomyPlayer {
  float x = 0.0f;
  float z = 0.0f;
  int32_t networkId = 0;
  // Raised for every dynamic event the vehicle spawner places around it.
  int32_t eventSpawns = 0;
  bool claimed = false;
};

// A counted vehicle or event building: where it stands and its event's
// index, -1 without an event.
struct EconomyEventObject {
  float x = 0.0f;
  float z = 0.0f;
  int32_t eventIndex = -1;
};

class EconomyTracker {
 public:
  static constexpr float kRefreshPeriod = 0.456f;
  static constexpr size_t kMaxEventObjects = 256;
  // Another event's objects, and objects of no event, keep spawns this far.
  static constexpr float kOtherEventDistance = 20.0f;

  EconomyTracker();
  ~EconomyTracker();
  EconomyTracker(const EconomyTracker&) = delete;
  EconomyTracker& operator=(const EconomyTracker&) = delete;

  // A player's connection became a player: a record at (0, 0), last in the
  // order with the cursor on it. An id already tracked keeps its record.
  void AddPlayer(int32_t networkId);
  // The record leaves the table and the id the order (the last id takes
  // its place); two or more ids left are sorted by event spawns, fewest
  // first and equal counts in their order, and the cursor goes to 0.
  void RemovePlayer(int32_t networkId);
  // The record at the cursor, which then advances (back to 0 first once it
  // reached the table's count); null while no player is tracked.
  EconomyPlayer* NextPlayer();
  EconomyPlayer* FindPlayer(int32_t networkId) const { return table_.Find(networkId); }
  int32_t PlayerCount() const { return static_cast<int32_t>(order_.size()); }
  // The ids in round-robin order.
  const std::vector<int32_t>& Order() const { return order_; }
  int32_t Cursor() const { return cursor_; }

  // Every 0.456 s: each player's position from the character its identity
  // controls (without a network server, the local character's position).
  void RefreshPlayerPositions(float dt);
  void ClearPlayerClaims();
  // Players not yet claimed within the outer radius; those also within the
  // inner radius are claimed. Answers the outer count.
  int32_t CountPlayersNear(const Vector3& point, float innerRadius, float outerRadius,
                           int32_t& innerCount, int32_t& outerCount);
  // No player within the radius (horizontally); always with avoidance off.
  bool IsClearOfPlayers(const Vector3& point, float radius) const;
  // No record of the same event within the radius and no other record
  // within 20 m.
  bool IsClearOfEventObjects(const Vector3& point, float radius, int32_t eventIndex) const;
  // Switches avoidance and logs the state it had before.
  void ToggleAvoidance();
  bool AvoidanceEnabled() const { return avoidance_; }
  const Vector3& LocalPosition() const { return localPosition_; }

  // Counts one object of the cycle (cars, event buildings, infected,
  // animals, items), filing the contents of counted characters and
  // vehicles in the class statistics.
  void TallyObject(Entity& entity, float time);
  // A vehicle or event object's record; false once 256 are kept.
  bool AddEventObject(const Vector3& position, int32_t eventIndex);
  const std::vector<EconomyEventObject>& EventObjects() const { return eventObjects_; }
  void ResetTally();
  // The players and items of the cycle into the class statistics.
  void FinishTally();

  int32_t VehicleTally() const { return vehicles_; }
  int32_t EventObjectTally() const { return eventObjectCount_; }
  int32_t InfectedTally() const { return infected_; }
  int32_t AnimalTally() const { return animals_; }
  int32_t ItemTally() const { return items_; }

 private:
  bool LocalPositionKnown() const {
    return localPosition_.x != 0.0f || localPosition_.y != 0.0f || localPosition_.z != 0.0f;
  }
  void SortOrderByEventSpawns();

  // The records, owned here, in the order they came; the table finds them.
  std::vector<std::unique_ptr<EconomyPlayer>> records_;
  IntKeyHashMap<EconomyPlayer> table_;
  std::vector<int32_t> order_;
  int32_t cursor_ = 0;
  bool avoidance_ = true;
  Vector3 localPosition_{0.0f, 0.0f, 0.0f};
  float refreshTimer_ = 0.0f;
  std::vector<EconomyEventObject> eventObjects_;
  int32_t vehicles_ = 0;
  int32_t eventObjectCount_ = 0;
  int32_t infected_ = 0;
  int32_t animals_ = 0;
  int32_t items_ = 0;
};
