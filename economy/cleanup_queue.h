#pragma once
// The economy's queue of clean-up requests. Everything the economy spawns
// carries a lifetime in its economy link; the lifetime pass ages it over a
// slice of the world and removes what ran out once no player is near. The
// other requests only mark objects (lifetime -1) for a later pass: the
// loot of a removed event object, everything for a mass respawn, what lies
// outside the map or is ruined at start-up, and a zone's surplus infected.
// Each request is executed by one walk over the world's entities.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"

class CentralEconomy;
class Entity;
class EconomyVariables;
struct InfectedZone;

struct CleanupRequest {
  int32_t mode = 0;
  Vector3 position{0.0f, 0.0f, 0.0f};
  // -1 for any.
  int32_t eventSpawnId = -1;
  InfectedZone* zone = nullptr;
  // The radius, margin or threshold of the mode.
  float value = 0.0f;
  // Seconds a lifetime pass ages by.
  float timeStep = 0.0f;
  int32_t deleted = 0;
  // The most objects this request may mark or remove; 0 for no limit.
  int32_t limit = 0;
  int32_t visited = 0;
};

class CleanupQueue {
 public:
  // Request modes.
  static constexpr int32_t kLifetime = 2;
  static constexpr int32_t kEventSpawnNear = 8;
  static constexpr int32_t kMarkAll = 16;
  static constexpr int32_t kOutsideMap = 32;
  static constexpr int32_t kDamaged = 64;
  static constexpr int32_t kZoneSurplus = 128;
  // Defaults.
  static constexpr int32_t kAvoidance = 50;
  static constexpr int32_t kLifetimeLimit = 50;
  static constexpr int32_t kDefaultLifetime = 30;
  // 366 days: an event's object with at least this never ages.
  static constexpr int32_t kMaximumLifetime = 31622400;
  // Removal waits while a player is this near.
  static constexpr float kRemovalAvoidance = 50.0f;
  // The loot radius of an event object removed without its event.
  static constexpr float kEventlessCleanupRadius = 10.0f;

  // The slice of the world, as fractions of its edge, a lifetime pass covers.
  void SetTimeSlice(float start, float end) {
    sliceStart_ = start;
    sliceEnd_ = end;
  }
  void PushPass(int32_t mode, float timeStep);
  void PushRequest(int32_t mode, const Vector3& position, float value, int32_t eventSpawnId);
  void PushZoneRequest(int32_t mode, const Vector3& position, float value, InfectedZone* zone,
                       int32_t limit);
  // Executes the request at the head of the queue; false when it was empty.
  bool Process();
  void ProcessUntilEmpty() {
    while (Process()) {
    }
  }
  void RemoveOutsideMap(float margin);
  void RemoveDamaged(float threshold);
  void TrimZone(const Vector3& position, float radius, InfectedZone* zone, int32_t limit);

  // The visitor of a walk: answers whether it marked or removed the entity
  // at the position.
  bool Visit(CentralEconomy& economy, Entity& entity, const Vector3& position);

  bool IsEmpty() const { return requests_.empty(); }
  const std::vector<CleanupRequest>& Requests() const { return requests_; }
  float SliceStart() const { return sliceStart_; }
  float SliceEnd() const { return sliceEnd_; }
  // Objects deleted since the cycle report last reset it.
  int32_t TotalDeleted() const { return totalDeleted_; }
  void ResetTotalDeleted() { totalDeleted_ = 0; }
  // Seconds the next lifetime pass ages by on top of its time step ("timeshift").
  void AddPendingTime(float seconds) { pendingTime_ += seconds; }
  float PendingTime() const { return pendingTime_; }

  // The globals "CleanupAvoidance", "CleanupLifetimeLimit" and
  // "CleanupLifetimeDefault", read whenever the globals are loaded.
  void ReadGlobals(const EconomyVariables& globals);
  int32_t Avoidance() const { return avoidance_; }
  int32_t LifetimeLimit() const { return lifetimeLimit_; }
  int32_t LifetimeDefault() const { return lifetimeDefault_; }

 private:
  bool VisitLifetime(CentralEconomy& economy, Entity& entity, const Vector3& position);
  bool VisitZoneSurplus(Entity& entity, const Vector3& position);
  bool Remove(CentralEconomy& economy, Entity& entity, const Vector3& position);
  // Marks the entity for a later lifetime pass and counts it.
  bool Mark(Entity& entity);

  std::vector<CleanupRequest> requests_;
  float sliceStart_ = 0.0f;
  float sliceEnd_ = 1.0f;
  int32_t totalDeleted_ = 0;
  float pendingTime_ = 0.0f;
  int32_t avoidance_ = kAvoidance;
  int32_t lifetimeLimit_ = kLifetimeLimit;
  int32_t lifetimeDefault_ = kDefaultLifetime;
  int32_t maxLifetime_ = kMaximumLifetime;
};
