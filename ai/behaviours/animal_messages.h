#pragma once
// The messages the animal groups steer their agents with, and those the
// agents send back. Each is built by its sender, delivered at once and not
// kept; a query's `reply` is written by a receiver that handles it and
// stays false otherwise. Entities are plain pointers, null when missing.

#include <cstdint>

#include "ai/agent/ai_message.h"
#include "ai/agent/ai_names.h"
#include "core/math/vector3.h"

class Entity;

namespace zrn {

class AIAgent;

// A message without fields of its own, whose id is one of TheAINames().
template <int32_t AIMessageIds::*Id>
class AIPlainMessage final : public AIMessage {
 public:
  int32_t GetId() const override { return TheAINames().messages.*Id; }
};

// Go to this point near the leader.
class AIMsgAgentCatchUpGroup final : public AIMessage {
 public:
  explicit AIMsgAgentCatchUpGroup(const Vector3& point) : position(point) {}
  int32_t GetId() const override;
  Vector3 position;
};

// The point to move to now.
class AIMsgSetTarget final : public AIMessage {
 public:
  explicit AIMsgSetTarget(const Vector3& point) : position(point) {}
  int32_t GetId() const override;
  Vector3 position;
};

// The hunted target's current velocity.
class AIMsgSetTargetVelocity final : public AIMessage {
 public:
  AIMsgSetTargetVelocity(float metresPerSecond, const Vector3& unitDirection)
      : speed(metresPerSecond), direction(unitDirection) {}
  int32_t GetId() const override;
  float speed;
  Vector3 direction;
};

class AIMsgStartHunting final : public AIMessage {
 public:
  AIMsgStartHunting(::Entity* hunted, float metresPerSecond, const Vector3& unitDirection)
      : target(hunted), speed(metresPerSecond), direction(unitDirection) {}
  int32_t GetId() const override;
  ::Entity* target;
  float speed;
  Vector3 direction;
};

class AIMsgStartSiege final : public AIMessage {
 public:
  AIMsgStartSiege(::Entity* besieged, bool innerCircle, float outerPlace)
      : target(besieged), inner(innerCircle), outerIndex(outerPlace) {}
  int32_t GetId() const override;
  ::Entity* target;
  bool inner;
  float outerIndex;
};

class AIMsgChangeCircle final : public AIMessage {
 public:
  AIMsgChangeCircle(float circleValue, bool innerCircle) : value(circleValue), inner(innerCircle) {}
  int32_t GetId() const override;
  float value;
  bool inner;
};

class AIMsgSetFireplace final : public AIMessage {
 public:
  AIMsgSetFireplace(::Entity* fire, float place) : fireplace(fire), index(place) {}
  int32_t GetId() const override;
  ::Entity* fireplace;
  float index;
};

// The calm activity the predator group asks for: 0 graze, 1 rest, 2 travel,
// 3 follow prey, 4 eat.
class AIMsgPredatorSetCalmMode final : public AIMessage {
 public:
  explicit AIMsgPredatorSetCalmMode(int32_t calmMode) : mode(calmMode) {}
  int32_t GetId() const override;
  int32_t mode;
};

// The calm activity the herd asks for: 0 graze, 1 rest, 2 travel, 3 drink.
class AIMsgHerbivoreSetCalmMode final : public AIMessage {
 public:
  explicit AIMsgHerbivoreSetCalmMode(int32_t calmMode) : mode(calmMode) {}
  int32_t GetId() const override;
  int32_t mode;
};

class AIMsgDistributeAlertIncrease final : public AIMessage {
 public:
  explicit AIMsgDistributeAlertIncrease(float alert) : amount(alert) {}
  int32_t GetId() const override;
  float amount;
};

// Hold the alert at this level (the herds send 3).
class AIMsgLockAlertSystem final : public AIMessage {
 public:
  explicit AIMsgLockAlertSystem(int32_t heldLevel) : level(heldLevel) {}
  int32_t GetId() const override;
  int32_t level;
};

class AIMsgSetAlertLevel final : public AIMessage {
 public:
  explicit AIMsgSetAlertLevel(int32_t alertLevel) : level(alertLevel) {}
  int32_t GetId() const override;
  int32_t level;
};

// The direction to face at a drinking spot.
class AIMsgSetDirection final : public AIMessage {
 public:
  explicit AIMsgSetDirection(const Vector3& facing) : direction(facing) {}
  int32_t GetId() const override;
  Vector3 direction;
};

// Queries: a graze-rest behaviour answers whether its agent eats or drinks.
// Receivers get messages as const: the answer is the one field they write.
class AIMsgIsEating final : public AIMessage {
 public:
  int32_t GetId() const override;
  mutable bool reply = false;
};

class AIMsgIsDrinking final : public AIMessage {
 public:
  int32_t GetId() const override;
  mutable bool reply = false;
};

// Which way an animal arriving to eat should face; the pack fills it in.
class AIMsgNeedDirection final : public AIMessage {
 public:
  explicit AIMsgNeedDirection(AIAgent* asking) : agent(asking) {}
  int32_t GetId() const override;
  AIAgent* agent;
  mutable Vector3 direction{0.0f, 0.0f, 0.0f};
};

// From a low-level behaviour to its high-level one and on to the group:
// this agent wants its next target.
class AIMsgHlNeedsTarget final : public AIMessage {
 public:
  explicit AIMsgHlNeedsTarget(AIAgent* asking) : agent(asking) {}
  int32_t GetId() const override;
  AIAgent* agent;
};

using AIMsgAttack = AIPlainMessage<&AIMessageIds::attack>;
using AIMsgScare = AIPlainMessage<&AIMessageIds::scare>;
using AIMsgStartSafeMode = AIPlainMessage<&AIMessageIds::startSafeMode>;
using AIMsgOnSafeModeFinished = AIPlainMessage<&AIMessageIds::onSafeModeFinished>;
using AIMsgUnlockAlertSystem = AIPlainMessage<&AIMessageIds::unlockAlertSystem>;

}  // namespace zrn
