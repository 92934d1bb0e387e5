#pragma once
// The spatial questions the agent AI asks of the world: which agents are
// near a noise, which entities around an agent could become its targets,
// the nearest player, and whether a straight line is free of objects.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/math/vector3.h"

class Entity;

namespace zrn {

class AIAgent;
class AIPerception;

// Up to 128 entities; the entity query stops once it is full.
class AICandidateList {
 public:
  static constexpr int32_t kCapacity = 128;

  bool Full() const { return count_ >= kCapacity; }
  int32_t Count() const { return count_; }
  ::Entity* At(int32_t index) const { return entities_[static_cast<size_t>(index)]; }
  // False when full.
  bool Add(::Entity& entity) {
    if (Full()) return false;
    entities_[static_cast<size_t>(count_++)] = &entity;
    return true;
  }
  // Takes the entity when the condition holds; the list must not be full.
  // Without a branch: whether a body lies within a radius is a guess a
  // branch would often miss.
  void AddWhen(::Entity& entity, bool condition) {
    entities_[static_cast<size_t>(count_)] = &entity;
    count_ += condition ? 1 : 0;
  }
  void Clear() { count_ = 0; }

 private:
  std::array<::Entity*, kCapacity> entities_{};
  int32_t count_ = 0;
};

// Playing players' bodies first (without a server, the local player's
// entity), then the world's AI-relevant entities; a player may appear
// twice.
void CollectTargetCandidates(const AIPerception& perception, const Vector3& centre, float radius,
                             AICandidateList& candidates);
// The nearest body of a playing player that is not marked destroyed,
// closer than the radius; null when none.
::Entity* NearestLivingPlayer(const AIPerception& perception, const Vector3& point, float radius);
// The same by the bodies' world places (a body in a vehicle at its seat),
// dead or not.
::Entity* NearestPlayer(const AIPerception& perception, const Vector3& point, float radius);

struct AILineOfSightRequest {
  const ::Entity* ignoreA = nullptr;
  const ::Entity* ignoreB = nullptr;
  Vector3 start;
  Vector3 end;
  // Answers.
  bool blocked = false;
  Vector3 hitPosition;
};

// Whether an object other than the two ignored lies on the line (radius
// 0.01), and where the first is.
void LineOfSight(const AIPerception& perception, AILineOfSightRequest& request);

// The agents filed by place in square cells, so that a noise visits the
// cells around it instead of every agent. Refiled at most once per game
// time step.
class AIAgentGrid {
 public:
  static constexpr float kCellSize = 50.0f;

  void Rebuild(const std::vector<AIAgent*>& agents);
  // Agents whose place lies within the radius (three dimensions).
  void AgentsInRadius(const Vector3& centre, float radius, std::vector<AIAgent*>& out) const;

 private:
  struct Filed {
    AIAgent* agent;
    Vector3 position;
  };
  static int64_t KeyOf(int32_t ix, int32_t iz) {
    return (static_cast<int64_t>(ix) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(iz));
  }
  static int32_t CellOf(float coordinate);

  std::unordered_map<int64_t, std::vector<Filed>> cells_;
};

}  // namespace zrn
